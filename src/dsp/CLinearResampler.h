#pragma once
// Maps each block of input frames onto the output frames asked for by linear
// interpolation; the read position and the last input frame of every channel
// carry over, so a stream cut into blocks converts without a seam.
//
// The fixed-step mode reads input frames per output frame at one constant
// step whatever the block sizes: output i of a block sits at
// phase + i * step counted from the second frame before the block, whose
// two frames it keeps, so blocks of any size play at exactly the step.

#include <memory>

#include "dsp/CAlgorithmNotInPlace.h"

class CLinearResampler : public CAlgorithmNotInPlace {
public:
  CLinearResampler() = default;
  ~CLinearResampler() override = default;

  OSStatus ClearHistory() override;
  OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out, uint32_t outFrames,
                   uint32_t& framesProduced, bool accumulate, void* prms) override;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& framesProduced,
                   bool accumulate, void* prms) override;

  virtual OSStatus Initialize(uint32_t channels);
  virtual uint32_t Resample(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                            uint32_t outFrames, bool accumulate);

  // Fixed-step mode. The input frames that cover outFrames outputs from the
  // present phase.
  uint32_t FramesToReadByStep(uint32_t outFrames, double step) const;
  // Makes exactly outFrames outputs from inFrames inputs at the step; outputs
  // past the last input hold it. The phase moves on by outFrames * step less
  // the inputs taken (never below 0).
  uint32_t ResampleByStep(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                          uint32_t outFrames, double step);
  // The first output of the next block is its first input frame.
  void ResetStep();
  double GetStepPhase() const { return stepPhase_; }

  double GetPhase() const { return phase_; }
  uint32_t GetHistoryChannels() const { return historyChannels_; }
  float GetHistory(uint32_t c) const { return c < historyChannels_ ? history_[c] : 0.0f; }

private:
  double phase_ = 0.0;
  std::unique_ptr<float[]> history_;
  uint32_t historyChannels_ = 0;
  // Fixed-step mode: the phase, and per channel the two frames before the block.
  double stepPhase_ = 2.0;
  std::unique_ptr<float[]> stepHistory_;
};
