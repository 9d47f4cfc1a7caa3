/*
 * Declares a typed layer over TCFType, which does all the reference counting.
 */
#pragma once
// Owning wrapper of an immutable dictionary.

#include "core/TCFType.h"
#include "platform/corefoundation/CfDictionary.h"

class TDictionary : public TCFType {
public:
  TDictionary() noexcept = default;
  TDictionary(CfDictionary* dictionary, int mode);
  TDictionary(const void* const* keys, const void* const* values, size_t count,
              const CfDictionaryKeyCallBacks* keyCallbacks, const CfDictionaryValueCallBacks* valueCallbacks);
  ~TDictionary() override = default;

  // Borrowed pointer, null when nothing is held; the cast is unchecked, so ref_ must only ever be
  // given a CfDictionary.
  CfDictionary* Get() const noexcept { return As<CfDictionary>(); }
};
