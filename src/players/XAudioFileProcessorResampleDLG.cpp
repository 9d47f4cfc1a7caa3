/*
 * Keeps the choices of the resample sheet and carries them from one sheet to the next through four
 * process-wide atomics: the constructor loads them and saveDefaults stores them. In between,
 * newSampleRate turns the list-or-free choice into one rate, and setNewSampleRate maps a rate back
 * to that choice.
 */
#include "players/XAudioFileProcessorResampleDLG.h"

#include <atomic>

namespace {

std::atomic<bool> gRememberedUsePresets{true};
std::atomic<int64_t> gRememberedPresetIndex{XAudioFileProcessorResampleDLG::kDefaultPresetIndex};
std::atomic<int64_t> gRememberedFreeRate{44100};
std::atomic<int64_t> gRememberedQuality{XAudioFileProcessorResampleDLG::kBestQuality};

}  // namespace

std::string_view XAudioFileProcessorResampleDLG::qualityName(int64_t qualityID) {
  switch (qualityID) {
    case 0: return "Low";
    case 1: return "Medium";
    case 2: return "High";
    case 3: return "Best";
    default: return {};
  }
}

XAudioFileProcessorResampleDLG::XAudioFileProcessorResampleDLG()
    : usePresetList_(gRememberedUsePresets.load()),
      presetIndex_(gRememberedPresetIndex.load()),
      sampleRateValue_(gRememberedFreeRate.load()),
      algorithmQuality_(gRememberedQuality.load()) {}

XAudioFileProcessorResampleDLG::~XAudioFileProcessorResampleDLG() = default;

int64_t XAudioFileProcessorResampleDLG::newSampleRate() const noexcept {
  if (!usePresetList_) return sampleRateValue_;
  // setPresetIndex stores its argument unchecked, so this range test is what keeps the table read
  // in bounds: index 5 gives 48000, while -1 or 8 gives 44100.
  return presetIndex_ >= 0 && presetIndex_ < 8 ? kPresetRates[presetIndex_] : 44100;
}

void XAudioFileProcessorResampleDLG::setNewSampleRate(int64_t hertz) noexcept {
  for (int64_t i = 0; i < 8; ++i)
    if (kPresetRates[i] == hertz) {
      usePresetList_ = true;
      presetIndex_ = i;
      return;
    }
  // The list is left only if the free rate was accepted: 12345 switches to the free rate, 800000
  // changes nothing.
  if (setSampleRateValue(hertz)) usePresetList_ = false;
}

bool XAudioFileProcessorResampleDLG::setSampleRateValue(int64_t hertz) noexcept {
  if (hertz > kMaxFreeSampleRate) return false;
  // Zero and negative rates end up at the minimum too.
  sampleRateValue_ = hertz < kMinFreeSampleRate + 1 ? kMinFreeSampleRate : hertz;
  return true;
}

bool XAudioFileProcessorResampleDLG::setAlgorithmQuality(int64_t qualityID) noexcept {
  if (qualityName(qualityID).empty()) return false;
  algorithmQuality_ = qualityID;
  return true;
}

void XAudioFileProcessorResampleDLG::saveDefaults() {
  gRememberedUsePresets.store(usePresetList_);
  gRememberedPresetIndex.store(presetIndex_);
  gRememberedFreeRate.store(sampleRateValue_);
  gRememberedQuality.store(algorithmQuality_);
}
