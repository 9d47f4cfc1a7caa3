#pragma once
// Owning wrapper of a mutable dictionary. The capacity is a hint only.

#include "core/TDictionary.h"

class TMutableDictionary : public TDictionary {
public:
  TMutableDictionary(uint32_t capacity, const CfDictionaryKeyCallBacks* keyCallbacks,
                     const CfDictionaryValueCallBacks* valueCallbacks);
  // Copy mode makes a mutable copy.
  TMutableDictionary(CfDictionary* dictionary, uint32_t capacity, int mode);
  ~TMutableDictionary() override = default;
};
