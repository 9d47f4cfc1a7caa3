#pragma once
// Two chains of eight all-pass delays in series on the first input channel,
// one chain per output channel, with slightly different lengths so that the
// two outputs are decorrelated.

#include <memory>

#include "dsp/CAllPassDelay.h"
#include "dsp/CReverb.h"

class CAllPassReverb : public CReverb {
public:
  static constexpr uint32_t kNumOfStages = 8;
  static constexpr uint32_t kNumOfPrimes = 1024;

  CAllPassReverb();
  ~CAllPassReverb() override;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  // Output channel 0 from chain A, channel 1 (if any) from chain B; written, never added.
  OSStatus Process(const float* const* in, float* const* out, uint32_t channels, uint32_t frames, bool accumulate,
                   void* prms) override;
  // Mono: chain A only.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override {
    return ProcessOneChannel(in, out, frames, accumulate, prms);
  }
  // Every stage's gain gives 60 dB of decay over the time in seconds.
  OSStatus SetDecay(float seconds) override;

  virtual OSStatus Initialize(float sampleRate);
  virtual OSStatus Release();

  uint32_t GetBlockLimit() const { return blockLimit_; }
  CAllPassDelay* StageA(uint32_t k) { return chainA_[k].get(); }
  CAllPassDelay* StageB(uint32_t k) { return chainB_[k].get(); }

private:
  float sampleRate_ = 0.0f;
  std::unique_ptr<CAllPassDelay> chainA_[kNumOfStages];
  std::unique_ptr<CAllPassDelay> chainB_[kNumOfStages];
  uint32_t blockLimit_ = 0;
  uint32_t primes_[kNumOfPrimes] = {};
  int32_t numOfStagePairs_ = 4;
};
