/*
 * Builds mutable texts from the same kinds of input as TString, reusing its decoding helpers with
 * the mutable flag set. Input that cannot be used leaves the wrapper null. Unlike the base class,
 * copying a wrapper duplicates the text instead of sharing it.
 */
#include "core/TMutableString.h"

#include "platform/corefoundation/CfData.h"

TMutableString::TMutableString(size_t maxLength) : maxLength_(maxLength) {
  Adopt(makeRef<CfString>(std::u16string(), true));
}

TMutableString::TMutableString(const uint8_t* pascal, size_t maxLength, CfStringEncoding enc) : maxLength_(maxLength) {
  Adopt(DecodePascal(pascal, enc, true));
}

TMutableString::TMutableString(const char* cstring, size_t maxLength, CfStringEncoding enc) : maxLength_(maxLength) {
  Adopt(DecodeC(cstring, enc, true));
}

TMutableString::TMutableString(const char16_t* chars, size_t count, size_t maxLength) : maxLength_(maxLength) {
  // A null pointer with count 0 gives an empty text; with any other count the wrapper stays null.
  if (chars || !count) Adopt(CfString::fromUTF16(std::u16string_view(chars, chars ? count : 0), true));
}

TMutableString::TMutableString(const void* bytes, size_t count, CfStringEncoding enc, bool isExternalRepresentation,
                               size_t maxLength)
    : maxLength_(maxLength) {
  Adopt(Decode(bytes, count, enc, isExternalRepresentation, true));
}

TMutableString::TMutableString(const CfData* data, size_t maxLength, CfStringEncoding enc) : maxLength_(maxLength) {
  if (data) Adopt(Decode(data->bytes().data(), data->length(), enc, true, true));
}

TMutableString::TMutableString(CfString* text, size_t maxLength, int mode) : maxLength_(maxLength) {
  Hold(text, mode, true);
}

TMutableString::TMutableString(const CfDictionary*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Ref<CfString> s = makeRef<CfString>(std::u16string(), true);
  // Formats first, then appends to an empty mutable text, so the result can be edited further;
  // maxLength_ keeps its default of 0.
  s->appendUTF8(CfString::formatV(format, args));
  va_end(args);
  Adopt(std::move(s));
}

TMutableString::TMutableString(const CfString* text, size_t location, size_t length, size_t maxLength)
    : maxLength_(maxLength) {
  if (!text) return;
  // The substring is copied once more because the wrapper must hold a mutable text.
  Ref<CfString> s = text->substring(location, length)->mutableCopy();
  Adopt(std::move(s));
}

// A copy of a mutable text is a text of its own.
TMutableString::TMutableString(const TMutableString& other) : TString(), maxLength_(other.maxLength_) {
  // Sharing the object, as TCFType does, would let an edit through one wrapper show in the other.
  // A null source gives a null wrapper.
  Hold(other.Get(), kCopy, true);
}

TMutableString& TMutableString::operator=(const TMutableString& other) {
  // Without this test, self-assignment would replace the held object by a copy, and pointers
  // obtained from Get() could dangle.
  if (this != &other) {
    maxLength_ = other.maxLength_;
    Hold(other.Get(), kCopy, true);
  }
  return *this;
}
