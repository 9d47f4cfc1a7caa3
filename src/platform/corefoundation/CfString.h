#pragma once
// Immutable and mutable texts held as UTF-16 code units.

#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class CfString : public CfObject {
public:
  CfString() = default;
  explicit CfString(std::u16string text, bool isMutable = false)
      : text_(std::move(text)), mutable_(isMutable) {}

  static Ref<CfString> fromUTF8(std::string_view utf8, bool isMutable = false);

  CfTypeKind kind() const noexcept override { return CfTypeKind::String; }
  std::string description() const override { return toUTF8(); }
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

  const std::u16string& utf16() const noexcept { return text_; }
  std::u16string& mutableUtf16() noexcept { return text_; }
  std::string toUTF8() const;
  size_t length() const noexcept { return text_.size(); }
  bool isMutable() const noexcept { return mutable_; }

  static std::u16string utf8ToUtf16(std::string_view utf8);
  static std::string utf16ToUtf8(std::u16string_view utf16);

private:
  std::u16string text_;
  bool mutable_ = false;
};

using CfStringRef = Ref<CfString>;
