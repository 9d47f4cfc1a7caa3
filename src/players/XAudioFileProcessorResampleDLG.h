#pragma once
// The resample sheet: the new sample rate, chosen from eight preset rates
// or as a free rate, and the converter's quality. The values of the last OK
// are offered again for the rest of the run; the first sheet offers the
// preset 44100 Hz (free rate 44100) at the best quality.

#include <cstdint>
#include <string_view>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFileProcessorResampleDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  // The qualities the converter knows, lowest first: 0 (50 dB stop band,
  // widest transition) to 3 (90 dB, narrowest).
  static constexpr int64_t kLowestQuality = 0;
  static constexpr int64_t kBestQuality = 3;
  // The preset rates, by menu index.
  static constexpr int64_t kPresetRates[8] = {8000, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
  static constexpr int64_t kDefaultPresetIndex = 4;
  // A free rate is at least 8000 Hz and at most the highest rate audio
  // interfaces run at and the file formats hold.
  static constexpr int64_t kMinFreeSampleRate = 8000;
  static constexpr int64_t kMaxFreeSampleRate = 768000;
  // The menu title of a quality; empty for an identifier the converter does
  // not list.
  static std::string_view qualityName(int64_t qualityID);

  XAudioFileProcessorResampleDLG();

  // The preset at the chosen index (44100 Hz for none) while the preset list
  // is chosen, else the free rate.
  int64_t newSampleRate() const noexcept;
  // A preset rate chooses the list at its index; any other the free rate.
  void setNewSampleRate(int64_t hertz) noexcept;
  bool usePresetList() const noexcept { return usePresetList_; }
  void setUsePresetList(bool v) noexcept { usePresetList_ = v; }
  int64_t presetIndex() const noexcept { return presetIndex_; }
  void setPresetIndex(int64_t index) noexcept { presetIndex_ = index; }
  int64_t sampleRateValue() const noexcept { return sampleRateValue_; }
  // Below 8001 Hz counts as 8000; a rate above the highest is refused
  // (answers false, the rate stays).
  bool setSampleRateValue(int64_t hertz) noexcept;
  int64_t algorithmQuality() const noexcept { return algorithmQuality_; }
  // An identifier outside the list is refused (answers false).
  bool setAlgorithmQuality(int64_t qualityID) noexcept;

protected:
  ~XAudioFileProcessorResampleDLG() override;
  void saveDefaults() override;

private:
  bool usePresetList_ = true;
  int64_t presetIndex_ = kDefaultPresetIndex;
  int64_t sampleRateValue_ = 44100;
  int64_t algorithmQuality_ = kBestQuality;
};
