/*
 * Creates an empty mutable set or holds an existing one by mode.
 */
#include "core/TMutableSet.h"

TMutableSet::TMutableSet(uint32_t, const CfSetCallBacks* callbacks) { Adopt(CfSet::make(true, callbacks)); }

TMutableSet::TMutableSet(CfSet* set, uint32_t, int mode) { Hold(set, mode, true); }
