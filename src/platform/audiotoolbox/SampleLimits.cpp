#include "platform/audiotoolbox/SampleLimits.h"

#include <cmath>

void LimitToFullScale(float* samples, size_t count) noexcept {
  for (size_t i = 0; i < count; ++i) {
    const float v = samples[i];
    // Written so that NaN fails every comparison and lands on 0.
    samples[i] = v >= -1.0f ? (v <= 1.0f ? v : 1.0f) : (v < -1.0f ? -1.0f : 0.0f);
  }
}

void RoundToDepth(float* samples, size_t count, int bits) noexcept {
  if (bits < 2 || bits > 24) return;
  const float scale = float(1u << (bits - 1));
  const float lo = -scale;
  const float hi = scale - 1.0f;
  const float back = 1.0f / scale;
  for (size_t i = 0; i < count; ++i) {
    float v = samples[i] * scale;
    v = v >= lo ? (v <= hi ? v : hi) : (v < lo ? lo : 0.0f);
    samples[i] = std::rint(v) * back;  // the default mode: nearest, ties to even
  }
}
