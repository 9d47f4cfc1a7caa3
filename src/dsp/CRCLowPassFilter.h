#pragma once
// One-pole low-pass that smooths control values and damps feedback paths.
// It jumps to its input once within the snap distance, so a smoothed value
// reaches its target exactly.

#include "dsp/CIIR_Filter.h"

class CRCLowPassFilter : public CIIR_Filter {
public:
  CRCLowPassFilter();
  ~CRCLowPassFilter() override = default;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;
  // Coefficients change only when the value passes the range check.
  OSStatus SetFrequency(double fc) override;

  virtual OSStatus SetSnapDistance(float d);
  virtual double GetSnapDistance() { return snapDistance_; }
  virtual OSStatus SetHistory(double value);
  virtual OSStatus ProcessBuffer(float* buffer, uint32_t frames);
  // While any thread holds the filter's lock the input passes unchanged.
  virtual double ProcessSample(double x);

  double B0() const { return b0_; }
  double A1() const { return a1_; }
  double State() const { return history_[0]; }

private:
  double b0_ = 0.0;
  double a1_ = 0.0;
  double snapDistance_ = 0.000001;
};
