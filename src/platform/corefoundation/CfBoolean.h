#pragma once
// The two shared truth values.

#include "platform/corefoundation/CfRef.h"

class CfBoolean : public CfObject {
public:
  static Ref<CfBoolean> from(bool v);
  bool value() const noexcept { return value_; }
  Ref<CfBoolean> copy() const { return from(value_); }

  CfTypeKind kind() const noexcept override { return CfTypeKind::Boolean; }
  std::string description() const override { return value_ ? "true" : "false"; }
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override { return value_ ? 1 : 0; }

private:
  explicit CfBoolean(bool v) noexcept : value_(v) {}
  bool value_;
};
