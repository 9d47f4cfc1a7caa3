#pragma once
// Block loops between one or two float channels and interleaved packed
// integer samples of 1 to 4 bytes, in either byte order. They allocate
// nothing and take no lock. Every loop has a baseline version and one for
// AVX2 units, chosen once at run time; both give the same bits.

#include <cstdint>

enum class SampleQuantizing : uint8_t {
  // trunc(x * 2^(bits - 1)), limited to the integer range.
  kPowerOfTwo,
  // trunc(x * (2^(bits - 1) - 1)), limited to the integer range.
  kSymmetric,
  // The upper 8 * bytes bits of the 32-bit kPowerOfTwo value (an
  // arithmetic shift, so it rounds toward minus infinity).
  kUpperBitsOf32,
  // x * 2^(bits - 1) limited to the integer range, then rounded to the
  // nearest (ties to even, in the default rounding mode); at most 2 bytes.
  kNearestPowerOfTwo,
};

// Frames of one (right null) or two channels into interleaved samples of
// `bytes` bytes. NaN gives 0.
void PackFloatSamples(const float* left, const float* right, uint32_t frames, void* out, uint32_t bytes, bool bigEndian,
                      SampleQuantizing quantizing) noexcept;

// The first one (right null) or two samples of frames of `stride` (1 or 2)
// samples of `bytes` bytes, times 2^-(8 * bytes - 1); with accumulate added
// to the buffers.
void UnpackFloatSamples(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes, bool bigEndian, float* left,
                        float* right, bool accumulate) noexcept;

// For tests: true runs the baseline loops even on AVX2 units.
void UseBaselineSampleKernelsForTesting(bool baseline) noexcept;
