/*
 * Copies, joins and converts length-prefixed strings, keeping lengths within the 255 bytes their
 * buffers hold. The plain byte functions trust their pointers and report nothing. Those that
 * answer a status throw CXException internally, then log it through ReportError and return its
 * code; they write the destination last, so a failure leaves it unchanged.
 */
#include "core/PascalStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ReportError.h"
#include "platform/corefoundation/CfString.h"

namespace {

size_t Limit255(size_t limit) { return std::min<size_t>(limit, 255); }

// Bytes after the new length keep their former content, and no terminating zero is added.
void StoreLongPStr(const std::string& bytes, LongPStr* destination) {
  const size_t n = std::min<size_t>(bytes.size(), 255);
  std::memcpy(destination->text, bytes.data(), n);
  destination->length = static_cast<uint16_t>(n);
}

}  // namespace

void PStrCopy(const unsigned char* source, unsigned char* destination) {
  // The extra byte is the length itself. memmove allows source and destination to overlap.
  std::memmove(destination, source, static_cast<size_t>(source[0]) + 1);
}

void PStrCopyLimited(const unsigned char* source, unsigned char* destination, size_t limit) {
  const size_t n = std::min<size_t>(source[0], Limit255(limit));
  std::memmove(destination + 1, source + 1, n);
  destination[0] = static_cast<unsigned char>(n);
}

// A destination already longer than the limit is cut to it. With 250 bytes present, 10 to add and
// a limit of 255, only the first 5 are appended.
void PStrAppend(unsigned char* destination, const unsigned char* source, size_t limit) {
  const size_t max = Limit255(limit);
  const size_t have = std::min<size_t>(destination[0], max);
  const size_t add = std::min<size_t>(source[0], max - have);
  std::memmove(destination + 1 + have, source + 1, add);
  destination[0] = static_cast<unsigned char>(have + add);
}

void PStrRight(const unsigned char* source, unsigned char* destination, size_t n) {
  const size_t len = source[0];
  const size_t k = std::min(n, len);
  // Skips the front of the source: the last 2 of "hello" start at offset 3, giving "lo".
  std::memmove(destination + 1, source + 1 + (len - k), k);
  destination[0] = static_cast<unsigned char>(k);
}

uint8_t CStrToPStr(const char* source, unsigned char* destination, size_t limit) {
  // Looks no further than the limit, so a longer source needs no zero within that range.
  const size_t n = strnlen(source, Limit255(limit));
  std::memmove(destination + 1, source, n);
  destination[0] = static_cast<unsigned char>(n);
  return static_cast<uint8_t>(n);
}

void PStrToCStr(const unsigned char* source, char* destination, size_t limit) {
  const size_t n = std::min<size_t>(limit, source[0]);
  std::memmove(destination, source + 1, n);
  destination[n] = 0;
}

OSStatus PStrListItem(const void* list, size_t listLength, int index, unsigned char* destination) {
  try {
    ThrowIfNil(list);
    ThrowIfNil(destination);
    ThrowIf(listLength < 2, kCXErrIErr);
    const auto* p = static_cast<const uint8_t*>(list);
    const int count = (p[0] << 8) | p[1];
    ThrowIf(index < 1 || index > count, kCXErrParam);
    // Entries vary in length, so reaching one means stepping over those before it, each a length
    // byte plus its characters. In the bytes 0, 2, 1, 'A', 2, 'B', 'C', item 2 is found by moving
    // from offset 2 to 4.
    size_t at = 2;
    for (int i = 1; i < index; ++i) {
      ThrowIf(at >= listLength, kCXErrIErr);
      at += static_cast<size_t>(p[at]) + 1;
    }
    // The first test must come first, as it makes p[at] readable for the second. An entry may end
    // exactly at the list's end.
    ThrowIf(at >= listLength || at + 1 + p[at] > listLength, kCXErrIErr);
    Ref<CfString> text = CfString::fromBytes(p + at + 1, p[at], CfStringEncoding::MacRoman);
    ThrowIfNil(text.get());
    std::string bytes;
    ThrowIf(!text->toBytes(CfStringEncoding::MacRoman, bytes, '?'), kCXErrParam);
    const size_t n = std::min<size_t>(bytes.size(), 255);
    std::memcpy(destination + 1, bytes.data(), n);
    destination[0] = static_cast<unsigned char>(n);
    return 0;
  } catch (const CXException& e) {
    ReportError("PStrListItem", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CfStringToLongPStr(const CfString* string, LongPStr* destination) {
  try {
    ThrowIfNil(string);
    ThrowIfNil(destination);
    std::string bytes;
    ThrowIf(!string->toBytes(CfStringEncoding::MacRoman, bytes, '?'), kCXErrParam);
    StoreLongPStr(bytes, destination);
    return 0;
  } catch (const CXException& e) {
    ReportError("CfStringToLongPStr", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CStrToLongPStr(const char* text, LongPStr* destination) {
  try {
    ThrowIfNil(text);
    ThrowIfNil(destination);
    Ref<CfString> string = CfString::fromUTF8(text);
    ThrowIfNil(string.get());
    std::string bytes;
    ThrowIf(!string->toBytes(CfStringEncoding::MacRoman, bytes, '?'), kCXErrParam);
    StoreLongPStr(bytes, destination);
    return 0;
  } catch (const CXException& e) {
    ReportError("CStrToLongPStr", e.GetCode());
    return e.GetCode();
  }
}

Ref<CfString> UniPStrToCfString(const UniPStr255* source) {
  // The length field can hold more than the 255 units stored, so a larger one is refused before it
  // is used to read.
  if (!source || source->length == 0 || source->length > 255) return {};
  return CfString::fromUTF16(std::u16string_view(source->unicode, source->length));
}

uint16_t HandleFirstWord(const void* const* handle) {
  if (!handle || !*handle) return 0;
  uint16_t v;
  // Copied bytewise so the block needs no alignment. The value is in the machine's byte order,
  // unlike the big-endian count in PStrListItem, and the block must hold at least 2 bytes.
  std::memcpy(&v, *handle, sizeof v);
  return v;
}
