// The block conversions against the scalar per-sample code they replaced,
// kept here as the reference: every 16-bit and 24-bit value both ways, the
// float values at and around every limit, and a spread over all float bit
// patterns, on the AVX2 loops and on the baseline loops.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/CXNumericalUtilities.h"
#include "platform/audiotoolbox/PackedSampleKernels.h"

namespace {

// ---- the reference: the per-sample code as it was ----

template <class T>
T refSaturate(double v) {
  // The limits of 8, 16 and 32-bit integers are exact in a double, so these comparisons clamp
  // without rounding. NaN is tested first because it fails both comparisons and would reach the
  // cast, which is undefined for it. In range, the cast truncates toward zero: 1.9 gives 1 and
  // -1.9 gives -1.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!(v == v)) return 0;
  if (v >= hi) return std::numeric_limits<T>::max();
  if (v <= lo) return std::numeric_limits<T>::min();
  return static_cast<T>(v);
}
// No integer type has 24 bits, so the limits are literals; otherwise the same order as
// refSaturate, with NaN giving 0 and the rest truncated.
int32_t refSaturate24(double v) {
  if (!(v == v)) return 0;
  if (v >= 8388607) return 8388607;
  if (v <= -8388608) return -8388608;
  return static_cast<int32_t>(v);
}
float refRead24(const uint8_t* p) {
  // Only the top byte is read as signed, which carries the sign into the result. FF FF FF gives
  // 65535 | -65536 = -1. Every 24-bit value fits a float's significand and the scale is a power of
  // two, so the result is exact.
  const int32_t v = static_cast<int32_t>(p[0]) | (static_cast<int32_t>(p[1]) << 8) |
                    (static_cast<int32_t>(static_cast<int8_t>(p[2])) * 65536);
  return static_cast<float>(v) * (1.0f / 8388608.0f);
}
// The headerless coders' clip (power-of-two scale, in float).
int32_t refClipToInt(float v, float scale, float lo, float hi) {
  // Float is enough here: scaling by a power of two only changes the exponent, and the limits
  // passed in, up to 8388607, are exact floats. An overflow to infinity is caught by the clip, and
  // NaN becomes 0 before it.
  float x = v * scale;
  x = x == x ? x : 0.0f;
  x = x < lo ? lo : x;
  x = x > hi ? hi : x;
  return static_cast<int32_t>(x);
}
int32_t refClipToInt32(float v) {
  // Done in double because 2147483647 has no exact float. An input of 1.0 scales to 2147483648,
  // one past the largest int32_t, and has to be clipped before the cast.
  double x = static_cast<double>(v) * 2147483648.0;
  if (!(x == x)) return 0;
  if (x < -2147483648.0) x = -2147483648.0;
  if (x > 2147483647.0) x = 2147483647.0;
  return static_cast<int32_t>(x);
}
// The DSP layer's full-scale value, whose upper bits give 8 and 16 bits.
int32_t refFullScale32(float x) {
  const double v = double(x) * 2147483648.0;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Gives the integer a packed sample should hold, sign-extended to 32 bits so that it compares
// directly with readPacked. The modes differ in scale and rounding. For -1.5/32768 at 16 bits,
// kSymmetric and kPowerOfTwo truncate to -1, kUpperBitsOf32 floors to -2, and kNearestPowerOfTwo
// rounds the tie to the even -2.
int32_t reference(float x, uint32_t bytes, SampleQuantizing q) {
  const double d = x;
  switch (q) {
    case SampleQuantizing::kSymmetric:
      switch (bytes) {
        case 1: return refSaturate<int8_t>(d * 127.0);
        case 2: return refSaturate<int16_t>(d * 32767.0);
        case 3: return refSaturate24(d * 8388607.0);
        default: return refSaturate<int32_t>(d * 2147483647.0);
      }
    case SampleQuantizing::kPowerOfTwo:
      switch (bytes) {
        case 1: return refClipToInt(x, 128.0f, -128.0f, 127.0f);
        case 2: return refClipToInt(x, 32768.0f, -32768.0f, 32767.0f);
        case 3: return refClipToInt(x, 8388608.0f, -8388608.0f, 8388607.0f);
        default: return refClipToInt32(x);
      }
    // The arithmetic shift rounds toward minus infinity, unlike the truncating casts: -1.5/32768
    // is -98304 at 32 bits, and -98304 >> 16 is -2. At 4 bytes the shift is 0.
    case SampleQuantizing::kUpperBitsOf32: return refFullScale32(x) >> (32 - 8 * bytes);
    // Only 8 and 16 bits have a scale here, so callers must keep bytes at 1 or 2. NaN is handled
    // before the clamp, which would let it through. nearbyint follows the current rounding mode;
    // by default ties go to even, so 2.5 gives 2 and 3.5 gives 4.
    case SampleQuantizing::kNearestPowerOfTwo: {
      const double scale = bytes == 1 ? 128.0 : 32768.0;
      double v = d * scale;
      if (!(v == v)) return 0;
      v = std::clamp(v, -scale, scale - 1);
      return int32_t(std::nearbyint(v));
    }
  }
  return 0;
}

// Collects the bytes from the most significant down into the top of a 32-bit word, then shifts
// right arithmetically to extend the sign. Little-endian FE FF becomes 0xFFFE0000, and >> 16 gives
// -2.
int32_t readPacked(const uint8_t* p, uint32_t bytes, bool big) {
  uint32_t u = 0;
  for (uint32_t k = 0; k < bytes; ++k) u |= uint32_t(p[big ? k : bytes - 1 - k]) << (8 * (3 - k));
  return int32_t(u) >> (32 - 8 * bytes);
}
// Floats at and around every limit and rounding edge, and specials.
std::vector<float> edgeFloats() {
  std::vector<float> v = {0.0f,
                          -0.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::quiet_NaN(),
                          INFINITY,
                          -INFINITY,
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          2.0f,
                          -2.0f};
  // A signalling NaN: exponent bits all set, quiet bit clear, mantissa not zero. It is built from
  // its bits, next to the quiet ones above.
  uint32_t nanBits = 0x7F800001u;
  float sNaN;
  std::memcpy(&sNaN, &nanBits, 4);
  v.push_back(sNaN);
  // For each depth's p = 2^b: full scale, the input that reaches p under the p - 1 scale, one step
  // of either scale, half a step (a tie when rounding to nearest), and the highest positive code,
  // each with both signs.
  for (int b : {7, 15, 23, 31}) {
    const double p = std::ldexp(1.0, b);
    for (double c : {1.0, -1.0, p / (p - 1), -p / (p - 1), 1.0 / (p - 1), -1.0 / (p - 1), 1.0 / p, -1.0 / p, 0.5 / p,
                     -0.5 / p, (p - 1) / p, -(p - 1) / p}) {
      float f = float(c);
      // Steps four floats down and then pushes nine going up, so each point is tested with its
      // four nearest neighbours on both sides.
      for (int k = 0; k < 4; ++k) f = std::nextafter(f, -INFINITY);
      for (int k = 0; k < 9; ++k, f = std::nextafter(f, INFINITY)) v.push_back(f);
    }
  }
  return v;
}

// Every (bits / 8, order, mode, mono / stereo) against the reference on the
// given floats, on the loops currently chosen.
void checkPack(const std::vector<float>& in, const char* what) {
  const uint32_t n = uint32_t(in.size());
  // The right channel is the input reversed, so swapped or repeated channels show up as wrong
  // values.
  std::vector<float> r(in.rbegin(), in.rend());
  // The widest frame is two 4-byte samples, hence 8 bytes per frame.
  std::vector<uint8_t> out(size_t(n) * 8 + 8);
  for (SampleQuantizing q : {SampleQuantizing::kSymmetric, SampleQuantizing::kPowerOfTwo,
                             SampleQuantizing::kUpperBitsOf32, SampleQuantizing::kNearestPowerOfTwo}) {
    // kNearestPowerOfTwo stops at 2 bytes because the reference defines it for 8 and 16 bits only.
    for (uint32_t bytes = 1; bytes <= (q == SampleQuantizing::kNearestPowerOfTwo ? 2u : 4u); ++bytes) {
      for (bool big : {false, true}) {
        for (bool stereo : {false, true}) {
          const uint32_t frameBytes = bytes * (stereo ? 2 : 1);
          PackFloatSamples(in.data(), stereo ? r.data() : nullptr, n, out.data(), bytes, big, q);
          // Each combination stops after three bad frames, so one broken loop doesn't flood the
          // log.
          uint32_t bad = 0;
          for (uint32_t i = 0; i < n && bad < 3; ++i) {
            const int32_t got = readPacked(out.data() + size_t(i) * frameBytes, bytes, big);
            const int32_t want = reference(in[i], bytes, q);
            const int32_t gotR = stereo ? readPacked(out.data() + size_t(i) * frameBytes + bytes, bytes, big) : 0;
            const int32_t wantR = stereo ? reference(r[i], bytes, q) : 0;
            if (got != want || gotR != wantR) {
              ++bad;
              ADD_FAILURE() << what << ": mode " << int(q) << " bytes " << bytes << " big " << big << " stereo "
                            << stereo << " x " << std::hexfloat << in[i] << " / " << r[i] << std::defaultfloat
                            << " gives " << got << " / " << gotR << ", wanted " << want << " / " << wantR;
            }
          }
        }
      }
    }
  }
}

// Runs each test once per set of loops: true forces the baseline ones, false leaves the normal
// choice. TearDown goes back to false whatever the parameter was, so the baseline setting doesn't
// carry over into later tests.
class PackedSampleKernels : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { UseBaselineSampleKernelsForTesting(GetParam()); }
  void TearDown() override { UseBaselineSampleKernelsForTesting(false); }
};

TEST_P(PackedSampleKernels, PackingMatchesTheReferenceAtTheLimitsAndAcrossAllFloats) {
  checkPack(edgeFloats(), "edges");
  // A spread over all 2^32 bit patterns (every exponent, both signs).
  std::vector<float> spread;
  // A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. Its period is the
  // full 2^32, so no bit pattern repeats in these 200000 steps, and the fixed seed keeps failures
  // repeatable.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &x, 4);
    spread.push_back(f);
    // Raw bit patterns spread evenly over the exponents, so few fall between one step and full
    // scale. This second value is spread evenly over about -1.01 to 1.01, where quantizing and
    // clipping matter.
    spread.push_back(float(int32_t(x)) * (1.0f / 2147483648.0f) * 1.01f);
  }
  checkPack(spread, "spread");
}

