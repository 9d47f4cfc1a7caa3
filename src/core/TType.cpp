#include "core/TType.h"

#include <cstdio>

#include "platform/corefoundation/CfString.h"

CfString* TType::CopyDescription() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "TType, retain count %lu",
                static_cast<unsigned long>(GetRetainCount()));
  return CfString::fromUTF8(buf).detach();
}

void TType::Release() {
  if (count_.load(std::memory_order_acquire) == 1) {
    delete this;
    return;
  }
  count_.fetch_sub(1, std::memory_order_acq_rel);
}
