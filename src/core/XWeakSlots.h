#pragma once
// Identity tests on lists of weak slots, as the two sides of the message bus
// keep them.

#include <cstdint>
#include <vector>

#include "platform/corefoundation/CfRef.h"

// True when the slot holds exactly this object. A live object matches only a
// live slot, so a stale slot never matches a newer object at the same
// address; an object under destruction (count 0) matches its expired slot,
// so it can still be taken out of the lists in its destructor.
template <class T>
bool XSlotHolds(const WeakRef<T>& slot, const CfObject* obj) noexcept {
  if (!obj || !slot.is(obj)) return false;
  return obj->retainCount() > 0 ? !slot.expired() : slot.expired();
}

template <class T>
int64_t XSlotIndex(const std::vector<WeakRef<T>>& list, const CfObject* obj) noexcept {
  if (!obj) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (XSlotHolds(list[i], obj)) return static_cast<int64_t>(i);
  }
  return -1;
}
