/*
 * Builds or wraps an array that is meant to be changed; the capacity arguments are ignored.
 */
#include "core/TMutableArray.h"

TMutableArray::TMutableArray(uint32_t, const CfArrayCallBacks* callbacks) { Adopt(CfArray::make(true, callbacks)); }

TMutableArray::TMutableArray(CfArray* array, uint32_t, int mode) { Hold(array, mode, true); }

TMutableArray::TMutableArray(const void* const* values, size_t count, uint32_t, const CfArrayCallBacks* callbacks) {
  Ref<CfArray> a = CfArray::make(true, callbacks);
  // Inserting at 0 from the last value back keeps the order: for a, b, c it inserts c, then b,
  // then a. Null values give an empty array.
  for (size_t i = count; values && i-- > 0;) a->insert(0, values[i]);
  Adopt(std::move(a));
}
