#pragma once
// Two-integrator state-variable filter: low-pass, high-pass, band-pass,
// notch and high + low - input from the same two states. Frequency and
// resonance come from normalised controls through fixed curves.

#include <atomic>

#include "dsp/CIIR_Filter.h"

class CStateVariableFilter : public CIIR_Filter {
public:
  enum : int32_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kNotch = 3, kHighLowMinusInput = 4 };

  CStateVariableFilter();
  ~CStateVariableFilter() override = default;

  OSStatus ClearHistory() override { return ResetHistory(); }
  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;
  // The control maps onto f = 2 sin((0.65 c)^3 pi 0.4), c limited to 0 ... 1.
  OSStatus SetFrequency(double value) override;
  OSStatus SetResonance(double value) override;

  virtual int32_t GetFilterType() { return filterType_.load(std::memory_order_relaxed); }
  // Above 4 falls back to low-pass and answers -50.
  virtual OSStatus SetFilterType(uint32_t type);
  virtual OSStatus ResetHistory();
  // pair[0] = p0 (low), pair[1] = p1 (band).
  virtual OSStatus SetFilterHist(const float* pair);
  virtual OSStatus ScaleGainDb(float dB);

  double OutputGain() const { return outputGain_.load(std::memory_order_relaxed); }
  double Band() const { return history_[0]; }
  double Low() const { return history_[1]; }

private:
  // Working values read once per block by the audio thread.
  std::atomic<double> f_{0.0};
  std::atomic<double> q_{2.0};
  std::atomic<int32_t> filterType_{kLowPass};
  std::atomic<double> outputGain_{1.0};
};
