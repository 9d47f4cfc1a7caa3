/*
 * Builds a table of separately allocated, zeroed float buffers and frees it again, the freeing
 * also serving as cleanup when building fails midway.
 */
#include "core/CXMemoryUtilities.h"

#include <cstdlib>

#include "core/CXException.h"
#include "core/ReportError.h"

OSStatus CXMemoryUtilities::AllocateBufferArray(float*** array, uint32_t count, uint32_t length) {
  if (!array) return kCXErrNilP;
  *array = nullptr;
  if (count == 0 || length == 0) return kCXErrAsrt;
  // calloc leaves every entry null, so after a partial failure DisposeBufferArray can walk all
  // count entries: freeing null does nothing.
  auto** a = static_cast<float**>(calloc(count, sizeof(float*)));
  if (!a) return kCXErrMemFull;
  *array = a;
  for (uint32_t i = 0; i < count; ++i) {
    a[i] = static_cast<float*>(calloc(length, sizeof(float)));
    if (!a[i]) {
      DisposeBufferArray(array, count);
      return kCXErrNilP;
    }
  }
  return 0;
}

OSStatus CXMemoryUtilities::DisposeBufferArray(float*** array, uint32_t count) {
  if (!array) {
    ReportError("CXMemoryUtilities::DisposeBufferArray", kCXErrNilP);
    return kCXErrNilP;
  }
  if (float** a = *array) {
    for (uint32_t i = 0; i < count; ++i) free(a[i]);
    free(a);
  }
  *array = nullptr;
  return 0;
}
