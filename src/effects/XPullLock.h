#pragma once
// The lock of a stage for one pull. An asynchronous pull (the audio thread)
// only tries it: a busy lock is counted and the stage gives nothing for that
// cycle. A synchronous pull (an offline render) waits.

#include <atomic>
#include <cstdint>

#include "core/XLockable.h"

struct XPullLockCounts {
  // Asynchronous pulls that tried a stage's lock, and those that found it
  // busy. The attempts are a statistic counted without a locked instruction:
  // pulls on two threads at once may lose a count.
  static std::atomic<uint64_t> asyncAttempts;
  static std::atomic<uint64_t> asyncContentions;
};

inline bool lockForPull(XLockable& stage, bool async) {
  if (!async) {
    stage.lock();
    return true;
  }
  XPullLockCounts::asyncAttempts.store(XPullLockCounts::asyncAttempts.load(std::memory_order_relaxed) + 1,
                                       std::memory_order_relaxed);
  if (stage.tryLock()) return true;
  XPullLockCounts::asyncContentions.fetch_add(1, std::memory_order_relaxed);
  return false;
}

// The lock of an effect around one buffer of its processing: held already
// when the processing is reached through a pull (the lock is recursive), and
// elsewhere only tried, so the audio thread never waits for it. When it is
// busy the buffer is silenced and the processing is skipped.
class XProcessingLock {
public:
  XProcessingLock(XLockable& effect, float* const* buffers, uint32_t channels, uint32_t frames)
      : effect_(effect), held_(effect.tryLock()) {
    if (held_) return;
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) buffers[c][i] = 0.0f;
  }
  ~XProcessingLock() {
    if (held_) effect_.unlock();
  }
  XProcessingLock(const XProcessingLock&) = delete;
  XProcessingLock& operator=(const XProcessingLock&) = delete;
  bool held() const noexcept { return held_; }

private:
  XLockable& effect_;
  bool held_;
};
