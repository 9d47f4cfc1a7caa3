#pragma once
// The lock of every numeric class, held as a base: Lock() answers whether
// this call took the guard; callers unlock only what they took.

#include "platform/foundation/RecursiveGuard.h"

class CXLockable {
public:
  CXLockable() : guard_("CXLockable") {}
  CXLockable(const CXLockable&) : guard_("CXLockable") {}
  CXLockable& operator=(const CXLockable&) { return *this; }
  virtual ~CXLockable() = default;

  virtual bool IsLocked() const { return guard_.IsLocked(); }

  bool Lock() { return guard_.Lock(); }
  void Unlock() { guard_.Unlock(); }
  // Answers true when the calling thread now holds the guard.
  bool Try(bool& acquired) { return guard_.Try(acquired); }
  RecursiveGuard& Guard() { return guard_; }

private:
  RecursiveGuard guard_;
};

// Scoped lock of a CXLockable.
class CXLocker {
public:
  explicit CXLocker(CXLockable& l) : l_(l), took_(l.Lock()) {}
  ~CXLocker() {
    if (took_) l_.Unlock();
  }
  CXLocker(const CXLocker&) = delete;
  CXLocker& operator=(const CXLocker&) = delete;

private:
  CXLockable& l_;
  bool took_;
};
