#pragma once
// Reference-counted object of the numeric and real-time classes: a new
// object holds one reference.

#include "core/TType.h"

class CXReferenceable : public TType {
public:
  CXReferenceable() { count_.store(1, std::memory_order_relaxed); }
  ~CXReferenceable() override;

  void Retain() override { Reference(); }
  void Release() override { Dereference(); }

  virtual bool Reference();
  // Destroys the object when the last reference goes.
  virtual bool Dereference();
  virtual bool IsShared() const { return GetRetainCount() >= 2; }
  virtual uint64_t GetReferenceCount() const { return GetRetainCount(); }
  virtual void OnReferenced() {}
  virtual void OnDereferenced() {}
  virtual bool CanReference() const { return true; }
  virtual bool CanDereference() const { return true; }
};

// Null-safe helpers.
inline void CXReference(CXReferenceable* p) {
  if (p) p->Reference();
}
inline void CXRelease(CXReferenceable* p) {
  if (p) p->Release();
}
