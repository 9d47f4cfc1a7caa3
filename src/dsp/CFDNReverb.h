#pragma once
// Wet reverberation of one channel: three prime-length delay lines fed back
// through an orthogonal 3 x 3 matrix scaled by the decay, each line damped
// by a one-pole low-pass and diffused by an all-pass.

#include <memory>

#include "dsp/CAllPassFilter.h"
#include "dsp/CDigitalDelay.h"
#include "dsp/CRCLowPassFilter.h"
#include "dsp/CReverb.h"

class CFDNReverb : public CReverb {
public:
  static constexpr uint32_t kNumOfLines = 3;
  static constexpr uint32_t kNumOfPrimes = 1024;

  CFDNReverb();
  ~CFDNReverb() override;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  // Processes at most the block limit; the frames past it are left as they are.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;
  OSStatus SetDecay(float decay) override;
  OSStatus SetHFDamping(float cutoff) override;

  virtual OSStatus Initialize(float sampleRate, float shortestMs, float longestMs);
  virtual OSStatus SetDiffusion(float gain);
  virtual OSStatus SetDelayLinesRange(float shortestMs, float longestMs);
  virtual OSStatus Release();

  uint32_t GetBlockLimit() const { return blockLimit_; }
  float GetMatrix(uint32_t row, uint32_t column) const { return matrix_[row][column]; }
  CDigitalDelay* Line(uint32_t i) { return lines_[i].get(); }
  CRCLowPassFilter* Damper(uint32_t i) { return dampers_[i].get(); }
  CAllPassFilter* Diffuser(uint32_t i) { return diffusers_[i].get(); }

private:
  std::unique_ptr<CDigitalDelay> lines_[kNumOfLines];
  std::unique_ptr<CRCLowPassFilter> dampers_[kNumOfLines];
  std::unique_ptr<CAllPassFilter> diffusers_[kNumOfLines];
  float lineOutputs_[kNumOfLines] = {};
  float matrix_[kNumOfLines][kNumOfLines] = {};
  float inputGains_[kNumOfLines] = {1.0f, 1.0f, 1.0f};
  float outputGains_[kNumOfLines] = {0.25f, -0.5f, 0.25f};
  uint32_t blockLimit_ = 0;
  float sampleRate_ = 0.0f;
  uint32_t primes_[kNumOfPrimes] = {};
};
