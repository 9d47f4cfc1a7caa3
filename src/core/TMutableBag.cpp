/*
 * Makes an empty bag through TBag, or holds an existing one by mode.
 */
#include "core/TMutableBag.h"

TMutableBag::TMutableBag(uint32_t, const CfBagCallBacks* callbacks) : TBag(callbacks) {}

TMutableBag::TMutableBag(CfBag* bag, uint32_t, int mode) { Hold(bag, mode, true); }
