#pragma once
// The host clock of the audio layer: steady_clock in nanoseconds.

#include <cstdint>

struct AudioHostTime {
  static uint64_t now() noexcept;
  static uint64_t nanosToHostTime(uint64_t nanos) noexcept { return nanos; }
  static uint64_t hostTimeToNanos(uint64_t host) noexcept { return host; }
};
