#pragma once
// The parameters, the file and the selection of one declicking job, and the
// clicks it found, one list per channel of the file.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class XAudioFile;
class XAudioSelection;
class XDeclickerAudioSelection;

class XDeclicker : public CfObject {
public:
  using ClickList = std::vector<Ref<XDeclickerAudioSelection>>;

  // Defaults from the file's rate; the selection is copied (none: the whole
  // file, all channels).
  XDeclicker(const Ref<XAudioFile>& audioFile, const XAudioSelection* audioSelection);
  XDeclicker();

  // YES when the length is under 26 whole milliseconds.
  static bool checkMaxDeclickerLengthWithoutAnalysis(uint64_t length, uint32_t sampleRate);

  uint32_t maxOrder() const noexcept { return maxOrder_; }
  void setMaxOrder(uint32_t v) noexcept { maxOrder_ = v; }
  uint32_t blockFrames() const noexcept { return blockFrames_; }
  void setBlockFrames(uint32_t v) noexcept { blockFrames_ = v; }
  uint32_t maNumSamples() const noexcept { return maNumSamples_; }
  void setMaNumSamples(uint32_t v) noexcept { maNumSamples_ = v; }
  float noiseFloorPerc() const noexcept { return noiseFloorPerc_; }
  void setNoiseFloorPerc(float v) noexcept { noiseFloorPerc_ = v; }
  float thresholdLevel1() const noexcept { return thresholdLevel1_; }
  void setThresholdLevel1(float v) noexcept { thresholdLevel1_ = v; }
  float thresholdLevel2() const noexcept { return thresholdLevel2_; }
  void setThresholdLevel2(float v) noexcept { thresholdLevel2_ = v; }
  uint32_t estimateAndMaximizeCycleLength() const noexcept { return estimateAndMaximizeCycleLength_; }
  void setEstimateAndMaximizeCycleLength(uint32_t v) noexcept { estimateAndMaximizeCycleLength_ = v; }

  Ref<XAudioFile> audioFile() const;
  void setAudioFile(const Ref<XAudioFile>& f);
  Ref<XAudioSelection> audioSelection() const;
  void setAudioSelection(const Ref<XAudioSelection>& s);
  std::vector<ClickList> analysisResult() const;
  void setAnalysisResult(std::vector<ClickList> result);
  uint32_t analysisResultNumOfChannels() const;
  // Appends a click to its channel's list (ignored for a channel out of range).
  void addClick(uint32_t channel, const Ref<XDeclickerAudioSelection>& click);

protected:
  ~XDeclicker() override;

private:
  uint32_t maxOrder_ = 0;
  uint32_t blockFrames_ = 0;
  uint32_t maNumSamples_ = 0;
  float noiseFloorPerc_ = 0.7f;
  float thresholdLevel1_ = 0.5f;
  float thresholdLevel2_ = 7.5f;
  uint32_t estimateAndMaximizeCycleLength_ = 2;
  mutable std::mutex guard_;
  Ref<XAudioFile> audioFile_;
  Ref<XAudioSelection> audioSelection_;
  std::vector<ClickList> analysisResult_;
};
