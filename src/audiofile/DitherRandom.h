#pragma once
// The pseudo-random sequence behind dither: each dither object owns one, so
// its noise does not depend on what else in the process draws random numbers.
// Additive feedback generator (x[i] = x[i-3] + x[i-31]) with a linear
// congruential warm-up, giving values 0 ... 2147483647; with seed 1 it yields
// the same sequence as the C library's rand() that was never seeded.

#include <cstdint>

class DitherRandom {
public:
  static constexpr int32_t kMax = 2147483647;

  explicit DitherRandom(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  int32_t Next();

private:
  int32_t r_[34];
  int front_ = 0;  // index of x[i-31] in the circular table
  int rear_ = 0;   // index of x[i-3]
};
