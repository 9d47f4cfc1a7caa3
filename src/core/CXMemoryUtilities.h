#pragma once
// Buffer-array allocation for the real-time layer, answering status codes.
// Never on the real-time thread.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class CXMemoryUtilities {
public:
  CXMemoryUtilities() = delete;
  // On failure everything made so far is freed and *array is null.
  static OSStatus AllocateBufferArray(float*** array, uint32_t count, uint32_t length);
  static OSStatus DisposeBufferArray(float*** array, uint32_t count);
};
