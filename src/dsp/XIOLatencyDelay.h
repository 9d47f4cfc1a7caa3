#pragma once
// Delays one channel by a whole number of frames, to line a path without
// processing up with a path whose processors add that latency.

#include <memory>

#include "dsp/CDigitalDelay.h"
#include "dsp/XAlgorithmInPlace.h"

class XIOLatencyDelay : public XAlgorithmInPlace {
public:
  XIOLatencyDelay() : XIOLatencyDelay(0) {}
  explicit XIOLatencyDelay(uint32_t latency);

  CAlgorithmInPlace* cAlgorithmInPlace() override { return _algorithm.get(); }
  uint32_t IOLatency() override;
  using XAlgorithmInPlace::process;
  // Always writes the output; accumulate and prms are ignored.
  uint32_t process(const float* in, float* out, uint32_t numOfFrames, bool accumulate, void* prms) override;

protected:
  ~XIOLatencyDelay() override;

private:
  std::unique_ptr<CDigitalDelay> _algorithm;
};
