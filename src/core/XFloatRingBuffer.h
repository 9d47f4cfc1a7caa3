#pragma once
// Ring of 32-bit float samples holding at most capacity - 1 of them. When a
// write overflows, the oldest unread samples are dropped: the read index
// moves so that the newest capacity - 1 samples stay readable.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/XLockable.h"

class XFloatRingBuffer : public XLockable {
public:
  // Throws CXException; use init or initWithLength for a nil on failure.
  explicit XFloatRingBuffer(uint32_t length = 4096);

  static Ref<XFloatRingBuffer> init() { return initWithLength(4096); }
  static Ref<XFloatRingBuffer> initWithLength(uint32_t length);

  // Zeroes the samples and empties the ring; not while the lock-free
  // operations are in use.
  void flushBuffer();
  bool isBufferEmpty() const noexcept;
  bool isBufferFull() const noexcept;

  // Locked: answers the samples copied, at most those unread.
  uint32_t readBuffer(float* destination, uint32_t bufferLength);
  // Locked: stores every sample and answers bufferLength.
  uint32_t writeBuffer(const float* source, uint32_t bufferLength);

  // The same without the lock, for one producer thread and one consumer
  // thread. They never allocate, log or wait; a null buffer answers 0.
  uint32_t readBufferLockFree(float* destination, uint32_t bufferLength) noexcept;
  uint32_t writeBufferLockFree(const float* source, uint32_t bufferLength) noexcept;

  uint32_t bufferLength() const noexcept { return _mBufferLength; }
  uint32_t samplesToRead() const noexcept;
  // Indices into the storage; setting them is for a single thread.
  int32_t mRdIndex() const noexcept;
  int32_t mWrIndex() const noexcept;
  void setMRdIndex(int32_t index) noexcept;
  void setMWrIndex(int32_t index) noexcept;

protected:
  ~XFloatRingBuffer() override;

private:
  uint32_t Wrap(int64_t index) const noexcept;

  std::unique_ptr<std::atomic<float>[]> _mBuffer;
  uint32_t _mBufferLength = 0;
  // Samples read and written since the last flush. The indices are these
  // modulo the capacity; counting without wrapping lets the consumer detect
  // that the producer moved the read position under it.
  std::atomic<uint64_t> readCount_{0};
  std::atomic<uint64_t> writeCount_{0};
};
