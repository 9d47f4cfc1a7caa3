#pragma once
// A stream over growable bytes in memory.

#include <cstdint>
#include <vector>

#include "core/CXStream.h"

class CXMemoryStream : public CXStream {
public:
  CXMemoryStream() = default;
  // Starts with a copy of the bytes, positioned at 0.
  CXMemoryStream(const void* bytes, size_t length);
  CXMemoryStream(const CXMemoryStream& other);
  CXMemoryStream& operator=(const CXMemoryStream& other);
  ~CXMemoryStream() override;

  // Growing fills with zeros; -108 when the memory runs out.
  OSStatus SetLength(int64_t length) override;
  // Writing past the end grows the stream.
  OSStatus PutBytes(const void* bytes, int64_t& count) override;
  // -39 when fewer bytes than asked remain.
  OSStatus GetBytes(void* buffer, int64_t& count) override;

  const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
};
