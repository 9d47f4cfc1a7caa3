#include "core/TType.h"

#include <cstdio>

#include "platform/corefoundation/CfString.h"

CfString* TType::CopyDescription() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "TType, retain count %lu", static_cast<unsigned long>(GetRetainCount()));
  return CfString::fromUTF8(buf).detach();
}

void TType::Release() {
  const uint64_t n = count_.load(std::memory_order_acquire);
  if (n == 1) {
    delete this;
    return;
  }
  // A count of 0 (never retained) must not wrap to a huge value.
  if (n > 0) count_.fetch_sub(1, std::memory_order_acq_rel);
}
