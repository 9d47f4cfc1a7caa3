#pragma once
// Owning wrapper of an immutable byte buffer.

#include "core/TCFType.h"
#include "platform/corefoundation/CfData.h"

class TData : public TCFType {
public:
  TData() noexcept = default;
  TData(CfData* data, int mode);
  // A new zero-length data object, created mutable.
  explicit TData(TNewObject);
  ~TData() override = default;

  CfData* Get() const noexcept { return As<CfData>(); }
};
