#pragma once
// Abstract byte stream of the numeric classes: a position, a length, typed
// reads and writes and chunks of a four-character identifier, a big-endian
// 32-bit length and the data. A concrete stream supplies PutBytes and
// GetBytes and moves the position and length as it reads and writes.

#include <cstdint>

#include "core/CXException.h"
#include "core/CXReferenceable.h"

class CfString;

// Modes of SetPosition.
inline constexpr int16_t kCXStreamFromStart = 1;
inline constexpr int16_t kCXStreamFromEnd = 2;
inline constexpr int16_t kCXStreamFromMark = 3;

// Statuses of the base stream's primitives.
inline constexpr OSStatus kCXErrStreamNoRead = -19;
inline constexpr OSStatus kCXErrStreamNoWrite = -20;

struct CXChunkHeader {
  uint32_t identifier = 0;
  uint32_t length = 0;
};

class CXStream : public CXReferenceable {
public:
  CXStream() = default;
  CXStream(const CXStream& other);
  CXStream& operator=(const CXStream& other);
  ~CXStream() override;

  // The result is clamped to 0 ... length; an unknown mode keeps the position.
  virtual OSStatus SetPosition(int64_t offset, int16_t mode);
  virtual int64_t GetPosition() const { return position_; }
  // A negative length gives -50.
  virtual OSStatus SetLength(int64_t length);
  virtual int64_t GetLength() const { return length_; }
  // A new text with one reference for the caller.
  virtual CfString* CopyName() const;
  virtual bool IsAtEnd() const { return position_ >= length_; }

  // Primitives: `count` holds the request on entry and the bytes moved on
  // return.
  virtual OSStatus PutBytes(const void* bytes, int64_t& count);
  virtual int64_t Write(const void* bytes, int64_t count);
  // Throws CXException: 'nilP' for null bytes, else the primitive's status.
  virtual OSStatus WriteBytes(const void* bytes, int64_t count);
  virtual OSStatus GetBytes(void* buffer, int64_t& count);
  virtual int64_t Read(void* buffer, int64_t count);
  virtual OSStatus ReadBytes(void* buffer, int64_t count);
  // Reads and goes back to where it started.
  virtual int64_t PeekBytes(void* buffer, int64_t count);

  // The text operations throw what WriteBytes and ReadBytes throw.
  virtual int64_t WritePString(const unsigned char* pstr);
  // `buffer` holds 256 bytes.
  virtual int64_t ReadPString(unsigned char* buffer);
  virtual int64_t WriteLongString(const char* text);
  // `buffer` holds 256 bytes; the text is zero-terminated.
  virtual int64_t ReadLongString(char* buffer);
  virtual int64_t WriteCString(const char* text, bool withTerminator, int64_t maximum);
  virtual int64_t WritePStringAsCString(const unsigned char* pstr, bool withTerminator);
  // `buffer` holds 255 bytes; answers the characters stored + 1.
  virtual int64_t ReadCString(char* buffer);

  // Chunk operations report failures and answer the status. A negative
  // position writes at the current one.
  virtual OSStatus SaveChunk(uint32_t identifier, const void* data, uint32_t length, int64_t position);
  // Reads at most `length` bytes, never past the chunk's data.
  virtual OSStatus LoadChunk(uint32_t identifier, void* buffer, uint32_t length);
  // Fixes the length field at `fieldPosition` to the bytes written after it.
  virtual OSStatus UpdateChunkLength(int64_t fieldPosition, bool padToEven);
  virtual OSStatus GoToNextChunk(int64_t* position);
  virtual OSStatus ReadChunkHeader(CXChunkHeader* header);
  // -39 when the chunk is missing, 'iErr' when a chunk's length runs past the
  // end of the stream.
  virtual OSStatus FindChunk(uint32_t identifier, int64_t start, int64_t* chunkPosition);

  void WriteBigEndian64(uint64_t value);
  void ReadBigEndian64(uint64_t* value);

protected:
  int64_t position_ = 0;
  int64_t length_ = 0;

private:
  // Reads a header at the position; the status of a short read is -39.
  OSStatus ReadHeaderAt(CXChunkHeader& header);
};
