/*
 * ProcessSample does the filtering on one history value, and the two buffer methods only loop over
 * it, so the state carries on from one call to the next.
 */
#include "dsp/CRCLowPassFilter.h"

#include <cmath>

#include "core/ReportError.h"

CRCLowPassFilter::CRCLowPassFilter() {
  ThrowIf(AllocHistory(1) != 0, kCXErrMemFull);
  SetFrequency(0.5);
  snapDistance_ = 0.000001;
}

OSStatus CRCLowPassFilter::ClearHistory() {
  history_[0] = 0.0;
  return 0;
}

OSStatus CRCLowPassFilter::SetFrequency(double fc) {
  const OSStatus status = CDigitalFilter::SetFrequency(fc);
  if (status != 0) return status;
  CXLocker lock(*this);
  // At fc = 0.5 a is about 0.043, giving b0_ 0.957 and a1_ 0.043. The two sum to 1, so a constant
  // input keeps its level.
  const double a = std::exp(-2.0 * PI * fc);
  b0_ = 1.0 - a;
  a1_ = 1.0 - (1.0 - a);
  return status;
}

OSStatus CRCLowPassFilter::SetSnapDistance(float d) {
  snapDistance_ = d;
  return 0;
}

OSStatus CRCLowPassFilter::SetHistory(double value) {
  history_[0] = value;
  return 0;
}

double CRCLowPassFilter::ProcessSample(double x) {
  if (IsLocked()) return x;
  const double p = history_[0];
  if (p > x + snapDistance_ || x - snapDistance_ > p) {
    // The value returned is the history from before this update, so a moving output lags by one
    // sample: a step from 0 to 1 at b0_ 0.957 gives 0, then 0.957.
    history_[0] = b0_ * x + a1_ * p;
    return p;
  }
  history_[0] = x;
  return x;
}

OSStatus CRCLowPassFilter::ProcessBuffer(float* buffer, uint32_t frames) {
  if (!buffer) return kCXErrParam;
  for (uint32_t i = 0; i < frames; ++i) buffer[i] = static_cast<float>(ProcessSample(buffer[i]));
  return 0;
}

OSStatus CRCLowPassFilter::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    for (uint32_t i = 0; i < frames; ++i) {
      const float y = static_cast<float>(ProcessSample(in[i]));
      out[i] = accumulate ? out[i] + y : y;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CRCLowPassFilter::Process", e.GetCode());
    return e.GetCode();
  }
}
