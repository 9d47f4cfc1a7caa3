#pragma once
// Byte ring that uses its whole capacity and, when it overflows, drops the
// oldest bytes: the read index jumps to the write index.

#include <cstdint>
#include <memory>

#include "core/XLockable.h"

class XCircularBuffer : public XLockable {
public:
  explicit XCircularBuffer(uint64_t length = 0x8000);

  // Both indices and bytesToRead to 0; the bytes stay.
  void flush();
  // Answers the bytes copied: at most bytesToRead.
  uint64_t readBuffer(void* destination, uint64_t numOfBytes);
  // Stores at most length bytes (the first ones of the source); answers 0.
  int writeBuffer(const void* source, uint64_t numOfBytes);

  uint64_t length() const noexcept { return _length; }
  uint64_t bytesToRead() const noexcept { return _bytesToRead; }
  uint64_t rdIndex() const noexcept { return _rdIndex; }
  uint64_t wrIndex() const noexcept { return _wrIndex; }
  // Indices are kept inside the storage (taken modulo the length).
  void setRdIndex(uint64_t index) noexcept { _rdIndex = _length ? index % _length : 0; }
  void setWrIndex(uint64_t index) noexcept { _wrIndex = _length ? index % _length : 0; }

protected:
  ~XCircularBuffer() override;

private:
  std::unique_ptr<uint8_t[]> _buffer;
  uint64_t _length = 0;
  uint64_t _rdIndex = 0;
  uint64_t _wrIndex = 0;
  uint64_t _bytesToRead = 0;
};
