/*
 * Decodes the various text inputs into one held object and answers queries on it. The static
 * helpers do the decoding for this class and its mutable subclass, and a null result from them
 * simply leaves the wrapper null. Queries test for a null text first and return a neutral value,
 * so they can be called on an empty wrapper.
 */
#include "core/TString.h"

#include <algorithm>
#include <cstring>

#include "platform/corefoundation/CfData.h"

Ref<CfString> TString::Decode(const void* bytes, size_t count, CfStringEncoding enc, bool external, bool isMutable) {
  // Null bytes with a nonzero count give null; null with count 0 is still passed on to be decoded.
  if (!bytes && count) return {};
  return external ? CfString::fromExternalRepresentation(bytes, count, enc, isMutable)
                  : CfString::fromBytes(bytes, count, enc, isMutable);
}

Ref<CfString> TString::DecodePascal(const uint8_t* pascal, CfStringEncoding enc, bool isMutable) {
  if (!pascal) return {};
  // The first byte is the length, so at most 255 bytes are read and no terminator is needed.
  return CfString::fromBytes(pascal + 1, pascal[0], enc, isMutable);
}

Ref<CfString> TString::DecodeC(const char* cstring, CfStringEncoding enc, bool isMutable) {
  if (!cstring) return {};
  return CfString::fromBytes(cstring, std::strlen(cstring), enc, isMutable);
}

TString::TString(const uint8_t* pascal, CfStringEncoding enc) { Adopt(DecodePascal(pascal, enc, false)); }

TString::TString(const char* cstring, CfStringEncoding enc) { Adopt(DecodeC(cstring, enc, false)); }

TString::TString(const char16_t* chars, size_t count) {
  // Null with count 0 makes an empty text; null with a nonzero count leaves the wrapper null.
  if (chars || !count) Adopt(CfString::fromUTF16(std::u16string_view(chars, chars ? count : 0)));
}

TString::TString(const void* bytes, size_t count, CfStringEncoding enc, bool isExternalRepresentation) {
  Adopt(Decode(bytes, count, enc, isExternalRepresentation, false));
}

TString::TString(const CfData* data, CfStringEncoding enc) {
  // The data is decoded as an external representation, with enc passed along.
  if (data) Adopt(Decode(data->bytes().data(), data->length(), enc, true, false));
}

TString::TString(CfString* text, int mode) { Hold(text, mode); }

TString::TString(const CfDictionary*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Adopt(CfString::fromFormatV(format, args));
  va_end(args);
}

TString::TString(const CfString* text, size_t location, size_t length) {
  if (text) Adopt(text->substring(location, length));
}

CfComparisonResult TString::Compare(const CfString* other, uint32_t options) const {
  // LessThan also stands for a missing text on either side, even on both, so test for null first
  // where the order matters.
  if (!Get() || !other) return CfComparisonResult::LessThan;
  return Get()->compare(*other, options);
}

CfRange TString::Find(const CfString* other, uint32_t options) const {
  if (!Get() || !other) return {};
  return Get()->find(*other, options);
}

char16_t TString::GetCharacterAtIndex(size_t index) const {
  // Indexes UTF-16 units, so a character outside the basic plane takes two. A 0 can mean out of
  // range or a real U+0000.
  return Get() && index < Get()->length() ? Get()->utf16()[index] : char16_t(0);
}

void TString::GetCharacters(size_t location, size_t length, char16_t* buffer) const {
  if (!Get() || !buffer) return;
  const std::u16string& t = Get()->utf16();
  // This test must precede the subtraction below, which would otherwise wrap around.
  if (location >= t.size()) return;
  // For a text of 5 units, location 3 and length 10 give n = 2. The caller is not told n, and no
  // terminator is written.
  size_t n = std::min(length, t.size() - location);
  std::copy_n(t.data() + location, n, buffer);
}

double TString::GetDoubleValue() const { return Get() ? Get()->doubleValue() : 0.0; }
int32_t TString::GetIntValue() const { return Get() ? Get()->intValue() : 0; }
size_t TString::GetLength() const { return Get() ? Get()->length() : 0; }

bool TString::GetPascalString(uint8_t* buffer, size_t size, CfStringEncoding enc) const {
  if (!buffer || size == 0) return false;
  // Set first so that each later failure leaves an empty string behind.
  buffer[0] = 0;
  std::string bytes;
  if (!Get() || !Get()->toBytes(enc, bytes)) return false;
  // Counts encoded bytes, not characters: the length must fit in one byte, and 5 bytes of text
  // need a size of 6.
  if (bytes.size() > 255 || bytes.size() + 1 > size) return false;
  buffer[0] = static_cast<uint8_t>(bytes.size());
  std::memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

bool TString::GetCString(char* buffer, size_t size, CfStringEncoding enc) const {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  std::string bytes;
  if (!Get() || !Get()->toBytes(enc, bytes)) return false;
  // One byte is kept for the terminator: 5 bytes of text need a size of 6. Text that is too long
  // is refused, not cut.
  if (bytes.size() + 1 > size) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = 0;
  return true;
}

bool TString::HasPrefix(const CfString* prefix) const { return Get() && prefix && Get()->hasPrefix(*prefix); }

bool TString::HasSuffix(const CfString* suffix) const { return Get() && suffix && Get()->hasSuffix(*suffix); }

// Gives null when no text is held; otherwise the caller must release the result.
CfString* TString::CreateCopy() const { return Get() ? Get()->copy().detach() : nullptr; }
