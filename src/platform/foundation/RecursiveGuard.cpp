/*
 * Ownership is an atomic thread id, stored right after the mutex is taken and cleared just before
 * its release, so a thread can tell that it already holds the guard. No depth is counted: a nested
 * Lock() answers false, and the first Unlock() by the owner frees the guard.
 */
#include "platform/foundation/RecursiveGuard.h"

#include <chrono>

bool RecursiveGuard::IsOwnedByCurrentThread() const noexcept {
  return owner_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool RecursiveGuard::Lock() {
  if (IsOwnedByCurrentThread()) return false;
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_release);
  return true;
}

void RecursiveGuard::Unlock() {
  if (!IsOwnedByCurrentThread()) return;
  // Cleared while the mutex is still held; after the unlock it could erase the id the next owner
  // has just stored.
  owner_.store(std::thread::id(), std::memory_order_release);
  mutex_.unlock();
}

bool RecursiveGuard::Try(bool& acquired) {
  acquired = false;
  if (IsOwnedByCurrentThread()) return true;
  if (!mutex_.try_lock()) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_release);
  acquired = true;
  return true;
}

namespace {
// Adapts the guard's own mutex to the condition while keeping the owner right.
struct OwnerLock {
  std::mutex& m;
  std::atomic<std::thread::id>& owner;
  void lock() {
    m.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_release);
  }
  void unlock() {
    owner.store(std::thread::id(), std::memory_order_release);
    m.unlock();
  }
};
}  // namespace

void RecursiveGuard::Wait() {
  if (!IsOwnedByCurrentThread()) return;
  OwnerLock l{mutex_, owner_};
  cond_.wait(l);
}

bool RecursiveGuard::WaitFor(uint64_t nanoseconds) {
  if (!IsOwnedByCurrentThread()) return false;
  OwnerLock l{mutex_, owner_};
  // A spurious wake also answers true, so callers must recheck their own condition.
  return cond_.wait_for(l, std::chrono::nanoseconds(nanoseconds)) == std::cv_status::no_timeout;
}

void RecursiveGuard::Notify() { cond_.notify_one(); }
void RecursiveGuard::NotifyAll() { cond_.notify_all(); }
