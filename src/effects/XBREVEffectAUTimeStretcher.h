#pragma once
// Changes the duration without changing the pitch, over the system's own
// 'aufc'/'nutp' unit. Made by the player's time-stretch function and the
// batch step, never offered in slots. A new stretcher starts from the rate
// and overlap last set on any stretcher of the run.

#include <atomic>
#include <cstdint>

#include "effects/XBREVEffectAUWrapper.h"

class XBREVEffectAUTimeStretcher : public XBREVEffectAUWrapper {
public:
  static constexpr const char kClassName[] = "XBREVEffectAUTimeStretcher";
  static constexpr float kMinRate = 0.03125f;
  static constexpr float kMaxRate = 2.0f;

  XBREVEffectAUTimeStretcher(uint32_t numOfChannels, float sampleRate);

  std::string audioEffectName() const override { return "Time Stretcher"; }
  // The input frames for `framesOut` out: framesOut x rate, truncated.
  uint64_t numOfFramesToGive(uint64_t framesOut) const override;

  // Input frames consumed per output frame, clipped to 0.03125...2.
  void setRate(float rate);
  float rate() const noexcept { return rate_.load(std::memory_order_relaxed); }
  void setTransientPreservation(bool on);
  bool transientPreservation() const noexcept { return transientPreservation_.load(std::memory_order_relaxed); }
  void setBpmTempo(float bpm) override;

  // The material's rate and length, for the editor's length display.
  float sourceSampleRate() const noexcept { return sourceSampleRate_; }
  void setSourceSampleRate(float rate) { sourceSampleRate_ = rate; }
  uint64_t sourceFrameLength() const noexcept { return sourceFrameLength_; }
  void setSourceFrameLength(uint64_t frames) { sourceFrameLength_ = frames; }

  // The values a new stretcher starts with.
  static float lastRate();
  static uint32_t lastOverlap();

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAUTimeStretcher() override;
  void rememberOverlap(uint32_t overlap) override;
  void peakLockingStatus(OSStatus status) override { logFlagStatus(status); }

private:
  void logFlagStatus(OSStatus status);

  std::atomic<bool> transientPreservation_{true};
  std::atomic<float> rate_{1.0f};
  float sourceSampleRate_ = 0.0f;
  uint64_t sourceFrameLength_ = 0;
};
