#pragma once
// Reading and writing the entries of envelope undo states. Readers throw
// 'iErr' for a missing entry or one of the wrong type and 'asrt' for a
// number that is not finite, so a damaged state is refused before anything
// is stored.

#include <cmath>
#include <cstdint>

#include "core/CXException.h"
#include "core/XError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

namespace envstate {

inline void setError(Ref<XError>* error, OSStatus code) {
  if (error) *error = XError::make(code, "Unknown Error");
}

inline CfDictionary& dictionary(const CfDictionary& d, const char* key) {
  auto* e = dynamic_cast<CfDictionary*>(d.objectForKey(key));
  ThrowIf(!e, kCXErrIErr);
  return *e;
}

inline CfArray* arrayOrNull(const CfDictionary& d, const char* key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return nullptr;
  auto* a = dynamic_cast<CfArray*>(o);
  ThrowIf(!a, kCXErrIErr);
  return a;
}

inline const CfNumber& number(const CfObject* o) {
  auto* n = dynamic_cast<const CfNumber*>(o);
  ThrowIf(!n, kCXErrIErr);
  return *n;
}

inline double finiteDouble(const CfObject* o) {
  const double v = number(o).doubleValue();
  ThrowIf(!std::isfinite(v), kCXErrAsrt);
  return v;
}

inline double readDouble(const CfDictionary& d, const char* key) { return finiteDouble(d.objectForKey(key)); }

inline int64_t readInt(const CfDictionary& d, const char* key) {
  const CfNumber& n = number(d.objectForKey(key));
  ThrowIf(n.isFloat(), kCXErrIErr);
  return n.int64Value();
}

inline bool readBool(const CfDictionary& d, const char* key) {
  CfObject* o = d.objectForKey(key);
  if (auto* b = dynamic_cast<CfBoolean*>(o)) return b->value();
  return number(o).int64Value() != 0;
}

inline void putDouble(CfDictionary& d, const char* key, double v, CfNumberType t = CfNumberType::Float64) {
  d.setObject(key, CfNumber::fromDouble(v, t));
}
inline void putInt(CfDictionary& d, const char* key, int64_t v) { d.setObject(key, CfNumber::fromInt64(v)); }
inline void putBool(CfDictionary& d, const char* key, bool v) { d.setObject(key, CfBoolean::from(v)); }

}  // namespace envstate