TEST_P(PackedSampleKernels, Every16BitValueBothWays) {
  const uint32_t n = 65536;
  std::vector<int16_t> ints(n);
  for (uint32_t i = 0; i < n; ++i) ints[i] = int16_t(uint16_t(i));
  std::vector<float> f(n), l(n / 2), r(n / 2);
  CXNumericalUtilities::Int16ToFloat(ints.data(), f.data(), n);
  float* lr[2] = {l.data(), r.data()};
  CXNumericalUtilities::Int16ToBufferArray(ints.data(), lr, 2, n / 2);
  for (uint32_t i = 0; i < n; ++i) {
    const float want = float(ints[i]) * (1.0f / 32768.0f);
    // Compares bits because == would accept -0.0 for 0.0. The stereo call reads the same integers
    // as interleaved frames, so value i is in channel i & 1 at frame i / 2.
    ASSERT_EQ(std::bit_cast<uint32_t>(f[i]), std::bit_cast<uint32_t>(want)) << ints[i];
    ASSERT_EQ(std::bit_cast<uint32_t>((i & 1 ? r : l)[i / 2]), std::bit_cast<uint32_t>(want)) << ints[i];
  }
  // And back: the decoded values, and each value's k/32767 with its
  // neighbours, where truncation turns.
  std::vector<float> back(f);
  for (uint32_t i = 0; i < n; ++i) {
    // The division is rounded to float and may land on either side of the exact turning point, so
    // both neighbours are tested too.
    const float k = float(double(int16_t(uint16_t(i))) / 32767.0);
    back.push_back(std::nextafter(k, -INFINITY));
    back.push_back(k);
    back.push_back(std::nextafter(k, INFINITY));
  }
  std::vector<int16_t> mono(back.size()), stereo(back.size() & ~size_t(1));
  CXNumericalUtilities::FloatToInt16(back.data(), mono.data(), uint32_t(back.size()));
  const uint32_t half = uint32_t(back.size() / 2);
  // The stereo input is planar: the first half of back is the left channel, the second half the
  // right. Value i therefore lands at frame i % half of channel i / half.
  const float* in[2] = {back.data(), back.data() + half};
  CXNumericalUtilities::BufferArrayToInt16(in, stereo.data(), 2, half);
  for (size_t i = 0; i < back.size(); ++i) {
    // The expected value comes from the reference, not from the original integer: decoding divides
    // by 32768 but packing multiplies by 32767, so 1 comes back as 0 and 16384 as 16383.
    const int16_t want = refSaturate<int16_t>(double(back[i]) * 32767.0);
    ASSERT_EQ(mono[i], want) << std::hexfloat << back[i];
    if (i < 2 * size_t(half)) {
      const size_t frame = i % half, ch = i / half;
      ASSERT_EQ(stereo[2 * frame + ch], want) << std::hexfloat << back[i];
    }
  }
}

