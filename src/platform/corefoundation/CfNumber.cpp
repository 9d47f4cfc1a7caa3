#include "platform/corefoundation/CfNumber.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace {
int64_t narrow(int64_t v, CfNumberType t) {
  switch (t) {
    case CfNumberType::SInt8: return static_cast<int8_t>(v);
    case CfNumberType::SInt16: return static_cast<int16_t>(v);
    case CfNumberType::SInt32: return static_cast<int32_t>(v);
    default: return v;
  }
}
int64_t truncSaturate(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}
bool isFloatType(CfNumberType t) { return t == CfNumberType::Float32 || t == CfNumberType::Float64; }
}  // namespace

Ref<CfNumber> CfNumber::fromInt64(int64_t v, CfNumberType t) {
  if (isFloatType(t)) return fromDouble(static_cast<double>(v), t);
  int64_t n = narrow(v, t);
  return Ref<CfNumber>::adopt(new CfNumber(t, n, static_cast<double>(n)));
}

Ref<CfNumber> CfNumber::fromDouble(double v, CfNumberType t) {
  if (!isFloatType(t)) return fromInt64(truncSaturate(v), t);
  if (t == CfNumberType::Float32) v = static_cast<double>(static_cast<float>(v));
  return Ref<CfNumber>::adopt(new CfNumber(t, truncSaturate(v), v));
}

int64_t CfNumber::int64Value() const noexcept { return i_; }
double CfNumber::doubleValue() const noexcept { return d_; }

int CfNumber::compare(const CfNumber& o) const noexcept {
  if (!isFloat() && !o.isFloat()) return i_ < o.i_ ? -1 : (i_ > o.i_ ? 1 : 0);
  // Integers compared with floats: exact when the float is integral.
  if (isFloat() != o.isFloat()) {
    const CfNumber& f = isFloat() ? *this : o;
    const CfNumber& n = isFloat() ? o : *this;
    int r;
    if (std::isnan(f.d_))
      r = 1;  // NaN sorts above every number
    else if (f.d_ < static_cast<double>(n.i_))
      r = -1;
    else if (f.d_ > static_cast<double>(n.i_))
      r = 1;
    else if (std::trunc(f.d_) == f.d_ && f.i_ != n.i_)
      r = f.i_ < n.i_ ? -1 : 1;
    else
      r = 0;
    return isFloat() ? r : -r;
  }
  if (std::isnan(d_) || std::isnan(o.d_)) {
    if (std::isnan(d_) && std::isnan(o.d_)) return 0;
    return std::isnan(d_) ? 1 : -1;
  }
  return d_ < o.d_ ? -1 : (d_ > o.d_ ? 1 : 0);
}

bool CfNumber::isEqual(const CfObject* other) const noexcept {
  auto* n = dynamic_cast<const CfNumber*>(other);
  return n && compare(*n) == 0;
}

size_t CfNumber::hash() const noexcept {
  // Equal values hash alike whatever their type.
  if (!isFloat() || (std::trunc(d_) == d_ && std::fabs(d_) < 9.2e18)) return std::hash<int64_t>()(i_);
  return std::hash<double>()(d_);
}

std::string CfNumber::description() const {
  char buf[64];
  if (isFloat())
    std::snprintf(buf, sizeof buf, "%.17g", d_);
  else
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(i_));
  return buf;
}
