#pragma once
// Owning wrapper of an immutable text.

#include <cstdint>

#include "core/TCFType.h"
#include "platform/corefoundation/CfString.h"

class CfData;
class CfDictionary;

class TString : public TCFType {
public:
  TString() noexcept = default;
  // Length-prefixed bytes.
  TString(const uint8_t* pascal, CfStringEncoding enc);
  TString(const char* cstring, CfStringEncoding enc);
  TString(const char16_t* chars, size_t count);
  TString(const void* bytes, size_t count, CfStringEncoding enc, bool isExternalRepresentation);
  TString(const CfData* externalRepresentation, CfStringEncoding enc);
  TString(CfString* text, int mode);
  // printf-style UTF-8 format (%@ for an object); the options are unused.
  TString(const CfDictionary* formatOptions, const char* format, ...);
  TString(const CfString* text, size_t location, size_t length);
  ~TString() override = default;

  CfString* Get() const noexcept { return As<CfString>(); }

  CfComparisonResult Compare(const CfString* other, uint32_t options) const;
  CfRange Find(const CfString* other, uint32_t options) const;
  char16_t GetCharacterAtIndex(size_t index) const;
  // Copies the characters of the range (clamped to the text).
  void GetCharacters(size_t location, size_t length, char16_t* buffer) const;
  double GetDoubleValue() const;
  int32_t GetIntValue() const;
  size_t GetLength() const;
  // False when the text does not fit (a length byte plus at most 255
  // characters, within size) or cannot be encoded; the buffer is then empty.
  bool GetPascalString(uint8_t* buffer, size_t size, CfStringEncoding enc) const;
  // False when the text and its terminator do not fit or it cannot be
  // encoded; the buffer is then empty.
  bool GetCString(char* buffer, size_t size, CfStringEncoding enc) const;
  bool HasPrefix(const CfString* prefix) const;
  bool HasSuffix(const CfString* suffix) const;
  // A new immutable copy owned by the caller.
  CfString* CreateCopy() const;

protected:
  static Ref<CfString> Decode(const void* bytes, size_t count, CfStringEncoding enc, bool external, bool isMutable);
  static Ref<CfString> DecodePascal(const uint8_t* pascal, CfStringEncoding enc, bool isMutable);
  static Ref<CfString> DecodeC(const char* cstring, CfStringEncoding enc, bool isMutable);
};
