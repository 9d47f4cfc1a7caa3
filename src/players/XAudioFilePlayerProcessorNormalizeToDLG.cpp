/*
 * Shares one remembered level between sheets through an atomic; each new sheet starts from it.
 */
#include "players/XAudioFilePlayerProcessorNormalizeToDLG.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<double> gNormalizeTodBValue{0.0};

}  // namespace

XAudioFilePlayerProcessorNormalizeToDLG::XAudioFilePlayerProcessorNormalizeToDLG()
    : gainDbValue_(float(gNormalizeTodBValue.load())) {}

XAudioFilePlayerProcessorNormalizeToDLG::~XAudioFilePlayerProcessorNormalizeToDLG() = default;

// Reads the shared level, which another sheet may have changed, while gainDbValue() answers this
// sheet's own.
double XAudioFilePlayerProcessorNormalizeToDLG::normalizeTodBValue() const { return gNormalizeTodBValue.load(); }

bool XAudioFilePlayerProcessorNormalizeToDLG::setGainDbValue(float dB) {
  if (!std::isfinite(dB)) return false;
  gainDbValue_ = dB;
  gNormalizeTodBValue.store(double(dB));
  return true;
}

bool XAudioFilePlayerProcessorNormalizeToDLG::isNormalizeTarget(double dB) {
  // The limit itself is excluded: -96 is refused, -95.9 accepted.
  return std::isfinite(dB) && dB > kSilenceDb;
}
