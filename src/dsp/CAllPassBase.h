#pragma once
// Delay-line all-pass, (z^-M - g) / (1 - g z^-M) with M = delay + 1, shared
// by the two all-pass classes, which differ only in the names they log.

#include <atomic>
#include <memory>

#include "dsp/CDigitalDelay.h"
#include "dsp/CIIR_Filter.h"

class CAllPassBase : public CIIR_Filter {
public:
  ~CAllPassBase() override = default;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  // Reads the delay line at the fractional delay.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;

  virtual OSStatus Initialize(float gain, float delay, float maxDelay);
  virtual OSStatus SetGain(float gain);
  virtual OSStatus SetDelay(double frames);
  virtual double GetDelay();
  virtual double GetRingLength();
  virtual OSStatus ResetState();
  virtual OSStatus SetState(const float* value);
  // Reads the delay line at the whole part of the delay; no lock, for the
  // reverbs' own locked Process.
  virtual float ProcessSample(float x);

  double GetGain() const { return gain_.load(std::memory_order_relaxed); }
  double GetState() const { return historyLength_ ? history_[0] : 0.0; }

protected:
  CAllPassBase(const char* initializeName, const char* processName)
      : initializeName_(initializeName), processName_(processName) {}

private:
  const char* initializeName_;
  const char* processName_;
  std::atomic<double> gain_{1.0};
  std::unique_ptr<CDigitalDelay> delayLine_;
};
