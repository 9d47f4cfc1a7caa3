#pragma once
// Multiplies one channel by the target gain passed with each block and moves
// from the previous gain without a step: jump, linear ramp or low-pass.

#include <atomic>
#include <memory>

#include "dsp/CAlgorithmInPlace.h"
#include "dsp/CRCLowPassFilter.h"

class CAmplifier : public CAlgorithmInPlace {
public:
  enum : int32_t { kNoInterpolation = 0, kLinearInterpolation = 1, kLowPassInterpolation = 2 };

  CAmplifier() = default;
  ~CAmplifier() override = default;

  OSStatus ClearHistory() override { return 0; }
  using CAlgorithmInPlace::Process;
  // prms points to the block's target gain (a float).
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;

  virtual OSStatus Initialize(float fc, int16_t interpolationType);
  virtual OSStatus SetInterpolationType(uint16_t type);
  virtual int32_t GetInterpolationType() { return type_.load(std::memory_order_relaxed); }
  virtual OSStatus SetInterpolationFilterFc(float fc);
  virtual float GetInterpolationFilterFc();
  virtual OSStatus SetGain(float gain);
  virtual float GetGain() { return gain_.load(std::memory_order_relaxed); }

private:
  std::atomic<float> gain_{1.0f};
  std::unique_ptr<CRCLowPassFilter> filter_;
  std::atomic<int32_t> type_{kLinearInterpolation};
};