TEST_P(PackedSampleKernels, Every24BitValueBothWays) {
  const uint32_t n = 1u << 24;
  std::vector<uint8_t> packed(size_t(n) * 3);
  for (uint32_t i = 0; i < n; ++i) {
    packed[3 * size_t(i)] = uint8_t(i);
    packed[3 * size_t(i) + 1] = uint8_t(i >> 8);
    packed[3 * size_t(i) + 2] = uint8_t(i >> 16);
  }
  std::vector<float> f(n), l(n / 2), r(n / 2);
  CXNumericalUtilities::Int24ToFloat(packed.data(), f.data(), n);
  float* lr[2] = {l.data(), r.data()};
  ASSERT_EQ(CXNumericalUtilities::Int24ToBufferArray(packed.data(), lr, 2, n / 2), 0);
  // Mismatches are counted and asserted once, instead of running an assertion for each of the 16
  // million values.
  uint32_t bad = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t want = std::bit_cast<uint32_t>(refRead24(&packed[3 * size_t(i)]));
    bad += std::bit_cast<uint32_t>(f[i]) != want;
    bad += std::bit_cast<uint32_t>((i & 1 ? r : l)[i / 2]) != want;
  }
  ASSERT_EQ(bad, 0u);
  // Back, through mono and stereo: the decoded values, then the float just
  // below each value's k/8388607, where truncation turns.
  std::vector<uint8_t>& mono = packed;
  // Mono output reuses the input's storage, which is free to overwrite because f already holds the
  // decoded values.
  std::vector<uint8_t> stereo(size_t(n) * 3);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0) {
      for (uint32_t i = 0; i < n; ++i) {
        // Shifting left and back by 8 sign-extends the 24-bit pattern: 0xFFFFFF becomes -1.
        const float k = float(double(int32_t(i << 8) >> 8) * (1.0 / 8388607.0));
        // Stepping the bits by one moves to the adjacent float. A positive k loses magnitude and a
        // negative one gains it, so both move down. Zero takes the + 1 branch and becomes the
        // smallest positive float, which still packs to 0.
        f[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(k) + (k > 0 ? -1 : 1));
      }
    }
    CXNumericalUtilities::FloatToInt24(f.data(), mono.data(), n);
    const float* in[2] = {f.data(), f.data() + n / 2};
    ASSERT_EQ(CXNumericalUtilities::BufferArrayToInt24(in, stereo.data(), 2, n / 2), 0);
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t want = refSaturate24(double(f[i]) * 8388607.0);
      const size_t frame = i % (n / 2), ch = i / (n / 2);
      if (readPacked(&mono[3 * size_t(i)], 3, false) != want ||
          readPacked(&stereo[6 * frame + 3 * ch], 3, false) != want) {
        // Ends the test once three mismatches have been reported.
        ASSERT_LT(bad, 3u) << "more";
        ++bad;
        ADD_FAILURE() << std::hexfloat << f[i] << " wants " << want;
      }
    }
  }
  EXPECT_EQ(bad, 0u);
}

