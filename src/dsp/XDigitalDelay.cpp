#include "dsp/XDigitalDelay.h"

XDigitalDelay::XDigitalDelay(double delay, uint32_t maxFrameDelay, double feedback, double cutoff)
    : _algorithm(std::make_unique<CDigitalDelay>()) {
  _algorithm->Initialize(delay, maxFrameDelay, feedback, cutoff);
}

double XDigitalDelay::currentDelay() { return _algorithm ? _algorithm->GetDelay() : 0.0; }

void XDigitalDelay::setCurrentDelay(double delay) {
  XLockGuard g(*this);
  _algorithm->SetDelay(delay);
}
