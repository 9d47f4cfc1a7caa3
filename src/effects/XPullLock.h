#pragma once
// The lock of a stage for one pull. An asynchronous pull (the audio thread)
// only tries it: a busy lock is counted and the stage gives nothing for that
// cycle. A synchronous pull (an offline render) waits.

#include <atomic>
#include <cstdint>

#include "core/XLockable.h"

struct XPullLockCounts {
  // Asynchronous pulls that tried a stage's lock, and those that found it busy.
  static std::atomic<uint64_t> asyncAttempts;
  static std::atomic<uint64_t> asyncContentions;
};

inline bool lockForPull(XLockable& stage, bool async) {
  if (!async) {
    stage.lock();
    return true;
  }
  XPullLockCounts::asyncAttempts.fetch_add(1, std::memory_order_relaxed);
  if (stage.tryLock()) return true;
  XPullLockCounts::asyncContentions.fetch_add(1, std::memory_order_relaxed);
  return false;
}