// Every length up to a few steps, at odd offsets: the output has exactly
// its bytes written, and decoding with accumulate adds.
TEST_P(PackedSampleKernels, ShortAndOddBlocksWriteOnlyTheirBytes) {
  // The factor 1.1 pushes some samples past full scale, so short blocks exercise clipping as well.
  // 80 values cover the 70 frames plus the offset of one.
  std::vector<float> src(80), src2(80);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = float(std::sin(double(i) * 0.7)) * 1.1f;
    src2[i] = -src[i] * 0.5f;
  }
  for (uint32_t bytes = 1; bytes <= 4; ++bytes) {
    for (bool stereo : {false, true}) {
      const uint32_t fb = bytes * (stereo ? 2 : 1);
      for (uint32_t frames = 0; frames <= 70; ++frames) {
        // 8 guard bytes come before the output and 40 after it, so a store that is too wide or
        // misplaced changes an 0xA5. With 0 frames the whole buffer must stay untouched.
        std::vector<uint8_t> out(size_t(frames) * fb + 48, 0xA5);
        PackFloatSamples(src.data() + 1, stereo ? src2.data() + 1 : nullptr, frames, out.data() + 8, bytes, false,
                         SampleQuantizing::kSymmetric);
        for (size_t k = 0; k < 8; ++k) ASSERT_EQ(out[k], 0xA5);
        for (size_t k = 8 + size_t(frames) * fb; k < out.size(); ++k)
          ASSERT_EQ(out[k], 0xA5) << bytes << " " << stereo << " " << frames;
        for (uint32_t i = 0; i < frames; ++i)
          ASSERT_EQ(readPacked(out.data() + 8 + size_t(i) * fb, bytes, false),
                    reference(src[i + 1], bytes, SampleQuantizing::kSymmetric))
              << bytes << " " << stereo << " " << frames << " " << i;

        // Decode what was written, plain and accumulated, both channels
        // and the first channel alone.
        const float scale = std::ldexp(1.0f, -int(8 * bytes - 1));
        // 7.0 lies outside the decoded range of -1 to 1, so a write before or after the block is
        // noticed at index 0 or frames + 1.
        std::vector<float> l(frames + 16, 7.0f), r(frames + 16, 7.0f);
        UnpackFloatSamples(out.data() + 8, frames, stereo ? 2 : 1, bytes, false, l.data() + 1,
                           stereo ? r.data() + 1 : nullptr, false);
        for (uint32_t i = 0; i < frames; ++i) {
          ASSERT_EQ(l[i + 1], float(readPacked(out.data() + 8 + size_t(i) * fb, bytes, false)) * scale);
          if (stereo) {
            ASSERT_EQ(r[i + 1], float(readPacked(out.data() + 8 + size_t(i) * fb + bytes, bytes, false)) * scale);
          }
        }
        ASSERT_EQ(l[0], 7.0f);
        ASSERT_EQ(l[frames + 1], 7.0f);
        std::vector<float> acc(frames + 2, 0.25f);
        // With two channels and no right output, the second channel has to be skipped, not mixed
        // in or read as more frames. The sums can be compared exactly because the expected value
        // is the same single float addition.
        UnpackFloatSamples(out.data() + 8, frames, stereo ? 2 : 1, bytes, false, acc.data() + 1, nullptr, true);
        for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(acc[i + 1], 0.25f + l[i + 1]);
        ASSERT_EQ(acc[0], 0.25f);
        ASSERT_EQ(acc[frames + 1], 0.25f);
      }
    }
  }
}

