/*
 * Allocates zeroed arrays for derived filters and copies the state in and out, without taking a
 * lock.
 */
#include "dsp/CIIR_Filter.h"

#include <algorithm>

OSStatus CIIR_Filter::AllocHistory(uint32_t n) {
  if (n == 0) return kCXErrParam;
  // The new array is made before the old one is released, so a throwing allocation leaves array
  // and length as they were.
  history_.reset(new double[n]());
  historyLength_ = n;
  return 0;
}

OSStatus CIIR_Filter::AllocCoefficients(uint32_t n) {
  if (n == 0) return kCXErrParam;
  coefficients_.reset(new double[n]());
  coefficientCount_ = n;
  return 0;
}

OSStatus CIIR_Filter::SetHistoryArray(const double* values, int64_t n) {
  if (n > int64_t(historyLength_)) return kCXErrParam;
  if (n <= 0) return 0;
  if (!values) return kCXErrParam;
  std::copy(values, values + n, history_.get());
  return 0;
}

OSStatus CIIR_Filter::GetHistoryArray(double* destination, int64_t n) {
  if (n > int64_t(historyLength_)) return kCXErrParam;
  if (n <= 0) return 0;
  if (!destination) return kCXErrParam;
  std::copy(history_.get(), history_.get() + n, destination);
  return 0;
}
