/*
 * Raises and lowers the atomic reference count, subject to overridable checks, and deletes the
 * object when Dereference finds one reference left.
 */
#include "core/CXReferenceable.h"

#include "core/DebugSinks.h"

CXReferenceable::~CXReferenceable() {
  if (GetRetainCount() >= 2) DebugMessage("Error: Objects left in ~CXReferenceable()");
}

bool CXReferenceable::Reference() {
  if (!CanReference()) return false;
  count_.fetch_add(1, std::memory_order_acq_rel);
  OnReferenced();
  return true;
}

bool CXReferenceable::Dereference() {
  if (!CanDereference()) return false;
  const uint64_t before = count_.load(std::memory_order_acquire);
  // The last reference is not subtracted, so OnDereferenced still sees a count of 1.
  if (before >= 2) count_.fetch_sub(1, std::memory_order_acq_rel);
  OnDereferenced();
  if (before == 1) delete this;
  return true;
}