TEST_P(PackedSampleKernels, BigEndianDecodingMirrorsLittle) {
  std::vector<uint8_t> le(6 * 37), be(6 * 37);
  // A fixed, varied byte pattern. Its 222 bytes hold whole samples at 2 and 3 bytes; at 4 bytes
  // the last two are left out.
  for (size_t i = 0; i < le.size(); ++i) le[i] = uint8_t(i * 2654435761u >> 23);
  for (uint32_t bytes = 2; bytes <= 4; ++bytes) {
    const size_t count = le.size() / bytes;
    for (size_t s = 0; s < count; ++s)
      for (uint32_t k = 0; k < bytes; ++k) be[s * bytes + k] = le[s * bytes + bytes - 1 - k];
    const uint32_t frames = uint32_t(count / 2);
    std::vector<float> a(frames), b(frames), c(frames), d(frames);
    UnpackFloatSamples(le.data(), frames, 2, bytes, false, a.data(), b.data(), false);
    UnpackFloatSamples(be.data(), frames, 2, bytes, true, c.data(), d.data(), false);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
  }
}

// How the thread's float arithmetic now rounds (a sum just off 1 each way).
std::vector<float> roundingProbe() {
  // volatile keeps the sums from being computed at compile time, so they run in the thread's
  // current mode. 2^-30 is less than half the spacing of floats near 1, so the mode alone decides
  // each result: rounding to nearest gives 1 and -1 throughout, while rounding upward lifts the
  // first sum to the next float above 1.
  volatile float one = 1.0f, tiny = 0x1p-30f;
  return {one + tiny, one - tiny, -one + tiny, -one - tiny};
}

