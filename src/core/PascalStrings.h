#pragma once
// Length-prefixed strings: one length byte (0 to 255) and that many bytes,
// in a buffer of 256 bytes. Limits above 255 count as 255.

#include <cstddef>
#include <cstdint>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

class CfString;

// A 16-bit length and up to 255 bytes.
struct LongPStr {
  uint16_t length = 0;
  unsigned char text[255] = {};
};

// A 16-bit length and up to 255 UTF-16 units.
struct UniPStr255 {
  uint16_t length = 0;
  char16_t unicode[255] = {};
};

void PStrCopy(const unsigned char* source, unsigned char* destination);
// As PStrCopy with the length cut to the limit.
void PStrCopyLimited(const unsigned char* source, unsigned char* destination, size_t limit);
// Appends the source; the result's length is at most the limit.
void PStrAppend(unsigned char* destination, const unsigned char* source, size_t limit);
// The last min(n, length) bytes.
void PStrRight(const unsigned char* source, unsigned char* destination, size_t n);
// Copies up to min(limit, 255) bytes, stopping at the zero; answers the length.
uint8_t CStrToPStr(const char* source, unsigned char* destination, size_t limit);
// Copies up to min(limit, length) bytes and a zero: `destination` holds
// limit + 1 bytes.
void PStrToCStr(const unsigned char* source, char* destination, size_t limit);

// The index-th string (from 1) of a string list: a big-endian 16-bit count
// and that many length-prefixed strings, `listLength` bytes in all. -50 for
// an index outside the list, 'nilP' for a missing list or destination,
// 'iErr' when a string runs past the list's end.
OSStatus PStrListItem(const void* list, size_t listLength, int index, unsigned char* destination);
// Up to 255 bytes of the string in Mac OS Roman ('?' for what it cannot
// represent); 'nilP' for a missing argument.
OSStatus CfStringToLongPStr(const CfString* string, LongPStr* destination);
// A UTF-8 zero-terminated text, as CfStringToLongPStr.
OSStatus CStrToLongPStr(const char* text, LongPStr* destination);
// Null for a missing or empty source, or a length above 255.
Ref<CfString> UniPStrToCfString(const UniPStr255* source);
// The first 16-bit value of a handle's block; 0 for a null handle or block.
uint16_t HandleFirstWord(const void* const* handle);
