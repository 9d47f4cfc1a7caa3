#pragma once
// Immutable number with its stored type; equality is by value across types.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

enum class CfNumberType : int { SInt8 = 1, SInt16 = 2, SInt32 = 3, SInt64 = 4, Float32 = 12, Float64 = 13 };

class CfNumber : public CfObject {
public:
  // The value is narrowed to the type (an SInt8 of 300 holds 44, a
  // Float32 holds the nearest float).
  static Ref<CfNumber> fromInt64(int64_t v, CfNumberType t = CfNumberType::SInt64);
  static Ref<CfNumber> fromDouble(double v, CfNumberType t = CfNumberType::Float64);

  CfNumberType numberType() const noexcept { return type_; }
  bool isFloat() const noexcept { return type_ == CfNumberType::Float32 || type_ == CfNumberType::Float64; }
  // A float value is truncated toward zero (saturating; NaN gives 0).
  int64_t int64Value() const noexcept;
  double doubleValue() const noexcept;

  // Numbers are immutable: a copy is the object itself.
  Ref<CfNumber> copy() const { return Ref<CfNumber>::retain(const_cast<CfNumber*>(this)); }
  // -1, 0 or 1 by value.
  int compare(const CfNumber& other) const noexcept;

  CfTypeKind kind() const noexcept override { return CfTypeKind::Number; }
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

private:
  CfNumber(CfNumberType t, int64_t i, double d) noexcept : type_(t), i_(i), d_(d) {}
  CfNumberType type_;
  int64_t i_;
  double d_;
};
