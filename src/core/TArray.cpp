/*
 * Holds an existing array by the given mode, or adopts a new one.
 */
#include "core/TArray.h"

TArray::TArray(CfArray* array, int mode) { Hold(array, mode); }

TArray::TArray(const void* const* values, size_t count, const CfArrayCallBacks* callbacks) {
  Adopt(CfArray::make(values, count, false, callbacks));
}
