#pragma once
// Owning wrapper of a number. Numbers are immutable: copy mode retains.

#include <cstdint>

#include "core/TCFType.h"
#include "platform/corefoundation/CfNumber.h"

class TNumber : public TCFType {
public:
  TNumber() noexcept = default;
  TNumber(CfNumber* number, int mode);
  explicit TNumber(int8_t v);
  explicit TNumber(int16_t v);
  explicit TNumber(int32_t v);
  explicit TNumber(int64_t v);
  explicit TNumber(float v);
  explicit TNumber(double v);
  ~TNumber() override = default;

  CfNumber* Get() const noexcept { return As<CfNumber>(); }
};
