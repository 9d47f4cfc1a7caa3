/*
 * Forwards each operation to the held CfBag behind a null test, so a wrapper without a bag acts
 * like an empty one: lookups answer false, null or 0, and changes do nothing.
 */
#include "core/TBag.h"

TBag::TBag(CfBag* bag, int mode) { Hold(bag, mode); }

TBag::TBag(const CfBagCallBacks* callbacks) { Adopt(CfBag::make(true, callbacks)); }

bool TBag::ContainsValue(const void* value) const { return Get() && Get()->contains(value); }
const void* TBag::GetValue(const void* value) const { return Get() ? Get()->get(value) : nullptr; }
// A count of 0 does not tell an empty bag from a missing one; Get does.
size_t TBag::GetCount() const { return Get() ? Get()->count() : 0; }
size_t TBag::GetCountOfValue(const void* value) const { return Get() ? Get()->countOfValue(value) : 0; }
void TBag::AddValue(const void* value) {
  if (Get()) Get()->add(value);
}
void TBag::RemoveValue(const void* value) {
  if (Get()) Get()->remove(value);
}
void TBag::RemoveAllValues() {
  if (Get()) Get()->removeAll();
}
void TBag::ReplaceValue(const void* value) {
  if (Get()) Get()->replace(value);
}
void TBag::SetValue(const void* value) {
  if (Get()) Get()->setValue(value);
}
