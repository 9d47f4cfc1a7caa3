#pragma once
// Host time in nanoseconds (the steady clock), waits, a process-wide
// stopwatch for one caller at a time, and today's date.

#include <cstdint>

class XTimeUtilities {
public:
  XTimeUtilities() = delete;

  struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
  };

  static uint64_t currentTimeInNanos();
  static uint64_t currentTimeInMicros();
  static uint64_t currentTimeInMSec();
  static void wait(uint32_t milliseconds);
  static void resetTimer();
  // Nanoseconds since the stopwatch was set; with the flag it is set again.
  static uint64_t timerInterval(bool reset);
  static float timerIntervalInMicros(bool reset);
  static float timerIntervalInMSec(bool reset);
  // Year, month and day of the current date (Gregorian, local time).
  static DateComponents date();
};
