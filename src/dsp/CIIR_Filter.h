/*
 * Both arrays start out null with length zero, so a derived filter has to allocate them before
 * use. They belong to the object, and the two counts are the bounds its methods check against.
 */
#pragma once
// Filters with a state array and a coefficient array of doubles.

#include <memory>

#include "dsp/CDigitalFilter.h"

class CIIR_Filter : public CDigitalFilter {
public:
  ~CIIR_Filter() override = default;

  virtual OSStatus AllocHistory(uint32_t n);
  virtual OSStatus AllocCoefficients(uint32_t n);
  virtual OSStatus SetHistoryArray(const double* values, int64_t n);
  virtual OSStatus GetHistoryArray(double* destination, int64_t n);

  uint32_t HistoryLength() const { return historyLength_; }
  uint32_t CoefficientCount() const { return coefficientCount_; }

protected:
  std::unique_ptr<double[]> history_;
  uint32_t historyLength_ = 0;
  std::unique_ptr<double[]> coefficients_;
  uint32_t coefficientCount_ = 0;
};
