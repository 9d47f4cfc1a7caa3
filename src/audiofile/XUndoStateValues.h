#pragma once
// Checked reading of the values in an undo or project state and the error
// objects the undo operations hand back. A key that is absent reads as zero,
// empty or NO; a value of the wrong kind or out of range throws 'iErr', so a
// caller that reads everything before storing anything changes nothing on
// damaged data.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/CXException.h"
#include "core/XError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

namespace xundostate {

inline int64_t integer(const CfDictionary& d, std::string_view key, int64_t lo = std::numeric_limits<int64_t>::min(),
                       int64_t hi = std::numeric_limits<int64_t>::max()) {
  CfObject* o = d.objectForKey(key);
  if (!o) return 0;
  int64_t v = 0;
  if (auto* n = dynamic_cast<CfNumber*>(o)) {
    if (n->isFloat()) {
      double x = n->doubleValue();
      ThrowIf(!std::isfinite(x) || x != std::trunc(x), kCXErrIErr);
    }
    v = n->int64Value();
  } else if (auto* b = dynamic_cast<CfBoolean*>(o)) {
    v = b->value() ? 1 : 0;
  } else {
    ThrowCX(kCXErrIErr);
  }
  ThrowIf(v < lo || v > hi, kCXErrIErr);
  return v;
}

// Unsigned 64-bit values travel as the bit pattern of a signed number.
inline uint64_t uinteger64(const CfDictionary& d, std::string_view key) {
  return static_cast<uint64_t>(integer(d, key));
}

inline bool boolean(const CfDictionary& d, std::string_view key) { return integer(d, key, 0, 1) != 0; }

inline double real(const CfDictionary& d, std::string_view key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return 0;
  auto* n = dynamic_cast<CfNumber*>(o);
  ThrowIf(!n, kCXErrIErr);
  double v = n->doubleValue();
  ThrowIf(!std::isfinite(v), kCXErrIErr);
  return v;
}

// Null when absent.
inline Ref<CfString> text(const CfDictionary& d, std::string_view key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return {};
  auto* s = dynamic_cast<CfString*>(o);
  ThrowIf(!s, kCXErrIErr);
  return CfString::fromUTF16(s->utf16());
}

// Null when absent; anything but a dictionary is damaged.
inline CfDictionary* entry(const CfDictionary& d, std::string_view key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return nullptr;
  auto* e = dynamic_cast<CfDictionary*>(o);
  ThrowIf(!e, kCXErrIErr);
  return e;
}

inline void fail(Ref<XError>* error, OSStatus code, std::string_view description) {
  if (error) *error = XError::make(code, description);
}

inline constexpr const char kUnknownError[] = "Unknown Error";

}  // namespace xundostate
