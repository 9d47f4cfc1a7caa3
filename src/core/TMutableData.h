#pragma once
// Owning wrapper of a mutable byte buffer. The capacity is a hint only.

#include "core/TData.h"

class TMutableData : public TData {
public:
  explicit TMutableData(uint32_t capacity);
  // Copy mode makes a mutable copy.
  TMutableData(CfData* data, uint32_t capacity, int mode);
  TMutableData(const void* bytes, size_t length, uint32_t capacity);
  ~TMutableData() override = default;
};
