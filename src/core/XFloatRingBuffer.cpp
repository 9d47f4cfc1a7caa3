#include "core/XFloatRingBuffer.h"

#include <algorithm>
#include <new>

#include "core/CXException.h"
#include "core/ReportError.h"

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Overflow with one producer and one consumer: the producer drops the oldest
// samples by advancing the read count with a compare-exchange *before* it
// stores over their slots, and stores samples with release order. The
// consumer loads samples with acquire order and then claims them with a
// compare-exchange of the read count from the value it started with. If it
// loaded a slot the producer has begun to overwrite, that load synchronises
// with the producer's store, so the producer's advance is visible to the
// claim, the claim fails and the consumer copies again from the new read
// position. Samples are atomics, so an overlap is never a data race; on
// common processors these orders cost nothing over plain moves.

XFloatRingBuffer::XFloatRingBuffer(uint32_t length) {
  if (length > 0) {
    _mBuffer.reset(new (std::nothrow) std::atomic<float>[length]);
    ThrowIf(!_mBuffer, kCXErrMemFull);
    for (uint32_t i = 0; i < length; ++i) _mBuffer[i].store(0.0f, std::memory_order_relaxed);
    _mBufferLength = length;
  }
}

XFloatRingBuffer::~XFloatRingBuffer() = default;

Ref<XFloatRingBuffer> XFloatRingBuffer::initWithLength(uint32_t length) {
  try {
    return makeRef<XFloatRingBuffer>(length);
  } catch (const CXException& e) {
    ReportError("XFloatRingBuffer::Initialize", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("XFloatRingBuffer::Initialize", kCXErrMemFull);
  }
  return {};
}

void XFloatRingBuffer::flushBuffer() {
  XLockGuard lock(*this);
  for (uint32_t i = 0; i < _mBufferLength; ++i) _mBuffer[i].store(0.0f, std::memory_order_relaxed);
  readCount_.store(0, std::memory_order_relaxed);
  writeCount_.store(0, std::memory_order_release);
}

uint32_t XFloatRingBuffer::samplesToRead() const noexcept {
  const uint64_t r = readCount_.load(std::memory_order_acquire);
  const uint64_t w = writeCount_.load(std::memory_order_acquire);
  // The producer may have advanced the read count past a write it has not
  // published yet.
  return w > r ? static_cast<uint32_t>(w - r) : 0;
}

bool XFloatRingBuffer::isBufferEmpty() const noexcept { return samplesToRead() == 0; }

bool XFloatRingBuffer::isBufferFull() const noexcept {
  // A ring of 0 or 1 samples holds nothing and is always full.
  if (_mBufferLength <= 1) return true;
  return samplesToRead() >= _mBufferLength - 1;
}

uint32_t XFloatRingBuffer::readBuffer(float* destination, uint32_t bufferLength) {
  XLockGuard lock(*this);
  try {
    ThrowIf(!destination, kCXErrParam);
    return readBufferLockFree(destination, bufferLength);
  } catch (const CXException& e) {
    ReportError("XFloatRingBuffer::ReadBuffer", e.GetCode());
    return 0;
  }
}

uint32_t XFloatRingBuffer::writeBuffer(const float* source, uint32_t bufferLength) {
  XLockGuard lock(*this);
  try {
    ThrowIf(!source, kCXErrParam);
    return writeBufferLockFree(source, bufferLength);
  } catch (const CXException& e) {
    ReportError("XFloatRingBuffer::WriteBuffer", e.GetCode());
    return 0;
  }
}

uint32_t XFloatRingBuffer::readBufferLockFree(float* destination, uint32_t bufferLength) noexcept {
  if (!destination || bufferLength == 0 || _mBufferLength == 0) return 0;
  const uint64_t cap = _mBufferLength;
  for (;;) {
    uint64_t r = readCount_.load(std::memory_order_acquire);
    const uint64_t w = writeCount_.load(std::memory_order_acquire);
    if (w <= r) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(bufferLength, w - r));
    uint32_t slot = static_cast<uint32_t>(r % cap);
    for (uint32_t i = 0; i < n; ++i) {
      destination[i] = _mBuffer[slot].load(std::memory_order_acquire);
      if (++slot == cap) slot = 0;
    }
    if (readCount_.compare_exchange_strong(r, r + n, std::memory_order_acq_rel, std::memory_order_acquire)) return n;
  }
}

uint32_t XFloatRingBuffer::writeBufferLockFree(const float* source, uint32_t bufferLength) noexcept {
  if (!source || bufferLength == 0 || _mBufferLength == 0) return source ? bufferLength : 0;
  const uint64_t cap = _mBufferLength;
  const uint64_t keep = cap - 1;
  const uint64_t w = writeCount_.load(std::memory_order_relaxed);
  const uint64_t end = w + bufferLength;
  // Drop the oldest unread samples before their slots are reused.
  const uint64_t need = end > keep ? end - keep : 0;
  uint64_t r = readCount_.load(std::memory_order_acquire);
  while (r < need && !readCount_.compare_exchange_weak(r, need, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  // Samples that this very write would overwrite again are not stored.
  const uint32_t skip = bufferLength > keep ? static_cast<uint32_t>(bufferLength - keep) : 0;
  uint32_t slot = static_cast<uint32_t>((w + skip) % cap);
  for (uint32_t i = skip; i < bufferLength; ++i) {
    _mBuffer[slot].store(source[i], std::memory_order_release);
    if (++slot == cap) slot = 0;
  }
  writeCount_.store(end, std::memory_order_release);
  return bufferLength;
}

uint32_t XFloatRingBuffer::Wrap(int64_t index) const noexcept {
  if (_mBufferLength == 0) return 0;
  const int64_t cap = _mBufferLength;
  return static_cast<uint32_t>(((index % cap) + cap) % cap);
}

int32_t XFloatRingBuffer::mRdIndex() const noexcept {
  if (_mBufferLength == 0) return 0;
  return static_cast<int32_t>(readCount_.load(std::memory_order_acquire) % _mBufferLength);
}

int32_t XFloatRingBuffer::mWrIndex() const noexcept {
  if (_mBufferLength == 0) return 0;
  return static_cast<int32_t>(writeCount_.load(std::memory_order_acquire) % _mBufferLength);
}

void XFloatRingBuffer::setMRdIndex(int32_t index) noexcept {
  // The read count goes behind the write count by the distance from the new
  // read index to the write index; when there is not that much history both
  // counts move up by one turn, which leaves the write index where it is.
  uint64_t w = writeCount_.load(std::memory_order_relaxed);
  const uint32_t distance = Wrap(static_cast<int64_t>(mWrIndex()) - Wrap(index));
  if (distance > w) {
    w += _mBufferLength;
    writeCount_.store(w, std::memory_order_relaxed);
  }
  readCount_.store(w - distance, std::memory_order_release);
}

void XFloatRingBuffer::setMWrIndex(int32_t index) noexcept {
  const uint64_t r = readCount_.load(std::memory_order_relaxed);
  const uint32_t distance = Wrap(static_cast<int64_t>(Wrap(index)) - mRdIndex());
  writeCount_.store(r + distance, std::memory_order_release);
}
