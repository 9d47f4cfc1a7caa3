#pragma once
// Owning wrapper of a mutable array. The capacity is a hint only.

#include "core/TArray.h"

class TMutableArray : public TArray {
public:
  TMutableArray(uint32_t capacity, const CfArrayCallBacks* callbacks);
  // Copy mode makes a mutable copy.
  TMutableArray(CfArray* array, uint32_t capacity, int mode);
  TMutableArray(const void* const* values, size_t count, uint32_t capacity, const CfArrayCallBacks* callbacks);
  ~TMutableArray() override = default;
};
