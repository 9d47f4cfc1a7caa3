#include "platform/corefoundation/CfBoolean.h"

Ref<CfBoolean> CfBoolean::from(bool v) {
  // Never destroyed: the reference made here is never released.
  static CfBoolean* const kTrue = new CfBoolean(true);
  static CfBoolean* const kFalse = new CfBoolean(false);
  return Ref<CfBoolean>::retain(v ? kTrue : kFalse);
}

bool CfBoolean::isEqual(const CfObject* other) const noexcept {
  auto* b = dynamic_cast<const CfBoolean*>(other);
  return b && b->value_ == value_;
}
