/*
 * Adds array constructors and a typed Get to TCFType, which keeps the object; a
 * default-constructed wrapper is given no array.
 */
#pragma once
// Owning wrapper of an immutable array.

#include "core/TCFType.h"
#include "platform/corefoundation/CfArray.h"

class TArray : public TCFType {
public:
  TArray() noexcept = default;
  TArray(CfArray* array, int mode);
  TArray(const void* const* values, size_t count, const CfArrayCallBacks* callbacks);
  ~TArray() override = default;

  CfArray* Get() const noexcept { return As<CfArray>(); }
};
