#pragma once
// Object-layer wrapper of one delay line.

#include <memory>

#include "dsp/CDigitalDelay.h"
#include "dsp/XAlgorithmInPlace.h"

class XDigitalDelay : public XAlgorithmInPlace {
public:
  XDigitalDelay() : XDigitalDelay(0.0, 8192) {}
  XDigitalDelay(double delay, uint32_t maxFrameDelay) : XDigitalDelay(delay, maxFrameDelay, 0.0, 0.5) {}
  XDigitalDelay(double delay, uint32_t maxFrameDelay, double feedback, double cutoff);

  CAlgorithmInPlace* cAlgorithmInPlace() override { return _algorithm.get(); }
  double currentDelay();
  void setCurrentDelay(double delay);

protected:
  ~XDigitalDelay() override = default;

private:
  std::unique_ptr<CDigitalDelay> _algorithm;
};
