/*
 * Stores the filter controls and runs sample filters over arrays the caller owns. The filter
 * routines are static and keep no state, so a stream continues across calls only when the same
 * history arrays are handed back. A null array is reported and answered with an error code or a
 * zero sample.
 */
#include "dsp/CDigitalFilter.h"

#include "core/ReportError.h"

OSStatus CDigitalFilter::SetFrequency(double value) {
  frequency_ = value;
  frequencyControl_ = value;
  return (value > 1.0 || value < 0.0) ? kCXErrParam : 0;
}

OSStatus CDigitalFilter::SetResonance(double value) {
  Q_ = value;
  resonanceControl_ = value;
  return 0;
}

float CDigitalFilter::FIR_Filter(float x, const float* c, int32_t n, float* history) {
  try {
    ThrowIf(!c || !history, kCXErrParam);
    if (n < 1) return 0.0f;
    if (n == 1) return x * c[0];
    // The oldest sample pairs with the last coefficient and is used before the loop shifts over
    // it. With n = 3 the sum is history[0] * c[2] + history[1] * c[1] + x * c[0].
    float out = history[0] * c[n - 1];
    for (int32_t i = 1; i <= n - 2; ++i) {
      history[i - 1] = history[i];
      out += history[i] * c[n - 1 - i];
    }
    out += x * c[0];
    history[n - 2] = x;
    return out;
  } catch (const CXException& e) {
    ReportError("CDigitalFilter::FIR_Filter", e.GetCode());
    return 0.0f;
  }
}

OSStatus CDigitalFilter::SpFilt(const float* b, const float* a, int64_t nb, int64_t na, float* buffer, int64_t n,
                                float* hx, float* hy) {
  try {
    ThrowIf(!b || !a || !hx || !hy || !buffer, kCXErrParam);
    for (int64_t k = 0; k < n; ++k) {
      hx[0] = buffer[k];
      float y = 0.0f;
      for (int64_t i = 0; i <= nb; ++i) y += b[i] * hx[i];
      // The feedback coefficient of the current output is taken as 1 and left out, so a[0] applies
      // to the previous output.
      for (int64_t i = 0; i < na; ++i) y -= a[i] * hy[i];
      buffer[k] = y;
      // Moving from the top down keeps a value from being overwritten before it has been copied.
      for (int64_t i = nb; i >= 1; --i) hx[i] = hx[i - 1];
      for (int64_t i = na - 1; i >= 1; --i) hy[i] = hy[i - 1];
      if (na > 0) hy[0] = y;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CDigitalFilter::SpFilt", e.GetCode());
    return e.GetCode();
  }
}

double CDigitalFilter::IIR_Filter(double x, const double* c, int32_t sections, double* history) {
  try {
    ThrowIf(!c || !history, kCXErrParam);
    double y = x * c[0];
    for (int32_t s = 0; s < sections; ++s) {
      const double h1 = history[2 * s];
      const double h2 = history[2 * s + 1];
      // c[0] is the overall gain and each section uses the four values after it, so two sections
      // need nine coefficients.
      const double* cs = c + 4 * s;
      y = y - h1 * cs[1];
      const double w = y - h2 * cs[2];
      y = w + h1 * cs[3] + h2 * cs[4];
      history[2 * s + 1] = h1;
      history[2 * s] = w;
    }
    return y;
  } catch (const CXException& e) {
    ReportError("CIIR_Filter::IIR_Filter", e.GetCode());
    return 0.0;
  }
}
