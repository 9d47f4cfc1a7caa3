#pragma once
// Owning wrapper of a mutable set. The capacity is a hint only.

#include "core/TSet.h"

class TMutableSet : public TSet {
public:
  TMutableSet(uint32_t capacity, const CfSetCallBacks* callbacks);
  // Copy mode makes a mutable copy.
  TMutableSet(CfSet* set, uint32_t capacity, int mode);
  ~TMutableSet() override = default;
};
