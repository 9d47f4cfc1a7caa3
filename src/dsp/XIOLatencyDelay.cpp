#include "dsp/XIOLatencyDelay.h"

XIOLatencyDelay::XIOLatencyDelay(uint32_t latency) : _algorithm(std::make_unique<CDigitalDelay>()) {
  // A failure (latency 0) is reported by the delay line itself.
  _algorithm->Initialize(double(latency), latency, 0.0, 0.5);
}

XIOLatencyDelay::~XIOLatencyDelay() { _algorithm.reset(); }

uint32_t XIOLatencyDelay::IOLatency() { return _algorithm ? static_cast<uint32_t>(_algorithm->GetDelay()) : 0; }

uint32_t XIOLatencyDelay::process(const float* in, float* out, uint32_t numOfFrames, bool, void*) {
  // A delay line whose initialisation failed has no ring: behave as without one.
  if (!_algorithm || _algorithm->GetRingLength() == 0 || !in || !out) return 0;
  XLockGuard g(*this);
  for (uint32_t i = 0; i < numOfFrames; ++i) out[i] = _algorithm->Tick(in[i]);
  return numOfFrames;
}
