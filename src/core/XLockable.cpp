#include "core/XLockable.h"

// The count is only written by the thread that holds the lock, so a plain
// increment of the atomic suffices: no locked instruction on the pull path.
void XLockable::lock() {
  guard_.lock();
  numLocks_.store(numLocks_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void XLockable::unlock() { guard_.unlock(); }

bool XLockable::tryLock() {
  if (!guard_.try_lock()) return false;
  numLocks_.store(numLocks_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return true;
}
