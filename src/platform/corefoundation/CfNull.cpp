#include "platform/corefoundation/CfNull.h"

Ref<CfNull> CfNull::null() {
  static CfNull* const kNull = new CfNull();  // never destroyed
  return Ref<CfNull>::retain(kNull);
}

bool CfNull::isEqual(const CfObject* other) const noexcept { return dynamic_cast<const CfNull*>(other) != nullptr; }
