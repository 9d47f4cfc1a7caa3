/*
 * Copies bytes into and out of a ring in at most two pieces, up to the end of the storage and then
 * from its start. _bytesToRead tells a full ring from an empty one, since the indices can be equal
 * in both cases.
 */
#include "core/XCircularBuffer.h"

#include <algorithm>
#include <cstring>

XCircularBuffer::XCircularBuffer(uint64_t length) {
  if (length > 0) {
    _buffer.reset(new uint8_t[length]());
    _length = length;
  }
}

XCircularBuffer::~XCircularBuffer() = default;

void XCircularBuffer::flush() {
  XLockGuard lock(*this);
  _rdIndex = 0;
  _wrIndex = 0;
  _bytesToRead = 0;
}

uint64_t XCircularBuffer::readBuffer(void* destination, uint64_t numOfBytes) {
  XLockGuard lock(*this);
  const uint64_t n = std::min(numOfBytes, _bytesToRead);
  if (n == 0 || !destination) return 0;
  auto* dst = static_cast<uint8_t*>(destination);
  const uint64_t tail = _length - _rdIndex;
  if (n < tail) {
    std::memcpy(dst, _buffer.get() + _rdIndex, n);
    _rdIndex += n;
  } else {
    // With length 8, read index 6 and n 5, tail is 2: two bytes come from the end, three from the
    // start, and the index becomes 3. When n equals tail the index wraps to 0.
    std::memcpy(dst, _buffer.get() + _rdIndex, tail);
    std::memcpy(dst + tail, _buffer.get(), n - tail);
    _rdIndex = n - tail;
  }
  _bytesToRead -= n;
  return n;
}

int XCircularBuffer::writeBuffer(const void* source, uint64_t numOfBytes) {
  XLockGuard lock(*this);
  const uint64_t n = std::min(numOfBytes, _length);
  if (n == 0 || !source) return 0;
  const auto* src = static_cast<const uint8_t*>(source);
  const uint64_t tail = _length - _wrIndex;
  if (n < tail) {
    std::memcpy(_buffer.get() + _wrIndex, src, n);
    _wrIndex += n;
  } else {
    std::memcpy(_buffer.get() + _wrIndex, src, tail);
    std::memcpy(_buffer.get(), src + tail, n - tail);
    _wrIndex = n - tail;
  }
  if (_bytesToRead + n > _length) {
    // The write index now stands at the oldest byte that survived.
    _rdIndex = _wrIndex;
    _bytesToRead = _length;
  } else {
    _bytesToRead += n;
  }
  return 0;
}
