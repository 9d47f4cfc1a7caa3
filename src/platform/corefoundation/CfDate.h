#pragma once
// A point in time: seconds since 1 January 2001 00:00:00 UTC.

#include "platform/corefoundation/CfRef.h"

inline constexpr double kCfAbsoluteTimeIntervalSince1970 = 978307200.0;

class CfDate : public CfObject {
public:
  static Ref<CfDate> fromAbsoluteTime(double secondsSince2001);
  static Ref<CfDate> now();
  double absoluteTime() const noexcept { return t_; }
  Ref<CfDate> copy() const { return Ref<CfDate>::retain(const_cast<CfDate*>(this)); }

  CfTypeKind kind() const noexcept override { return CfTypeKind::Date; }
  // ISO 8601 in UTC, e.g. 2001-01-01T00:00:00Z.
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

private:
  explicit CfDate(double t) noexcept : t_(t) {}
  double t_;
};
