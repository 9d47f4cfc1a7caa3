/*
 * Makes and frees arrays of channel buffers with calloc and free. Both methods catch their own
 * failures and only report them, so a caller learns of one by looking at the pointers.
 */
#include "core/XMemoryUtilities.h"

#include <cstdlib>

#include "core/CXException.h"
#include "core/ReportError.h"

void XMemoryUtilities::allocateBufferArray(float*** array, uint32_t numOfBuffers, uint32_t bufferlength) {
  try {
    ThrowIfNil(array);
    *array = nullptr;
    ThrowIf(numOfBuffers == 0 || bufferlength == 0, kCXErrAsrt);
    auto** a = static_cast<float**>(calloc(numOfBuffers, sizeof(float*)));
    if (!a) ThrowCX(kCXErrMemFull);
    *array = a;
    // The array is already the caller's here. If a buffer fails, the remaining pointers are still
    // null, and disposeBufferArray with the same count frees the part that exists.
    for (uint32_t i = 0; i < numOfBuffers; ++i) {
      a[i] = static_cast<float*>(calloc(bufferlength, sizeof(float)));
      ThrowIfNil(a[i]);
    }
  } catch (const CXException& e) {
    ReportError("XMemoryUtilities allocateBufferArray", e.GetCode());
  }
}

void XMemoryUtilities::disposeBufferArray(float*** array, uint32_t numOfBuffers) {
  try {
    ThrowIfNil(array);
    if (float** a = *array) {
      // The count must be the one used for the allocation; free accepts the null entries.
      for (uint32_t i = 0; i < numOfBuffers; ++i) free(a[i]);
      free(a);
    }
    *array = nullptr;
  } catch (const CXException& e) {
    ReportError("XMemoryUtilities disposeBufferArray", e.GetCode());
  }
}
