/*
 * Fills two channel vectors once and copies them out on each request, ignoring the position, so a
 * chain under test is fed at little more than the cost of a memcpy. A request must not exceed the
 * frame count given at construction, since the copy reads that many samples unchecked.
 */
#pragma once
// A feeder that gives the same stereo block from memory on every request.

#include <cstdint>
#include <cstring>
#include <vector>

#include "audiofile/XSampleGiver.h"

class BlockGiver : public CfObject, public XSampleGiver {
public:
  explicit BlockGiver(uint32_t frames) : l(frames), r(frames) {
    for (uint32_t i = 0; i < frames; ++i) {
      // A ramp repeating every 97 frames: 0 at frame 0, about 0.495 at frame 96.
      l[i] = 0.5f * float(i % 97) / 97.0f;
      r[i] = -l[i];
    }
  }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t, bool) override {
    std::memcpy(b[0], l.data(), sizeof(float) * frames);
    if (ch > 1) std::memcpy(b[1], r.data(), sizeof(float) * frames);
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t p) override { return p; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }
  std::vector<float> l, r;
};
