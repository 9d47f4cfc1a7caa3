/*
 * Filters float blocks with a two-integrator loop whose states stay in history_ between calls,
 * band first and low second. The setters turn controls into working values held in relaxed
 * atomics. Process loads these once at its start, so a change made meanwhile takes effect with the
 * next block.
 */
#include "dsp/CStateVariableFilter.h"

#include <cmath>

#include "core/ReportError.h"

CStateVariableFilter::CStateVariableFilter() {
  ThrowIf(AllocHistory(2) != 0, kCXErrMemFull);
  frequencyControl_ = 1.0;
  // Matches what SetFrequency(1.0) computes, since 0.65 cubed is 0.274625; the result is about
  // 0.677.
  frequency_ = 2.0 * std::sin(PI * 0.4 * 0.274625);
  f_.store(frequency_, std::memory_order_relaxed);
  Q_ = 2.0;
  resonanceControl_ = 0.0;
}

OSStatus CStateVariableFilter::SetFrequency(double value) {
  // The comparison is false for NaN as well, so NaN becomes 0. frequencyControl_ keeps values
  // above 1; only the curve input is capped.
  const double c = value > 0.0 ? value : 0.0;
  frequencyControl_ = c;
  const double cc = c < 1.0 ? c : 1.0;
  const double t = 0.65 * cc;
  frequency_ = 2.0 * std::sin(t * t * t * PI * 0.4);
  f_.store(frequency_, std::memory_order_relaxed);
  return 0;
}

OSStatus CStateVariableFilter::SetResonance(double value) {
  resonanceControl_ = value;
  // Damping falls from 2.0 at value 0 to 0.2 at value 1, while the output gain falls from 1.0 to
  // 0.4. The value is not clamped here. Storing outputGain_ replaces whatever ScaleGainDb had
  // multiplied in, so scaling has to follow this call.
  Q_ = 2.0 - 1.8 * value;
  q_.store(Q_, std::memory_order_relaxed);
  outputGain_.store(1.0 - 0.6 * value, std::memory_order_relaxed);
  return 0;
}

OSStatus CStateVariableFilter::SetFilterType(uint32_t type) {
  if (type > kHighLowMinusInput) {
    filterType_.store(kLowPass, std::memory_order_relaxed);
    return kCXErrParam;
  }
  filterType_.store(static_cast<int32_t>(type), std::memory_order_relaxed);
  return 0;
}

OSStatus CStateVariableFilter::ResetHistory() {
  CXLocker lock(*this);
  history_[0] = 0.0;
  history_[1] = 0.0;
  return 0;
}

OSStatus CStateVariableFilter::SetFilterHist(const float* pair) {
  try {
    CXLocker lock(*this);
    ThrowIfNil(pair);
    // The caller's pair has low first and history_ has band first, so the two cross over.
    history_[0] = pair[1];
    history_[1] = pair[0];
    return 0;
  } catch (const CXException& e) {
    ReportError("CStateVariableFilter::SetFilterHist", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CStateVariableFilter::ScaleGainDb(float dB) {
  // Calls add up in decibels because the factor multiplies the current gain: -20 dB gives 0.1.
  // Process applies the gain to the low-pass output only.
  const float factor = std::pow(10.0f, dB / 20.0f);
  outputGain_.store(outputGain_.load(std::memory_order_relaxed) * factor, std::memory_order_relaxed);
  return 0;
}

OSStatus CStateVariableFilter::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  if (frames == 0) return 0;
  try {
    ThrowIf(!in || !out, kCXErrParam);
    const int32_t type = filterType_.load(std::memory_order_relaxed);
    if (type < kLowPass || type > kHighLowMinusInput) {
      if (in != out)
        for (uint32_t i = 0; i < frames; ++i) out[i] = in[i];
      return kCXErrIErr;
    }
    const double f = f_.load(std::memory_order_relaxed);
    const double q = q_.load(std::memory_order_relaxed);
    const double gain = outputGain_.load(std::memory_order_relaxed);
    double band = history_[0];
    double low = history_[1];
    for (uint32_t i = 0; i < frames; ++i) {
      const double x = in[i];
      // The order is part of the filter: low takes the old band, high the new low, and band the
      // new high. With f 0.5, q 2 and cleared states, an input of 1 gives low 0, high 1 and band
      // 0.5.
      low = low + f * band;
      const double high = x - low - q * band;
      band = band + f * high;
      double y;
      switch (type) {
        case kLowPass: y = gain * low; break;
        case kHighPass: y = high; break;
        case kBandPass: y = band; break;
        case kNotch: y = high + low; break;
        // Equals -q times the band value from before this sample's update, since high is x - low -
        // q * band.
        default: y = high + low - x; break;
      }
      const float v = static_cast<float>(y);
      out[i] = accumulate ? out[i] + v : v;
    }
    history_[0] = band;
    history_[1] = low;
    return 0;
  } catch (const CXException& e) {
    ReportError("CStateVariableFilter::Process", e.GetCode());
    return e.GetCode();
  }
}
