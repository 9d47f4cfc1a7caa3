/*
 * Keeps the statistics and sample rate to show and calls the subclass hook after both are stored.
 * The marker choice sits in one process-wide atomic, so instances share it.
 */
#include "players/XAudioFilePlayerProcessorRMSDLG.h"

#include <atomic>

namespace {

std::atomic<bool> gAddGenericMarker{false};

}  // namespace

XAudioFilePlayerProcessorRMSDLG::~XAudioFilePlayerProcessorRMSDLG() = default;

void XAudioFilePlayerProcessorRMSDLG::setPrms(const Ref<XAudioFileStatistcs>& statistics, float sampleRate) {
  statistics_ = statistics;
  sampleRate_ = sampleRate;
  prmsChanged();
}

bool XAudioFilePlayerProcessorRMSDLG::addGenericMarker() const { return gAddGenericMarker.load(); }
void XAudioFilePlayerProcessorRMSDLG::setAddGenericMarker(bool v) { gAddGenericMarker.store(v); }
