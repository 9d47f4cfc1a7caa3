#pragma once
// "Chorus": the mono sum of the input written into delay line 0, read back
// at a delay swept sinusoidally around the base delay for the left output
// and at the mirror-image delay for the right one. No feedback.
//
// The rate per frame is made for the effect's sample rate and made again
// when it changes, so a chorus made before its rate is known still sweeps.
// Threads: as for the delay; depth, rate and phase are taken once a buffer.

#include <atomic>

#include "effects/XBREVEffectDelay.h"

class XBREVEffectChorus : public XBREVEffectDelay {
public:
  static constexpr const char kClassName[] = "XBREVEffectChorus";

  explicit XBREVEffectChorus(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Chorus"; }
  const char* archiveClassName() const override { return kClassName; }

  // Line 0 only: the base delay.
  void setDelayTimeAsMSecs(double msecs) override;
  double delayTimeAsMSecs() const { return XBREVEffectDelay::delayTimeAsMSecs(0); }
  using XBREVEffectDelay::delayTimeAsMSecs;
  using XBREVEffectDelay::setDelayTimeAsMSecs;

  // Clipped to 0 ... 1.
  void setLfoDepth(double depth);
  double lfoDepth() const noexcept { return lfoDepth_.load(std::memory_order_relaxed); }
  // Hz.
  void setLfoRate(double hz);
  double lfoRate() const noexcept { return lfoRate_.load(std::memory_order_relaxed); }
  // Radians per frame at the effect's rate; 0 while the rate is unknown.
  double lfoRateValue() const noexcept { return lfoRateValue_.load(std::memory_order_relaxed); }
  // Frames since the start of the sweep.
  double lfoPhase() const noexcept { return lfoPhase_.load(std::memory_order_relaxed); }
  void setLfoPhase(double phase);
  double lfoNormalizedRate() const noexcept { return lfoNormalizedRate_.load(std::memory_order_relaxed); }
  void setLfoNormalizedRate(double rate) noexcept { lfoNormalizedRate_.store(rate, std::memory_order_relaxed); }

  void setSampleRate(double rate) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;

protected:
  ~XBREVEffectChorus() override;

private:
  void makeRateValue();

  std::atomic<double> lfoDepth_{0.0};
  std::atomic<double> lfoRate_{0.0};
  std::atomic<double> lfoRateValue_{0.0};
  std::atomic<double> lfoPhase_{0.0};
  // A phase set from outside, taken by the next buffer; negative when none.
  std::atomic<double> pendingPhase_{-1.0};
  std::atomic<double> lfoNormalizedRate_{0.0};
};
