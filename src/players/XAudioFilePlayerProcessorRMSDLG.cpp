#include "players/XAudioFilePlayerProcessorRMSDLG.h"

XAudioFilePlayerProcessorRMSDLG::~XAudioFilePlayerProcessorRMSDLG() = default;

void XAudioFilePlayerProcessorRMSDLG::setPrms(const Ref<XAudioFileStatistcs>& statistics, float sampleRate) {
  statistics_ = statistics;
  sampleRate_ = sampleRate;
  prmsChanged();
}
