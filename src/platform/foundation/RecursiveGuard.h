#pragma once
// A mutex with a condition that one thread may hold several times.
// Lock() answers whether this call took it (false when the calling thread
// already held it), so the caller unlocks only what it took.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class RecursiveGuard {
public:
  explicit RecursiveGuard(const char* name = "") noexcept : name_(name) {}
  RecursiveGuard(const RecursiveGuard&) = delete;
  RecursiveGuard& operator=(const RecursiveGuard&) = delete;

  bool Lock();
  void Unlock();
  // Takes the guard if it is free; `acquired` tells whether this call took it.
  // Answers true when the calling thread now holds it.
  bool Try(bool& acquired);
  bool IsOwnedByCurrentThread() const noexcept;
  bool IsLocked() const noexcept { return owner_.load(std::memory_order_acquire) != std::thread::id(); }

  // Condition: the caller must hold the guard.
  void Wait();
  // Answers true when notified before the time ran out.
  bool WaitFor(uint64_t nanoseconds);
  void Notify();
  void NotifyAll();

  const char* name() const noexcept { return name_; }

private:
  const char* name_;
  std::mutex mutex_;
  std::condition_variable_any cond_;
  std::atomic<std::thread::id> owner_{};
};

// Scoped use of a guard that unlocks only what it took.
class GuardLocker {
public:
  explicit GuardLocker(RecursiveGuard& g) : g_(g), took_(g.Lock()) {}
  ~GuardLocker() {
    if (took_) g_.Unlock();
  }
  GuardLocker(const GuardLocker&) = delete;
  GuardLocker& operator=(const GuardLocker&) = delete;

private:
  RecursiveGuard& g_;
  bool took_;
};
