#pragma once
// Lock-free single-producer single-consumer ring of floats: the producer
// (the audio thread) never waits and never allocates.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class FloatRing {
public:
  // Capacity is rounded up to a power of two.
  explicit FloatRing(size_t capacity);
  FloatRing(const FloatRing&) = delete;
  FloatRing& operator=(const FloatRing&) = delete;

  size_t capacity() const noexcept { return mask_ + 1; }
  size_t readable() const noexcept;
  size_t writable() const noexcept;

  // Producer side: all or nothing; false when there is not room for n.
  bool push(const float* data, size_t n) noexcept;
  // Producer side, for interleaving in place: the free space as up to two
  // runs, then commit(n) makes n floats visible.
  void writeRegions(float** first, size_t* firstLen, float** second, size_t* secondLen) noexcept;
  void commit(size_t n) noexcept;

  // Consumer side: up to n floats; answers how many were taken.
  size_t pop(float* data, size_t n) noexcept;

private:
  std::unique_ptr<float[]> data_;
  size_t mask_;
  alignas(64) std::atomic<size_t> head_{0};  // written by the producer
  alignas(64) std::atomic<size_t> tail_{0};  // written by the consumer
};
