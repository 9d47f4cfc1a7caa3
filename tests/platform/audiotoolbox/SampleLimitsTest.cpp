// The passes before a block leaves for a file or an encoder: limiting to
// full scale, and rounding onto a depth's grid, which must give what the
// 16-bit file writer's packer gives and what libsndfile's lrint gives at
// 8 and 24 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/audiotoolbox/PackedSampleKernels.h"
#include "platform/audiotoolbox/SampleLimits.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Values on and between the steps of every depth, ties among them, and
// values far outside: a sweep across the range and past it.
std::vector<float> sweep() {
  std::vector<float> v = {kNaN,
                          kInf,
                          -kInf,
                          1e30f,
                          -1e30f,
                          1.0f,
                          -1.0f,
                          0.0f,
                          -0.0f,
                          1.5f / 32768,
                          -1.5f / 32768,
                          2.5f / 32768,
                          -2.5f / 32768,
                          32767.5f / 32768,
                          -32768.5f / 32768,
                          0.5f / 8388608};
  for (int i = -300000; i <= 300000; ++i) v.push_back(float(i) * 3.7e-6f);
  return v;
}

}  // namespace

TEST(SampleLimits, LimitToFullScaleGivesZeroForNaNAndClampsTheRest) {
  std::vector<float> v = {kNaN, kInf, -kInf, 1e30f, -1e30f, 1.0f, -1.0f, 0.25f, -0.0f, 1.0000001f};
  LimitToFullScale(v.data(), v.size());
  const std::vector<float> want = {0.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.25f, -0.0f, 1.0f};
  EXPECT_EQ(v, want);
}

TEST(SampleLimits, RoundToDepthHoldsWhatTheWritersOfThatDepthWrite) {
  const std::vector<float> in = sweep();
  // 16 bits: the packer the 16-bit file writer uses, bit for bit.
  std::vector<float> r16 = in;
  RoundToDepth(r16.data(), r16.size(), 16);
  std::vector<int16_t> packed(in.size());
  PackFloatSamples(in.data(), nullptr, uint32_t(in.size()), packed.data(), 2, false,
                   SampleQuantizing::kNearestPowerOfTwo);
  size_t apart = 0;
  for (size_t i = 0; i < in.size(); ++i) apart += r16[i] * 32768.0f != float(packed[i]);
  EXPECT_EQ(apart, 0u);
  // 8 and 24 bits: limited, then lrint as libsndfile converts; a second
  // pass changes nothing.
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    const double scale = double(1 << (bits - 1));
    std::vector<float> r = in;
    RoundToDepth(r.data(), r.size(), bits);
    size_t off = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      const double x = std::isnan(in[i]) ? 0.0 : std::clamp(double(in[i]) * scale, -scale, scale - 1);
      off += double(r[i]) * scale != double(std::lrint(x));
    }
    EXPECT_EQ(off, 0u);
    std::vector<float> again = r;
    RoundToDepth(again.data(), again.size(), bits);
    EXPECT_EQ(again, r);
  }
  // Float and 32-bit depths are left as they are.
  std::vector<float> kept = {0.3f, 1.5f};
  RoundToDepth(kept.data(), kept.size(), 32);
  RoundToDepth(kept.data(), kept.size(), -32);
  EXPECT_EQ(kept, std::vector<float>({0.3f, 1.5f}));
}
