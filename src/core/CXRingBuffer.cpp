/*
 * Moves bytes through a circular store with a read and a write index, both wrapped at the
 * capacity. ReadBuffer and WriteBuffer take the lock, check the pointer and then run the lock-free
 * versions, so both routes share the same index arithmetic. Each side stores its own index with
 * release after copying and loads the other side's with acquire, which orders the copies between
 * two threads. Until Initialize has supplied storage, a transfer of one or more bytes moves
 * nothing and answers the empty or full status.
 */
#include "core/CXRingBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/ReportError.h"

CXRingBuffer::~CXRingBuffer() = default;

OSStatus CXRingBuffer::Initialize(uint32_t size) {
  CXLocker lock(*this);
  try {
    storage_.reset();
    capacity_ = 0;
    read_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
    fill_.store(0, std::memory_order_relaxed);
    if (size > 0) {
      // Nothrow turns a failed allocation into null, and the capacity is set only after the check,
      // so a failure leaves a ring of capacity 0. The zero fill matters to ReadLatest, which does
      // not check how much was ever written.
      storage_.reset(new (std::nothrow) uint8_t[size]());
      ThrowIf(!storage_, kCXErrMemFull);
      capacity_ = size;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CXRingBuffer::Initialize", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXRingBuffer::Flush() {
  CXLocker lock(*this);
  if (storage_) std::memset(storage_.get(), 0, capacity_);
  read_.store(0, std::memory_order_relaxed);
  write_.store(0, std::memory_order_relaxed);
  fill_.store(0, std::memory_order_relaxed);
  return 0;
}

bool CXRingBuffer::IsEmpty() const {
  return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

bool CXRingBuffer::IsFull() const {
  // Without storage nothing fits.
  if (capacity_ == 0) return true;
  const uint32_t w = write_.load(std::memory_order_acquire);
  return (static_cast<uint64_t>(w) + 1) % capacity_ == read_.load(std::memory_order_acquire);
}

OSStatus CXRingBuffer::ReadLatest(uint8_t* destination, uint32_t count, uint32_t* numRead) {
  CXLocker lock(*this);
  try {
    if (numRead) *numRead = 0;
    ThrowIf(!destination || count > capacity_, kCXErrParam);
    // With capacity 0 only a count of 0 gets past the check above, so this return also keeps the
    // modulo below from dividing by zero.
    if (count == 0) return 0;
    const uint32_t w = write_.load(std::memory_order_acquire);
    // Steps back from the write index. With capacity 8, write index 2 and count 5, start is (2 + 8
    // - 5) % 8 = 5: three bytes come from 5 to 7 and two from 0 to 1.
    const uint32_t start = static_cast<uint32_t>((static_cast<uint64_t>(w) + capacity_ - count) % capacity_);
    const uint32_t first = std::min(count, capacity_ - start);
    std::memcpy(destination, storage_.get() + start, first);
    std::memcpy(destination + first, storage_.get(), count - first);
    if (numRead) *numRead = count;
    return 0;
  } catch (const CXException& e) {
    ReportError("CXRingBuffer::ReadBuffer", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXRingBuffer::ReadBuffer(uint8_t* destination, uint32_t count, uint32_t* numRead) {
  CXLocker lock(*this);
  try {
    if (numRead) *numRead = 0;
    ThrowIf(!destination, kCXErrParam);
    // A short read is returned rather than thrown, so running empty is not reported.
    return ReadBufferLockFree(destination, count, numRead);
  } catch (const CXException& e) {
    ReportError("CXRingBuffer::ReadBuffer", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXRingBuffer::WriteBuffer(const uint8_t* source, uint32_t count, uint32_t* numWritten) {
  CXLocker lock(*this);
  try {
    if (numWritten) *numWritten = 0;
    ThrowIf(!source, kCXErrParam);
    return WriteBufferLockFree(source, count, numWritten);
  } catch (const CXException& e) {
    ReportError("CXRingBuffer::WriteBuffer", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXRingBuffer::ReadBufferLockFree(uint8_t* destination, uint32_t count, uint32_t* numRead) noexcept {
  if (numRead) *numRead = 0;
  if (!destination) return kCXErrParam;
  if (count == 0) return 0;
  if (capacity_ == 0) return kCXErrRingEmpty;
  const uint64_t cap = capacity_;
  const uint32_t r = read_.load(std::memory_order_relaxed);
  // Acquire: the bytes before the write index are visible.
  const uint32_t w = write_.load(std::memory_order_acquire);
  // Adding the capacity first keeps the difference from going negative. With capacity 8, r = 6 and
  // w = 2, four bytes are available: two at 6 and 7, two at 0 and 1, and the read index becomes 2.
  const uint32_t avail = static_cast<uint32_t>((w + cap - r) % cap);
  const uint32_t n = std::min(count, avail);
  const uint32_t first = std::min(n, capacity_ - r);
  std::memcpy(destination, storage_.get() + r, first);
  std::memcpy(destination + first, storage_.get(), n - first);
  // Release: the producer reuses these bytes only after our copy.
  read_.store(static_cast<uint32_t>((r + n) % cap), std::memory_order_release);
  fill_.fetch_sub(static_cast<int32_t>(n), std::memory_order_relaxed);
  if (numRead) *numRead = n;
  return n < count ? kCXErrRingEmpty : 0;
}

OSStatus CXRingBuffer::WriteBufferLockFree(const uint8_t* source, uint32_t count, uint32_t* numWritten) noexcept {
  if (numWritten) *numWritten = 0;
  if (!source) return kCXErrParam;
  if (count == 0) return 0;
  if (capacity_ == 0) return kCXErrRingFull;
  const uint64_t cap = capacity_;
  const uint32_t w = write_.load(std::memory_order_relaxed);
  const uint32_t r = read_.load(std::memory_order_acquire);
  // One byte stays free, because equal indices mean empty. With capacity 8, equal indices give a
  // space of 7; r = 2 and w = 6 give 3.
  const uint32_t space = static_cast<uint32_t>((r + cap - w - 1) % cap);
  const uint32_t n = std::min(count, space);
  const uint32_t first = std::min(n, capacity_ - w);
  std::memcpy(storage_.get() + w, source, first);
  std::memcpy(storage_.get(), source + first, n - first);
  // Release: the consumer sees the new index only together with the bytes copied above.
  write_.store(static_cast<uint32_t>((w + n) % cap), std::memory_order_release);
  // Updated after the index, so a consumer may subtract these bytes before they are added and the
  // count can briefly be negative. No transfer depends on it.
  fill_.fetch_add(static_cast<int32_t>(n), std::memory_order_relaxed);
  if (numWritten) *numWritten = n;
  return n < count ? kCXErrRingFull : 0;
}
