#pragma once
// Maps each block of input frames onto the output frames asked for by linear
// interpolation; the read position and the last input frame of every channel
// carry over, so a stream cut into blocks converts without a seam.

#include <memory>

#include "dsp/CAlgorithmNotInPlace.h"

class CLinearResampler : public CAlgorithmNotInPlace {
public:
  CLinearResampler() = default;
  ~CLinearResampler() override = default;

  OSStatus ClearHistory() override;
  OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames,
                   float* const* out, uint32_t outFrames, uint32_t& framesProduced,
                   bool accumulate, void* prms) override;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                   uint32_t& framesProduced, bool accumulate, void* prms) override;

  virtual OSStatus Initialize(uint32_t channels);
  virtual uint32_t Resample(const float* const* in, uint16_t channels, uint32_t inFrames,
                            float* const* out, uint32_t outFrames, bool accumulate);

  double GetPhase() const { return phase_; }
  uint32_t GetHistoryChannels() const { return historyChannels_; }
  float GetHistory(uint32_t c) const { return c < historyChannels_ ? history_[c] : 0.0f; }

private:
  double phase_ = 0.0;
  std::unique_ptr<float[]> history_;
  uint32_t historyChannels_ = 0;
};
