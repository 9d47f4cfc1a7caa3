#pragma once
// Holds a block's lock on another thread until released or until a bounded
// wait runs out; tells whether the holder had to give up, i.e. whether the
// code under test waited for the lock instead of going on.

#include <atomic>
#include <chrono>
#include <thread>

#include "core/CXLockable.h"

namespace dsptest {

class LockHolder {
public:
  explicit LockHolder(CXLockable& l)
      : t_([this, &l] {
          l.Lock();
          held_ = true;
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!release_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          timedOut_ = !release_;
          l.Unlock();
        }) {
    while (!held_) std::this_thread::yield();
  }
  // Answers true when the holder was released in time.
  bool release() {
    release_ = true;
    t_.join();
    return !timedOut_;
  }
  ~LockHolder() {
    if (t_.joinable()) release();
  }

private:
  std::atomic<bool> held_{false}, release_{false}, timedOut_{false};
  std::thread t_;
};

}  // namespace dsptest
