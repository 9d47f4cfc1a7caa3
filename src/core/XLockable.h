#pragma once
// Base of the model objects: one recursive lock and a count of acquisitions.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/corefoundation/CfRef.h"

class XLockable : public CfObject {
public:
  XLockable() = default;

  // Blocks until the lock is held; the owning thread may lock again.
  void lock();
  void unlock();
  // Takes the lock when it is free or already held by this thread.
  bool tryLock();
  // Successful acquisitions since creation (never decremented).
  int64_t numLocks() const noexcept { return numLocks_.load(std::memory_order_relaxed); }

protected:
  ~XLockable() override = default;

private:
  std::recursive_mutex guard_;
  std::atomic<int64_t> numLocks_{0};
};

// Scoped lock of an XLockable.
class XLockGuard {
public:
  explicit XLockGuard(XLockable& l) : l_(l) { l_.lock(); }
  ~XLockGuard() { l_.unlock(); }
  XLockGuard(const XLockGuard&) = delete;
  XLockGuard& operator=(const XLockGuard&) = delete;

private:
  XLockable& l_;
};
