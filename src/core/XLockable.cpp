#include "core/XLockable.h"

void XLockable::lock() {
  numLocks_.fetch_add(1, std::memory_order_relaxed);
  guard_.lock();
}

void XLockable::unlock() { guard_.unlock(); }

bool XLockable::tryLock() {
  if (!guard_.try_lock()) return false;
  numLocks_.fetch_add(1, std::memory_order_relaxed);
  return true;
}
