/*
 * Wraps an existing set or builds one from an array of values.
 */
#include "core/TSet.h"

TSet::TSet(CfSet* set, int mode) { Hold(set, mode); }

TSet::TSet(const void* const* values, size_t count, const CfSetCallBacks* callbacks) {
  Adopt(CfSet::make(values, count, false, callbacks));
}
