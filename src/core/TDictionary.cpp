/*
 * Wraps an existing dictionary by mode, or builds one from parallel key and value arrays.
 */
#include "core/TDictionary.h"

TDictionary::TDictionary(CfDictionary* dictionary, int mode) { Hold(dictionary, mode); }

TDictionary::TDictionary(const void* const* keys, const void* const* values, size_t count,
                         const CfDictionaryKeyCallBacks* keyCallbacks,
                         const CfDictionaryValueCallBacks* valueCallbacks) {
  Ref<CfDictionary> d = CfDictionary::make(false, keyCallbacks, valueCallbacks);
  // With either array null the loop is skipped and an empty dictionary is held, not a null one.
  for (size_t i = 0; keys && values && i < count; ++i) d->set(keys[i], values[i]);
  Adopt(std::move(d));
}
