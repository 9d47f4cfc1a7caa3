#pragma once
// Uniform 31-bit generator private to the linear-prediction code, so that its
// fixed noise does not depend on, or disturb, the C library's sequence.

#include <cstdint>

class LPCNoiseGenerator {
public:
  explicit LPCNoiseGenerator(uint32_t seed = 0) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  // 0 ... 2^31 - 1.
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 1) & 0x7fffffffu;
  }
  // (r * 2^-31 * 2 - 1) * level: uniform in [-level, level).
  float Noise(float level) { return (float(Next()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f) * level; }

private:
  uint32_t state_;
};
