/*
 * Runs a two-pole resonator whose coefficients follow from frequency and resonance. Initialize
 * allocates three state values and six coefficients before it sets the resonance, since computing
 * coefficients fails without the array. Changes of the state take the lock; Process and
 * TryResetHistory only try it, so they do not wait.
 */
#include "dsp/CIIR2OrderFilter.h"

#include <cmath>

#include "core/ReportError.h"

OSStatus CIIR2OrderFilter::Initialize() {
  try {
    CXLocker lock(*this);
    OSStatus s = AllocHistory(3);
    ThrowIf(s != 0, s);
    s = AllocCoefficients(6);
    ThrowIf(s != 0, s);
    // Stored directly, as SetResonance below computes the coefficients from it and also sets the
    // control value.
    frequency_ = 0.5;
    SetResonance(0.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("Error into CIIR2OrderFilter::Initialize", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("Error into CIIR2OrderFilter::Initialize", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus CIIR2OrderFilter::SetFilterType(int32_t type) {
  filterType_.store(type, std::memory_order_relaxed);
  return 0;
}

OSStatus CIIR2OrderFilter::SetResonance(double value) {
  double r = value;
  // The negated test sends NaN to 0 along with negative values.
  if (!(r >= 0.0)) r = 0.0;
  if (r > 1.0) r = 1.0;
  resonanceControl_ = r;
  // Q runs from 0.5 to 15; a control of 0.5 gives 7.75.
  Q_ = 14.5 * r + 0.5;
  SetFilterFrequency(frequency_);  // reports its own failure
  return 0;
}

OSStatus CIIR2OrderFilter::SetFilterFrequency(double f) {
  try {
    ThrowIf(Q_ <= -1.0, kCXErrAsrt);
    ThrowIf(coefficientCount_ < 6, kCXErrAsrt);
    // f is a fraction of the sample rate. For f = 0.1, Q = 0.5 gives a radius of about 0.811 and Q
    // = 15 about 0.981, a much longer ringing. The check above keeps the divisor positive.
    const double r = std::exp(-PI * f / (Q_ + 1.0));
    double* c = coefficients_.get();
    c[0] = 1.0 - r;
    c[1] = 2.0 * r * std::cos(2.0 * PI * f);
    c[2] = -(r * r);
    c[3] = 1.0;
    c[4] = 0.0;
    c[5] = -r;
    frequency_ = f;
    frequencyControl_ = f;
    return 0;
  } catch (const CXException& e) {
    ReportError("CIIR2OrderFilter::SetFilterFrequency", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CIIR2OrderFilter::ResetHistory() {
  CXLocker lock(*this);
  for (uint32_t i = 0; i < historyLength_; ++i) history_[i] = 0.0;
  return 0;
}

// On false nothing has been cleared, so the caller has to try again later.
bool CIIR2OrderFilter::TryResetHistory() noexcept {
  CDSPTryLocker lock(*this);
  if (!lock.held()) return false;
  for (uint32_t i = 0; i < historyLength_; ++i) history_[i] = 0.0;
  return true;
}

OSStatus CIIR2OrderFilter::SetHistoryFromFloats(const float* pair) {
  try {
    CXLocker lock(*this);
    ThrowIfNil(pair);
    ThrowIf(historyLength_ < 3, kCXErrIErr);
    history_[0] = pair[1];
    history_[1] = pair[0];
    history_[2] = pair[0];
    return 0;
  } catch (const CXException& e) {
    ReportError("CIIR2OrderFilter::SetHistoryFromFloats", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CIIR2OrderFilter::ScaleGainDb(float dB) {
  // The gain accumulates: two calls with 20 dB give a factor of 100, and a call with -20 dB takes
  // one of them back.
  outputGain_ *= std::pow(10.0, double(dB) / 20.0);
  return 0;
}

OSStatus CIIR2OrderFilter::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    // The audio thread never waits: while the state is being set, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
      return 0;
    }
    ThrowIf(coefficientCount_ < 6 || historyLength_ < 3, kCXErrIErr);
    // SetFilterType accepts any number; other types are refused here, with the output left
    // untouched and nothing reported.
    if (filterType_.load(std::memory_order_relaxed) != kBandPassResonator) return kCXErrIErr;
    const double* c = coefficients_.get();
    double* h = history_.get();
    // The recursion uses w1 and w2 only. w0 is loaded too, so that a call with zero frames writes
    // the state back unchanged.
    double w1 = h[1], w2 = h[2], w0 = h[0];
    for (uint32_t i = 0; i < frames; ++i) {
      // in[i] is read before out[i] is written, so both may be the same buffer.
      const double w = c[0] * in[i] + c[1] * w1 + c[2] * w2;
      const double y = c[3] * w + c[5] * w2;
      w0 = w;
      w2 = w1;
      w1 = w;
      const float v = static_cast<float>(y);
      out[i] = accumulate ? out[i] + v : v;
    }
    h[0] = w0;
    h[1] = w1;
    h[2] = w2;
    return 0;
  } catch (const CXException& e) {
    ReportError("CIIR2OrderFilter::Process", e.GetCode());
    return e.GetCode();
  }
}
