/*
 * Adds set constructors and a typed accessor to TCFType, which owns the reference.
 */
#pragma once
// Owning wrapper of an immutable set.

#include "core/TCFType.h"
#include "platform/corefoundation/CfSet.h"

class TSet : public TCFType {
public:
  TSet() noexcept = default;
  TSet(CfSet* set, int mode);
  TSet(const void* const* values, size_t count, const CfSetCallBacks* callbacks);
  ~TSet() override = default;

  // Borrowed, not retained: it is valid only while something still holds the set.
  CfSet* Get() const noexcept { return As<CfSet>(); }
};
