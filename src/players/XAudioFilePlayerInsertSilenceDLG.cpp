/*
 * Carries the silence length from one sheet to the next through a process-wide atomic: the
 * constructor reads it, saveDefaults() writes it back.
 */
#include "players/XAudioFilePlayerInsertSilenceDLG.h"

#include <atomic>

namespace {

std::atomic<uint64_t> gSilenceFrames{0};

}  // namespace

XAudioFilePlayerInsertSilenceDLG::XAudioFilePlayerInsertSilenceDLG() : numOfFrames_(gSilenceFrames.load()) {}

XAudioFilePlayerInsertSilenceDLG::~XAudioFilePlayerInsertSilenceDLG() = default;

void XAudioFilePlayerInsertSilenceDLG::saveDefaults() { gSilenceFrames.store(numOfFrames_); }