// The loops set their own rounding: the caller's mode neither changes the
// results nor is changed by them.
TEST_P(PackedSampleKernels, TheCallersRoundingModeStaysAndChangesNoResult) {
  std::vector<float> in = edgeFloats();
  for (uint32_t i = 0; i < 4096; ++i) in.push_back(float(std::sin(double(i) * 0.37)) * 1.0001f);
  const uint32_t n = uint32_t(in.size());
  std::vector<float> r(in.rbegin(), in.rend());
  for (uint32_t bytes = 1; bytes <= 3; ++bytes) {
    std::vector<uint8_t> want(size_t(n) * 2 * bytes), got(want.size());
    // The expected bytes are made before the loop changes the rounding mode.
    PackFloatSamples(in.data(), r.data(), n, want.data(), bytes, false, SampleQuantizing::kSymmetric);
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
      ASSERT_EQ(std::fesetround(mode), 0);
      const std::vector<float> before = roundingProbe();
      PackFloatSamples(in.data(), r.data(), n, got.data(), bytes, false, SampleQuantizing::kSymmetric);
      const std::vector<float> after = roundingProbe();
      // Back to nearest before the expectations run, so the comparisons, messages and later tests
      // don't inherit the mode. Both probes are taken before this line because it would hide a
      // mode changed by the call.
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(after, before) << bytes << " " << mode;
      EXPECT_EQ(got, want) << bytes << " " << mode;
    }
  }
}

// The parameter becomes the end of the test name, so a failure shows which loops were running.
INSTANTIATE_TEST_SUITE_P(Loops, PackedSampleKernels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Baseline" : "Chosen"; });

}  // namespace
