#pragma once
// Base of every filter: a working frequency and Q beside the control values
// the user set, plus stand-alone filtering routines on caller-owned arrays.

#include "dsp/CAlgorithmInPlace.h"

class CDigitalFilter : public CAlgorithmInPlace {
public:
  ~CDigitalFilter() override = default;

  // Stores the value in both fields; outside 0 ... 1 answers -50 (still stored).
  virtual OSStatus SetFrequency(double value);
  virtual double GetFrequency() { return frequency_; }
  virtual OSStatus SetResonance(double value);
  virtual float GetQ() { return static_cast<float>(Q_); }
  virtual double GetFrequencyControl() { return frequencyControl_; }
  virtual double GetResonanceControl() { return resonanceControl_; }

  // FIR over n coefficients with n - 1 history values, oldest first.
  static float FIR_Filter(float x, const float* c, int32_t n, float* history);
  // Direct-form filter of a buffer in place; hx holds nb + 1 values, hy na.
  static OSStatus SpFilt(const float* b, const float* a, int64_t nb, int64_t na, float* buffer, int64_t n, float* hx,
                         float* hy);
  // Cascade of second-order sections in direct form II, 2 history values each.
  static double IIR_Filter(double x, const double* c, int32_t sections, double* history);

protected:
  double frequency_ = 0.5;
  double Q_ = 0.5;
  double frequencyControl_ = 1.0;
  double resonanceControl_ = 0.0;
};
