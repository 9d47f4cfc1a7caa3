/*
 * Builds strings, 64-bit integers and chunks on two primitives, PutBytes and GetBytes, whose base
 * versions report an error and move nothing. WriteBytes and ReadBytes turn a primitive's error
 * status into an exception, while Write and Read drop the status and return the count. Chunk
 * operations catch such exceptions and answer a status instead. They step from header to header
 * relative to the current position, so they rely on the concrete stream advancing it with every
 * transfer.
 */
#include "core/CXStream.h"

#include <algorithm>
#include <cstring>

#include "core/ReportError.h"
#include "platform/corefoundation/CfString.h"

namespace {

// Shifting gives the same bytes on any host: 0x01020304 is stored as 01 02 03 04.
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBE32(const uint8_t* p) {
  // The casts come before the shifts because a plain byte is promoted to signed int, where a shift
  // by 24 can reach the sign bit.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

// The base is built afresh, so a copy starts with one reference of its own instead of the source's
// count. Assignment leaves the count alone too.
CXStream::CXStream(const CXStream& other) : CXReferenceable(), position_(other.position_), length_(other.length_) {}

CXStream& CXStream::operator=(const CXStream& other) {
  if (this != &other) {
    position_ = other.position_;
    length_ = other.length_;
  }
  return *this;
}

CXStream::~CXStream() = default;

OSStatus CXStream::SetPosition(int64_t offset, int16_t mode) {
  // 128-bit arithmetic: no offset a caller passes can overflow.
  __int128 target = position_;
  switch (mode) {
    case kCXStreamFromStart: target = offset; break;
    // The offset counts backwards from the end: with length 100, offset 8 gives position 92.
    case kCXStreamFromEnd: target = static_cast<__int128>(length_) - offset; break;
    case kCXStreamFromMark: target = static_cast<__int128>(position_) + offset; break;
    default: break;
  }
  if (target < 0) target = 0;
  if (target > length_) target = length_;
  position_ = static_cast<int64_t>(target);
  return 0;
}

OSStatus CXStream::SetLength(int64_t length) {
  if (length < 0) return kCXErrParam;
  length_ = length;
  if (position_ > length_) position_ = length_;
  return 0;
}

CfString* CXStream::CopyName() const { return CfString::fromUTF8("Untitled").detach(); }

OSStatus CXStream::PutBytes(const void*, int64_t& count) {
  ReportError(" PutBytes() not overridden", kCXErrStreamNoWrite);
  // Zeroed so that Write, which ignores the status, answers 0 bytes.
  count = 0;
  return kCXErrStreamNoWrite;
}

OSStatus CXStream::GetBytes(void*, int64_t& count) {
  ReportError(" GetBytes() not overridden", kCXErrStreamNoRead);
  count = 0;
  return kCXErrStreamNoRead;
}

int64_t CXStream::Write(const void* bytes, int64_t count) {
  // The primitive overwrites the local count with the bytes moved; the status is dropped, so a
  // short count is the caller's only sign of failure.
  PutBytes(bytes, count);
  return count;
}

int64_t CXStream::Read(void* buffer, int64_t count) {
  GetBytes(buffer, count);
  return count;
}

OSStatus CXStream::WriteBytes(const void* bytes, int64_t count) {
  ThrowIfNil(bytes);
  const OSStatus err = PutBytes(bytes, count);
  if (err != 0) ThrowCX(err);
  return 0;
}

OSStatus CXStream::ReadBytes(void* buffer, int64_t count) {
  ThrowIfNil(buffer);
  const OSStatus err = GetBytes(buffer, count);
  if (err != 0) ThrowCX(err);
  return 0;
}

int64_t CXStream::PeekBytes(void* buffer, int64_t count) {
  const int64_t start = GetPosition();
  GetBytes(buffer, count);
  SetPosition(start, kCXStreamFromStart);
  return count;
}

int64_t CXStream::WritePString(const unsigned char* pstr) {
  ThrowIfNil(pstr);
  // The first byte holds the length and is written too: a three-character text takes 4 bytes.
  const int64_t n = static_cast<int64_t>(pstr[0]) + 1;
  WriteBytes(pstr, n);
  return n;
}

int64_t CXStream::ReadPString(unsigned char* buffer) {
  ThrowIfNil(buffer);
  ReadBytes(buffer, 1);
  // The length byte is already in place; up to 255 characters follow it, and no terminator is
  // added.
  if (buffer[0] > 0) ReadBytes(buffer + 1, buffer[0]);
  return static_cast<int64_t>(buffer[0]) + 1;
}

int64_t CXStream::WriteLongString(const char* text) {
  ThrowIfNil(text);
  // Text beyond 255 characters is cut. "abc" is written as 00 00 00 03 and three characters, and
  // the result is 7.
  const uint32_t n = static_cast<uint32_t>(strnlen(text, 255));
  uint8_t be[4];
  PutBE32(be, n);
  WriteBytes(be, 4);
  if (n > 0) WriteBytes(text, n);
  return static_cast<int64_t>(n) + 4;
}

int64_t CXStream::ReadLongString(char* buffer) {
  ThrowIfNil(buffer);
  uint8_t be[4];
  ReadBytes(be, 4);
  // The limit keeps a damaged length from overrunning the buffer and leaves index 255 for the
  // terminator.
  const uint32_t n = std::min<uint32_t>(GetBE32(be), 255);
  if (n > 0) ReadBytes(buffer, n);
  buffer[n] = 0;
  return static_cast<int64_t>(n) + 4;
}

int64_t CXStream::WriteCString(const char* text, bool withTerminator, int64_t maximum) {
  ThrowIfNil(text);
  ThrowIf(maximum < 0, kCXErrParam);
  // The text needs no terminator within the maximum. The written zero comes on top of it: "abcdef"
  // with maximum 4 and a terminator takes 5 bytes.
  const int64_t n = static_cast<int64_t>(strnlen(text, static_cast<size_t>(maximum)));
  if (n > 0) WriteBytes(text, n);
  if (!withTerminator) return n;
  const char zero = 0;
  WriteBytes(&zero, 1);
  return n + 1;
}

int64_t CXStream::WritePStringAsCString(const unsigned char* pstr, bool withTerminator) {
  ThrowIfNil(pstr);
  char text[256];
  // At most 255 characters and the zero fill the array exactly. A zero byte inside the string ends
  // the written text early, as WriteCString measures it again.
  std::memcpy(text, pstr + 1, pstr[0]);
  text[pstr[0]] = 0;
  return WriteCString(text, withTerminator, 256);
}

int64_t CXStream::ReadCString(char* buffer) {
  ThrowIfNil(buffer);
  int64_t stored = 0;
  for (;;) {
    char c = 0;
    int64_t n = 1;
    // A terminator, a failed read and the end of the stream all end the text alike; the result
    // does not tell them apart.
    if (GetBytes(&c, n) != 0 || n != 1 || c == 0) break;
    if (stored == 254) break;  // the 255th character is dropped
    buffer[stored++] = c;
  }
  buffer[stored] = 0;
  return stored + 1;
}

void CXStream::WriteBigEndian64(uint64_t value) {
  uint8_t be[8];
  // The highest byte goes first: i = 0 takes bits 56 to 63 and i = 7 the lowest eight.
  // ReadBigEndian64 reverses this by shifting each byte in from the right.
  for (int i = 0; i < 8; ++i) be[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  WriteBytes(be, 8);
}

void CXStream::ReadBigEndian64(uint64_t* value) {
  ThrowIfNil(value);
  uint8_t be[8];
  ReadBytes(be, 8);
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | be[i];
  *value = v;
}

OSStatus CXStream::SaveChunk(uint32_t identifier, const void* data, uint32_t length, int64_t position) {
  try {
    if (position >= 0) SetPosition(position, kCXStreamFromStart);
    uint8_t header[8];
    PutBE32(header, identifier);
    PutBE32(header + 4, length);
    // Write failures are thrown: a chunk that did not reach the stream must
    // not be answered as saved.
    WriteBytes(header, 8);
    // With null data the header alone is written, still carrying the given length.
    if (data && length != 0) WriteBytes(data, length);
    return 0;
  } catch (const CXException& e) {
    ReportError("CFile::SaveChunk() FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXStream::UpdateChunkLength(int64_t fieldPosition, bool padToEven) {
  try {
    // A field outside the stream would make the length land on other data.
    ThrowIf(fieldPosition < 0 || fieldPosition > GetLength() - 4, kCXErrParam);
    // The four bytes of the field itself do not count. With the field at 4 and the position at 15,
    // the length is 7; padding writes a zero and makes it 8. After the field is rewritten the
    // position is 8, and moving 8 forward returns to the end at 16.
    int64_t len = GetPosition() - fieldPosition - 4;
    if (padToEven && len > 0 && (len & 1)) {
      const uint8_t zero = 0;
      WriteBytes(&zero, 1);
      ++len;
    }
    SetPosition(fieldPosition, kCXStreamFromStart);
    ThrowIf(len < 0 || len > static_cast<int64_t>(UINT32_MAX), kCXErrParam);
    uint8_t be[4];
    PutBE32(be, static_cast<uint32_t>(len));
    WriteBytes(be, 4);
    if (len != 0) SetPosition(len, kCXStreamFromMark);
    return 0;
  } catch (const CXException& e) {
    ReportError("CFile::UpdateChunkLength FAILED.", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXStream::ReadHeaderAt(CXChunkHeader& header) {
  uint8_t raw[8];
  int64_t n = 8;
  OSStatus err = GetBytes(raw, n);
  // A primitive may succeed with fewer bytes than asked. Making that an error is what ends the
  // walk in FindChunk when the stream runs out.
  if (err == 0 && n != 8) err = kCXErrEOF;
  if (err != 0) return err;
  header.identifier = GetBE32(raw);
  header.length = GetBE32(raw + 4);
  return 0;
}

OSStatus CXStream::ReadChunkHeader(CXChunkHeader* header) {
  try {
    ThrowIfNil(header);
    return ReadHeaderAt(*header);
  } catch (const CXException& e) {
    ReportError("CFile::LoadChunk() FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXStream::FindChunk(uint32_t identifier, int64_t start, int64_t* chunkPosition) {
  if (!chunkPosition) return kCXErrParam;
  SetPosition(start, kCXStreamFromStart);
  // Every header moves the position forward by at least 8 bytes and a length
  // past the end stops the search, so a damaged list cannot loop.
  for (;;) {
    CXChunkHeader header;
    const OSStatus err = ReadHeaderAt(header);
    if (err != 0) return err;
    const int64_t dataStart = GetPosition();
    // Checked before the identifier, so a matching chunk whose data runs past the end is refused
    // as well.
    if (static_cast<int64_t>(header.length) > GetLength() - dataStart) return kCXErrIErr;
    if (header.identifier == identifier) {
      *chunkPosition = dataStart - 8;
      return 0;
    }
    // Data of odd length is followed by a pad byte: length 7 skips 8. The 64-bit sum cannot wrap
    // even for the largest length.
    SetPosition(static_cast<int64_t>(header.length) + (header.length & 1), kCXStreamFromMark);
  }
}

OSStatus CXStream::LoadChunk(uint32_t identifier, void* buffer, uint32_t length) {
  try {
    int64_t chunkPosition = 0;
    const OSStatus err = FindChunk(identifier, 0, &chunkPosition);
    // A cancellation is passed on without a report.
    if (err == kCXErrUserCanceled) return err;
    if (err != 0) {
      ReportError("CFile::LoadChunk failed", err);
      return err;
    }
    // FindChunk answers where the header starts but not its length, so the header is read again
    // here, which also leaves the position at the data.
    SetPosition(chunkPosition, kCXStreamFromStart);
    CXChunkHeader header;
    ThrowIf(ReadHeaderAt(header) != 0, kCXErrIErr);
    if (buffer && length != 0) Read(buffer, std::min(length, header.length));
    return 0;
  } catch (const CXException& e) {
    ReportError("CFile::LoadChunk() FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXStream::GoToNextChunk(int64_t* position) {
  try {
    CXChunkHeader header;
    const OSStatus err = ReadHeaderAt(header);
    // A failed header read, such as at the end of the list, is returned without a report; a length
    // past the end is reported.
    if (err != 0) return err;
    ThrowIf(static_cast<int64_t>(header.length) > GetLength() - GetPosition(), kCXErrIErr);
    SetPosition(static_cast<int64_t>(header.length) + (header.length & 1), kCXStreamFromMark);
    if (position) *position = GetPosition();
    return 0;
  } catch (const CXException& e) {
    ReportError("CFile::GoToNextChunk() FAILED", e.GetCode());
    return e.GetCode();
  }
}
