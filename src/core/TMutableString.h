#pragma once
// Owning wrapper of a mutable text. The maximum length is kept as a hint
// only: nothing is ever cut off.

#include "core/TString.h"

class TMutableString : public TString {
public:
  explicit TMutableString(size_t maxLength = 0);
  TMutableString(const uint8_t* pascal, size_t maxLength, CfStringEncoding enc);
  TMutableString(const char* cstring, size_t maxLength, CfStringEncoding enc);
  TMutableString(const char16_t* chars, size_t count, size_t maxLength);
  TMutableString(const void* bytes, size_t count, CfStringEncoding enc, bool isExternalRepresentation,
                 size_t maxLength);
  TMutableString(const CfData* externalRepresentation, size_t maxLength, CfStringEncoding enc);
  // Copy mode makes a mutable copy.
  TMutableString(CfString* text, size_t maxLength, int mode);
  TMutableString(const CfDictionary* formatOptions, const char* format, ...);
  TMutableString(const CfString* text, size_t location, size_t length, size_t maxLength);
  TMutableString(const TMutableString& other);
  TMutableString& operator=(const TMutableString& other);
  TMutableString(TMutableString&&) noexcept = default;
  TMutableString& operator=(TMutableString&&) noexcept = default;
  ~TMutableString() override = default;

  size_t GetMaxLength() const noexcept { return maxLength_; }

private:
  size_t maxLength_ = 0;
};
