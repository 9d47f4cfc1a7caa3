#pragma once
// Allocation of buffer arrays: one zeroed float buffer per channel behind a
// zeroed pointer array. Never on the real-time thread.

#include <cstdint>

class XMemoryUtilities {
public:
  XMemoryUtilities() = delete;
  // Failures are reported, never thrown; *array is null after a failure
  // before the pointer array exists.
  static void allocateBufferArray(float*** array, uint32_t numOfBuffers, uint32_t bufferlength);
  static void disposeBufferArray(float*** array, uint32_t numOfBuffers);
};
