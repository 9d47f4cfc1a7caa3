#include "audiofile/DitherRandom.h"

void DitherRandom::Seed(uint32_t seed) {
  if (seed == 0) seed = 1;
  int32_t s[344];
  s[0] = static_cast<int32_t>(seed);
  for (int i = 1; i < 31; ++i) {
    // 16807 * s mod (2^31 - 1) without overflow (Schrage).
    const int32_t hi = s[i - 1] / 127773;
    const int32_t lo = s[i - 1] % 127773;
    int32_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    s[i] = word;
  }
  for (int i = 31; i < 34; ++i) s[i] = s[i - 31];
  for (int i = 34; i < 344; ++i)
    s[i] = static_cast<int32_t>(static_cast<uint32_t>(s[i - 31]) + static_cast<uint32_t>(s[i - 3]));
  // Keep the last 34 values; Next continues the recurrence from there.
  for (int i = 0; i < 34; ++i) r_[i] = s[310 + i];
  front_ = 0;
  rear_ = 31;
}

int32_t DitherRandom::Next() {
  // r_ holds x[i-34] ... x[i-1] circularly; x[i] = x[i-31] + x[i-3].
  const uint32_t v = static_cast<uint32_t>(r_[(front_ + 3) % 34]) + static_cast<uint32_t>(r_[rear_]);
  r_[front_] = static_cast<int32_t>(v);
  front_ = (front_ + 1) % 34;
  rear_ = (rear_ + 1) % 34;
  return static_cast<int32_t>(v >> 1);
}
