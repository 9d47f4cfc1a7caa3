#pragma once
// The result record of the statistics analysis of a selection.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XAudioFileStatistcs : public CfObject {
public:
  XAudioFileStatistcs() = default;

  // Greatest magnitude, with its sign, and its frame.
  double firstPeakValue() const noexcept { return firstPeakValue_; }
  void setFirstPeakValue(double v) noexcept { firstPeakValue_ = v; }
  uint64_t firstPeakValuePosition() const noexcept { return firstPeakValuePosition_; }
  void setFirstPeakValuePosition(uint64_t v) noexcept { firstPeakValuePosition_ = v; }
  double rms() const noexcept { return rms_; }
  void setRms(double v) noexcept { rms_ = v; }
  uint64_t numOfClips() const noexcept { return numOfClips_; }
  void setNumOfClips(uint64_t v) noexcept { numOfClips_ = v; }
  // Clipped samples over all samples (channels times frames).
  double clipsRatio() const noexcept { return clipsRatio_; }
  void setClipsRatio(double v) noexcept { clipsRatio_ = v; }

protected:
  ~XAudioFileStatistcs() override = default;

private:
  double firstPeakValue_ = 0;
  uint64_t firstPeakValuePosition_ = 0;
  double rms_ = 0;
  uint64_t numOfClips_ = 0;
  double clipsRatio_ = 0;
};
