#include "players/XAudioFileProcessorResampleDLG.h"

#include <atomic>

namespace {

std::atomic<int64_t> gRememberedRate{XAudioFileProcessorResampleDLG::kDefaultSampleRate};
std::atomic<int64_t> gRememberedQuality{XAudioFileProcessorResampleDLG::kBestQuality};

}  // namespace

std::string_view XAudioFileProcessorResampleDLG::qualityName(int64_t qualityID) {
  switch (qualityID) {
    case 0:
      return "Low";
    case 1:
      return "Medium";
    case 2:
      return "High";
    case 3:
      return "Best";
    default:
      return {};
  }
}

XAudioFileProcessorResampleDLG::XAudioFileProcessorResampleDLG()
    : newSampleRate_(gRememberedRate.load()), algorithmQuality_(gRememberedQuality.load()) {}

XAudioFileProcessorResampleDLG::~XAudioFileProcessorResampleDLG() = default;

bool XAudioFileProcessorResampleDLG::setAlgorithmQuality(int64_t qualityID) noexcept {
  if (qualityName(qualityID).empty()) return false;
  algorithmQuality_ = qualityID;
  return true;
}

void XAudioFileProcessorResampleDLG::saveDefaults() {
  gRememberedRate.store(newSampleRate_);
  gRememberedQuality.store(algorithmQuality_);
}
