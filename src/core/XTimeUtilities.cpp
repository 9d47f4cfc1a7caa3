/*
 * Derives its readings from the steady clock, except date(), which asks the wall clock; the
 * stopwatch is one atomic shared by the whole process, so a reset moves it for all callers.
 */
#include "core/XTimeUtilities.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {
std::atomic<uint64_t> gStopwatch{0};
}

uint64_t XTimeUtilities::currentTimeInNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

uint64_t XTimeUtilities::currentTimeInMicros() { return currentTimeInNanos() / 1000; }

uint64_t XTimeUtilities::currentTimeInMSec() { return currentTimeInNanos() / 1000000; }

void XTimeUtilities::wait(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<uint64_t>(milliseconds) * 1000));
}

void XTimeUtilities::resetTimer() { gStopwatch.store(currentTimeInNanos()); }

uint64_t XTimeUtilities::timerInterval(bool reset) {
  // One reading serves both the interval and the new start, so consecutive laps with reset leave
  // no gap between them.
  const uint64_t now = currentTimeInNanos();
  const uint64_t interval = now - gStopwatch.load();
  if (reset) gStopwatch.store(now);
  return interval;
}

float XTimeUtilities::timerIntervalInMicros(bool reset) { return static_cast<float>(timerInterval(reset)) / 1000.0f; }

float XTimeUtilities::timerIntervalInMSec(bool reset) { return static_cast<float>(timerInterval(reset)) / 1000000.0f; }

XTimeUtilities::DateComponents XTimeUtilities::date() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}
