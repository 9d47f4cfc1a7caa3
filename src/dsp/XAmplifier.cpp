#include "dsp/XAmplifier.h"

XAmplifier::XAmplifier() : _algorithm(std::make_unique<CAmplifier>()) {
  _algorithm->Initialize(0.0f, CAmplifier::kLinearInterpolation);
}

void XAmplifier::clearHistory() {
  XLockGuard g(*this);
  _algorithm->ClearHistory();
}

void XAmplifier::setNoInterpolationType() {
  XLockGuard g(*this);
  _algorithm->Initialize(0.0f, CAmplifier::kNoInterpolation);
}

void XAmplifier::setLinearInterpolationType() {
  XLockGuard g(*this);
  _algorithm->Initialize(0.0f, CAmplifier::kLinearInterpolation);
}

void XAmplifier::setLPInterpolationType(double cutoff) {
  XLockGuard g(*this);
  _algorithm->Initialize(static_cast<float>(cutoff), CAmplifier::kLowPassInterpolation);
}

int32_t XAmplifier::interpolationType() { return _algorithm ? _algorithm->GetInterpolationType() : 0; }

double XAmplifier::interpolationFilterFc() { return _algorithm->GetInterpolationFilterFc(); }

void XAmplifier::setInterpolationFilterFc(double fc) {
  XLockGuard g(*this);
  _algorithm->SetInterpolationFilterFc(static_cast<float>(fc));
}

double XAmplifier::gain() { return _algorithm->GetGain(); }

void XAmplifier::setGain(double gain) {
  XLockGuard g(*this);
  _algorithm->SetGain(static_cast<float>(gain));
}
