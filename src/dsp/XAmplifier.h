#pragma once
// Object-layer wrapper of one amplifier; the target gain travels in the
// parameter pointer of the processing messages.

#include <memory>

#include "dsp/CAmplifier.h"
#include "dsp/XAlgorithmInPlace.h"

class XAmplifier : public XAlgorithmInPlace {
public:
  XAmplifier();

  CAlgorithmInPlace* cAlgorithmInPlace() override { return _algorithm.get(); }
  void clearHistory() override;

  void setNoInterpolationType();
  void setLinearInterpolationType();
  void setLPInterpolationType(double cutoff);
  int32_t interpolationType();
  double interpolationFilterFc();
  void setInterpolationFilterFc(double fc);
  double gain();
  void setGain(double gain);

protected:
  ~XAmplifier() override = default;

private:
  std::unique_ptr<CAmplifier> _algorithm;
};
