#pragma once
// Owning wrapper of a mutable bag. The capacity is a hint only.

#include "core/TBag.h"

class TMutableBag : public TBag {
public:
  TMutableBag(uint32_t capacity, const CfBagCallBacks* callbacks);
  // Copy mode makes a mutable copy.
  TMutableBag(CfBag* bag, uint32_t capacity, int mode);
  ~TMutableBag() override = default;
};
