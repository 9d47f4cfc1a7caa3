/*
 * Moves floats between two threads through a power-of-two buffer indexed by two free-running
 * counters. The producer fills slots and then advances head_; the consumer copies them out and
 * then advances tail_. Their difference is the fill, so full and empty stay distinct, and masking
 * either counter gives its slot.
 */
#include "platform/audiotoolbox/FloatRing.h"

#include <algorithm>
#include <cstring>

namespace {
size_t roundUpPow2(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

// Zeroed here, so the producer's first pass does not fault the pages in on
// the audio thread.
FloatRing::FloatRing(size_t capacity)
    : data_(new float[roundUpPow2(std::max<size_t>(capacity, 2))]()),
      mask_(roundUpPow2(std::max<size_t>(capacity, 2)) - 1) {}

size_t FloatRing::readable() const noexcept {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

size_t FloatRing::writable() const noexcept { return capacity() - readable(); }

void FloatRing::writeRegions(float** first, size_t* firstLen, float** second, size_t* secondLen) noexcept {
  const size_t head = head_.load(std::memory_order_relaxed);
  // With capacity 8, head 14 and tail 9, 3 floats are free from slot 6: a run of 2, then 1 at the
  // front.
  const size_t free = capacity() - (head - tail_.load(std::memory_order_acquire));
  const size_t start = head & mask_;
  const size_t run = std::min(free, capacity() - start);
  *first = data_.get() + start;
  *firstLen = run;
  *second = data_.get();
  *secondLen = free - run;
}

// The caller keeps n within the space writeRegions gave. The release store publishes the floats
// written before it to the consumer's acquire load.
void FloatRing::commit(size_t n) noexcept {
  head_.store(head_.load(std::memory_order_relaxed) + n, std::memory_order_release);
}

bool FloatRing::push(const float* data, size_t n) noexcept {
  float *a, *b;
  size_t la, lb;
  writeRegions(&a, &la, &b, &lb);
  if (la + lb < n) return false;
  const size_t na = std::min(n, la);
  std::memcpy(a, data, na * sizeof(float));
  if (n > na) std::memcpy(b, data + na, (n - na) * sizeof(float));
  commit(n);
  return true;
}

size_t FloatRing::pop(float* data, size_t n) noexcept {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  const size_t avail = head_.load(std::memory_order_acquire) - tail;
  n = std::min(n, avail);
  const size_t start = tail & mask_;
  const size_t run = std::min(n, capacity() - start);
  std::memcpy(data, data_.get() + start, run * sizeof(float));
  if (n > run) std::memcpy(data + run, data_.get(), (n - run) * sizeof(float));
  // Stored last, since it lets the producer overwrite the slots just copied.
  tail_.store(tail + n, std::memory_order_release);
  return n;
}
