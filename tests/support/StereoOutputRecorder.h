#pragma once
// Keeps the first two channels of the driver's final output, up to its
// capacity, without allocating on the audio thread.

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/XAudioOutputRecorderProtocol.h"
#include "platform/corefoundation/CfObject.h"

namespace brevtest {

class StereoOutputRecorder : public CfObject, public XAudioOutputRecorderProtocol {
public:
  explicit StereoOutputRecorder(size_t frames) : left(frames), right(frames) {}
  OSStatus fillInAudioBuffers(uint64_t, const float* const* b, uint32_t channels, uint32_t frames) override {
    size_t at = used.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < frames && at < left.size() && channels >= 2; ++i, ++at) {
      left[at] = b[0][i];
      right[at] = b[1][i];
    }
    used.store(at, std::memory_order_release);
    return 0;
  }
  std::vector<float> left, right;
  std::atomic<size_t> used{0};
};

}  // namespace brevtest
