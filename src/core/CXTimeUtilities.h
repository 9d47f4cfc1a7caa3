#pragma once
// Host time and waits for the real-time layer.

#include <cstdint>

class CXTimeUtilities {
public:
  CXTimeUtilities() = delete;
  static uint64_t CurrentTimeInNanos();
  static uint64_t CurrentTimeInMicros();
  static uint64_t CurrentTimeInMSec();
  static void Wait(uint32_t milliseconds);
};
