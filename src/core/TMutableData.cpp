/*
 * Creates growable byte buffers or wraps existing ones.
 */
#include "core/TMutableData.h"

TMutableData::TMutableData(uint32_t capacity) {
  Ref<CfData> d = CfData::make(nullptr, 0, true);
  // Reserves room only; the length stays 0.
  d->mutableBytes().reserve(capacity);
  Adopt(std::move(d));
}

TMutableData::TMutableData(CfData* data, uint32_t, int mode) { Hold(data, mode, true); }

TMutableData::TMutableData(const void* bytes, size_t length, uint32_t capacity) : TMutableData(capacity) {
  // The delegated constructor has already adopted a buffer, so Get() is not null here.
  Get()->append(bytes, length);
}
