#pragma once
// Parallel variant of the network reverb: three delay lines, each with its
// own feedback (no cross-feeding), low-pass damping and all-pass diffusion,
// summed with alternating signs into the first output channel.

#include <memory>

#include "dsp/CAllPassFilter.h"
#include "dsp/CDigitalDelay.h"
#include "dsp/CRCLowPassFilter.h"
#include "dsp/CReverb.h"

class CPAllPassReverb : public CReverb {
public:
  static constexpr uint32_t kNumOfLines = 3;
  static constexpr uint32_t kNumOfPrimes = 1024;

  CPAllPassReverb();
  ~CPAllPassReverb() override;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* const* in, float* const* out, uint32_t channels, uint32_t frames, bool accumulate,
                   void* prms) override;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override {
    return ProcessOneChannel(in, out, frames, accumulate, prms);
  }
  OSStatus SetDecay(float decay) override;
  OSStatus SetHFDamping(float cutoff) override;

  virtual OSStatus Initialize(float sampleRate, float shortestMs, float longestMs);
  virtual OSStatus SetDiffusion(float gain);
  virtual OSStatus SetAllPassDelaysRange(float shortestMs, float longestMs);
  virtual OSStatus SetDelayLinesRange(float shortestMs, float longestMs);
  virtual OSStatus Release();

  uint32_t GetBlockLimit() const { return blockLimit_; }
  float GetDecay() const { return decay_; }
  CDigitalDelay* Line(uint32_t i) { return lines_[i].get(); }
  CAllPassFilter* Diffuser(uint32_t i) { return diffusers_[i].get(); }
  CDigitalDelay* FourthLine() { return fourthLine_.get(); }
  CAllPassFilter* FourthDiffuser() { return fourthDiffuser_.get(); }

private:
  std::unique_ptr<CDigitalDelay> lines_[kNumOfLines];
  std::unique_ptr<CRCLowPassFilter> dampers_[kNumOfLines];
  std::unique_ptr<CAllPassFilter> diffusers_[kNumOfLines];
  float lineStates_[kNumOfLines] = {};
  float inputGains_[kNumOfLines] = {1.0f, 1.0f, 1.0f};
  float outputGains_[kNumOfLines] = {0.5f, -0.5f, 0.5f};
  float decay_ = 0.5f;
  // Built with the others but not part of the processing.
  std::unique_ptr<CDigitalDelay> fourthLine_;
  std::unique_ptr<CRCLowPassFilter> fourthDamper_;
  std::unique_ptr<CAllPassFilter> fourthDiffuser_;
  uint32_t blockLimit_ = 0;
  float sampleRate_ = 0.0f;
  uint32_t primes_[kNumOfPrimes] = {};
};
