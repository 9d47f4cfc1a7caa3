/*
 * Fills the wrapper through Hold() for an existing buffer or Adopt() for a new one.
 */
#include "core/TData.h"

TData::TData(CfData* data, int mode) { Hold(data, mode); }

TData::TData(TNewObject) { Adopt(CfData::make(nullptr, 0, true)); }
