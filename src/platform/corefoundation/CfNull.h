#pragma once
// The shared null value, for collections that cannot hold a null pointer.

#include "platform/corefoundation/CfRef.h"

class CfNull : public CfObject {
public:
  static Ref<CfNull> null();
  CfTypeKind kind() const noexcept override { return CfTypeKind::Null; }
  std::string description() const override { return "<null>"; }
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override { return 0x6e756c6c; }

private:
  CfNull() noexcept = default;
};
