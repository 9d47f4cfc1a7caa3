/*
 * Keeps the stream's content in a byte vector and moves the inherited position through it.
 * PutBytes and GetBytes take the wanted size in count and answer the size done there, clearing it
 * first so that an error reports nothing moved. A write ending past length_ goes through
 * SetLength, which resizes the vector before telling the base.
 */
#include "core/CXMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

CXMemoryStream::CXMemoryStream(const void* bytes, size_t length) {
  if (bytes && length > 0) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    bytes_.assign(p, p + length);
  }
  length_ = static_cast<int64_t>(bytes_.size());
}

CXMemoryStream::CXMemoryStream(const CXMemoryStream& other) : CXStream(other), bytes_(other.bytes_) {}

CXMemoryStream& CXMemoryStream::operator=(const CXMemoryStream& other) {
  if (this != &other) {
    bytes_ = other.bytes_;
    CXStream::operator=(other);
  }
  return *this;
}

CXMemoryStream::~CXMemoryStream() = default;

OSStatus CXMemoryStream::SetLength(int64_t length) {
  if (length < 0) return kCXErrParam;
  if (static_cast<uint64_t>(length) > bytes_.max_size()) return kCXErrMemFull;
  try {
    bytes_.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return kCXErrMemFull;
  } catch (const std::length_error&) {
    return kCXErrMemFull;
  }
  return CXStream::SetLength(length);
}

OSStatus CXMemoryStream::PutBytes(const void* bytes, int64_t& count) {
  const int64_t wanted = count;
  count = 0;
  if (wanted < 0) return kCXErrParam;
  if (wanted == 0) return 0;
  if (!bytes) return kCXErrNilP;
  // Compared by subtraction, because position_ + wanted could overflow int64_t.
  if (wanted > INT64_MAX - position_) return kCXErrParam;
  const int64_t end = position_ + wanted;
  if (end > length_) {
    const OSStatus err = SetLength(end);
    if (err != 0) return err;
  }
  std::memcpy(bytes_.data() + position_, bytes, static_cast<size_t>(wanted));
  position_ = end;
  count = wanted;
  return 0;
}

OSStatus CXMemoryStream::GetBytes(void* buffer, int64_t& count) {
  const int64_t wanted = count;
  count = 0;
  if (wanted < 0) return kCXErrParam;
  if (wanted == 0) return 0;
  if (!buffer) return kCXErrNilP;
  // With length 10 and position 8, a request for 5 copies 2, moves the position to 10 and answers
  // kCXErrEOF.
  const int64_t n = std::min(wanted, length_ - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  count = n;
  return n < wanted ? kCXErrEOF : 0;
}
