#pragma once
// The resample sheet: the new sample rate in hertz and the converter's
// quality. The values of the last OK are offered again for the rest of the
// run; the first sheet offers 48000 Hz at the best quality.

#include <cstdint>
#include <string_view>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFileProcessorResampleDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  // The qualities the converter knows, lowest first: 0 (50 dB stop band,
  // widest transition) to 3 (90 dB, narrowest).
  static constexpr int64_t kLowestQuality = 0;
  static constexpr int64_t kBestQuality = 3;
  static constexpr int64_t kDefaultSampleRate = 48000;
  // The menu title of a quality; empty for an identifier the converter does
  // not list.
  static std::string_view qualityName(int64_t qualityID);

  XAudioFileProcessorResampleDLG();

  int64_t newSampleRate() const noexcept { return newSampleRate_; }
  void setNewSampleRate(int64_t hertz) noexcept { newSampleRate_ = hertz; }
  int64_t algorithmQuality() const noexcept { return algorithmQuality_; }
  // An identifier outside the list is refused (answers false).
  bool setAlgorithmQuality(int64_t qualityID) noexcept;

protected:
  ~XAudioFileProcessorResampleDLG() override;
  void saveDefaults() override;

private:
  int64_t newSampleRate_ = kDefaultSampleRate;
  int64_t algorithmQuality_ = kBestQuality;
};
