#pragma once
// Locked byte ring of the numeric classes. It holds at most capacity - 1
// bytes: empty when the indices are equal, full when the write index is one
// behind the read index. Nothing unread is ever overwritten.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/CXException.h"
#include "core/CXLockable.h"
#include "core/CXReferenceable.h"

inline constexpr OSStatus kCXErrRingEmpty = -10888;
inline constexpr OSStatus kCXErrRingFull = -10889;

class CXRingBuffer : public CXLockable, public CXReferenceable {
public:
  CXRingBuffer() = default;
  CXRingBuffer(const CXRingBuffer&) = delete;
  CXRingBuffer& operator=(const CXRingBuffer&) = delete;
  ~CXRingBuffer() override;

  // Size 0 leaves the ring without storage.
  virtual OSStatus Initialize(uint32_t size);
  virtual OSStatus Flush();
  virtual uint32_t GetSize() const { return capacity_; }
  virtual bool IsEmpty() const;
  virtual bool IsFull() const;
  // The `count` bytes written last, oldest first; the indices do not move.
  virtual OSStatus ReadLatest(uint8_t* destination, uint32_t count, uint32_t* numRead);
  // -10888 when the ring runs empty; the bytes read until then count.
  virtual OSStatus ReadBuffer(uint8_t* destination, uint32_t count, uint32_t* numRead);
  // -10889 when the ring runs full; the bytes stored until then count.
  virtual OSStatus WriteBuffer(const uint8_t* source, uint32_t count, uint32_t* numWritten);

  // The same reads and writes without the lock, for one producer thread and
  // one consumer thread (the audio thread may be either). The producer moves
  // only the write index and the consumer only the read index, so neither
  // waits. They answer the statuses above and never log; Initialize and
  // Flush must not run while they are in use.
  OSStatus ReadBufferLockFree(uint8_t* destination, uint32_t count, uint32_t* numRead) noexcept;
  OSStatus WriteBufferLockFree(const uint8_t* source, uint32_t count, uint32_t* numWritten) noexcept;

  // Bytes written minus bytes read since the last flush.
  int32_t GetFillCount() const noexcept { return fill_.load(std::memory_order_relaxed); }
  uint32_t GetReadIndex() const noexcept { return read_.load(std::memory_order_acquire); }
  uint32_t GetWriteIndex() const noexcept { return write_.load(std::memory_order_acquire); }

private:
  std::unique_ptr<uint8_t[]> storage_;
  uint32_t capacity_ = 0;
  std::atomic<uint32_t> read_{0};
  std::atomic<uint32_t> write_{0};
  std::atomic<int32_t> fill_{0};
};
