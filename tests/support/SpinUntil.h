#pragma once
// Waiting on the main thread for a condition, with a bound, while its
// events run: how a test waits for what another thread or a peer does.

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace brevtest {

// Runs the main thread's events until the condition holds (bounded); says
// whether it holds.
inline bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Runs the main thread's events for `ms` milliseconds: for a window in which
// something must not happen, never before asserting that something did.
inline void spinFor(int ms) {
  spinUntil([] { return false; }, ms);
}

}  // namespace brevtest
