/*
 * Reads the steady clock as nanoseconds, so host times never step backwards when the wall clock is
 * set.
 */
#include "platform/coreaudio/AudioHostTime.h"

#include <chrono>

uint64_t AudioHostTime::now() noexcept {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
