#pragma once
// Two-pole band-pass resonator with zeros at +/- sqrt(r): poles at radius r
// and angle 2 pi f, the radius pulled towards 1 as Q grows.

#include <atomic>

#include "dsp/CIIR_Filter.h"

class CIIR2OrderFilter : public CIIR_Filter {
public:
  static constexpr int32_t kBandPassResonator = 2;

  CIIR2OrderFilter() = default;
  ~CIIR2OrderFilter() override = default;

  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;
  // Clamped to 0 ... 1; Q = 14.5 r + 0.5, then the coefficients follow.
  OSStatus SetResonance(double value) override;

  virtual OSStatus Initialize();
  virtual int32_t GetFilterType() { return filterType_.load(std::memory_order_relaxed); }
  virtual OSStatus SetFilterType(int32_t type);
  virtual OSStatus SetFilterFrequency(double f);
  virtual OSStatus ResetHistory();
  // The same from the audio thread: only tries the lock; false when busy.
  bool TryResetHistory() noexcept;
  // pair[0] = p0, pair[1] = p1: w0 = p1, w1 = w2 = p0.
  virtual OSStatus SetHistoryFromFloats(const float* pair);
  // Kept for the owner; Process never applies it.
  virtual OSStatus ScaleGainDb(float dB);

  double OutputGain() const { return outputGain_; }
  const double* Coefficients() const { return coefficients_.get(); }

private:
  std::atomic<int32_t> filterType_{kBandPassResonator};
  double outputGain_ = 1.0;
};
