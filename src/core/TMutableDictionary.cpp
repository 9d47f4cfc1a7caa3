/*
 * Creates an empty mutable dictionary or holds an existing one by mode; the capacity is ignored.
 */
#include "core/TMutableDictionary.h"

TMutableDictionary::TMutableDictionary(uint32_t, const CfDictionaryKeyCallBacks* keyCallbacks,
                                       const CfDictionaryValueCallBacks* valueCallbacks) {
  Adopt(CfDictionary::make(true, keyCallbacks, valueCallbacks));
}

// The mutable flag matters only in copy mode; adopt and retain hold the given object as it is.
TMutableDictionary::TMutableDictionary(CfDictionary* dictionary, uint32_t, int mode) { Hold(dictionary, mode, true); }
