#pragma once
// Immutable and mutable texts held as UTF-16 code units.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

enum class CfStringEncoding : uint32_t {
  MacRoman = 0,
  ISOLatin1 = 0x0201,
  ISOLatin2 = 0x0202,
  ASCII = 0x0600,
  UTF8 = 0x08000100,
  UTF16 = 0x0100,
  // 7-bit ASCII where every other character is written as \uXXXX (a UTF-16
  // unit in hexadecimal) and a backslash as two backslashes.
  NonLossyASCII = 0x0BFF,
};

// Options of compare and find; they combine.
enum CfCompareFlags : uint32_t {
  kCfCompareCaseInsensitive = 1,
  kCfCompareBackwards = 4,
  kCfCompareAnchored = 8,
  kCfCompareNonliteral = 16,  // accepted; texts are compared as stored
  kCfCompareLocalized = 32,   // accepted; no locale rules
  kCfCompareNumerically = 64,
};

enum class CfComparisonResult : int { LessThan = -1, EqualTo = 0, GreaterThan = 1 };

inline constexpr ptrdiff_t kCfNotFound = -1;

struct CfRange {
  ptrdiff_t location = kCfNotFound;
  ptrdiff_t length = 0;
  bool found() const noexcept { return location != kCfNotFound; }
  bool operator==(const CfRange&) const = default;
};

class CfString : public CfObject {
public:
  CfString() = default;
  explicit CfString(std::u16string text, bool isMutable = false) : text_(std::move(text)), mutable_(isMutable) {}

  static Ref<CfString> fromUTF8(std::string_view utf8, bool isMutable = false);
  static Ref<CfString> fromUTF16(std::u16string_view utf16, bool isMutable = false);
  // Null when the bytes are not valid in that encoding. A UTF-16 byte order
  // mark is honoured and dropped; without one the bytes are in host order.
  static Ref<CfString> fromBytes(const void* bytes, size_t length, CfStringEncoding enc, bool isMutable = false);
  // As fromBytes, and a leading UTF-8 byte order mark is dropped too.
  static Ref<CfString> fromExternalRepresentation(const void* bytes, size_t length, CfStringEncoding enc,
                                                  bool isMutable = false);
  // printf-style; %@ takes a const CfObject* and writes its description
  // ("(null)" for null); %s takes UTF-8.
  static Ref<CfString> fromFormat(const char* format, ...);
  static Ref<CfString> fromFormatV(const char* format, va_list args);
  static std::string formatV(const char* format, va_list args);

  CfTypeKind kind() const noexcept override { return CfTypeKind::String; }
  std::string description() const override { return toUTF8(); }
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

  const std::u16string& utf16() const noexcept { return text_; }
  std::u16string& mutableUtf16() noexcept { return text_; }
  std::string toUTF8() const;
  size_t length() const noexcept { return text_.size(); }
  bool isMutable() const noexcept { return mutable_; }

  // False when a character cannot be represented and lossByte is 0; with a
  // loss byte, each such character becomes that byte. UTF-16 is host order.
  bool toBytes(CfStringEncoding enc, std::string& out, uint8_t lossByte = 0) const;

  Ref<CfString> copy() const;
  Ref<CfString> mutableCopy() const;
  // Clamped to the text.
  Ref<CfString> substring(size_t location, size_t length) const;

  CfComparisonResult compare(const CfString& other, uint32_t flags = 0) const;
  // Searches within [location, location + length) of this text.
  CfRange find(const CfString& what, uint32_t flags = 0) const;
  CfRange find(const CfString& what, CfRange within, uint32_t flags) const;
  bool hasPrefix(const CfString& prefix) const;
  bool hasSuffix(const CfString& suffix) const;

  // Leading blanks, an optional sign and digits; 0 when there are none.
  // Values beyond the 32-bit range saturate.
  int32_t intValue() const;
  // A decimal number at the start (after blanks); 0.0 when there is none.
  double doubleValue() const;

  // Editing; the stand-in does not police the mutable flag.
  void append(std::u16string_view s) { text_.append(s); }
  void appendUTF8(std::string_view s) { text_.append(utf8ToUtf16(s)); }
  void setText(std::u16string s) { text_ = std::move(s); }
  // Replaces every match inside the range; answers the number replaced.
  size_t findAndReplace(const CfString& what, const CfString& with, CfRange within, uint32_t flags);

  static std::u16string utf8ToUtf16(std::string_view utf8);
  static std::string utf16ToUtf8(std::u16string_view utf16);
  // Strict: false for malformed input (overlong, surrogates, truncated).
  static bool validUTF8(std::string_view utf8);
  static char16_t foldCase(char16_t c) noexcept;

private:
  std::u16string text_;
  bool mutable_ = false;
};

using CfStringRef = Ref<CfString>;
