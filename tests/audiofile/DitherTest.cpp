/*
 * Measures the noise a dither adds by feeding it constant input, subtracting that input and
 * scaling the rest to steps of the target depth, where limits and variance are easy to state.
 * Other tests cover refused arguments, the private random generator and the search for the span
 * that a lower depth would alter. A CDither gets its type and depth from Initialize before Process
 * runs, and SetDitherType can then change the type alone. The noise sequence is repeatable, so the
 * statistical checks do not vary from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audiofile/CDither.h"
#include "audiofile/DitherRandom.h"
#include "platform/foundation/SystemLog.h"

TEST(Dither, SixteenBitsOnSilenceStayWithinTwoStepsAroundZero) {
  CDither d;
  ASSERT_EQ(d.Initialize(1, 16), 0);
  // The step is a power of two and exact in a double, so plain equality is fine.
  EXPECT_EQ(d.GetStep(), 1.0 / 32768.0);
  std::vector<float> silence(200000, 0.0f), out(silence.size());
  ASSERT_EQ(d.Process(silence.data(), out.data(), uint32_t(out.size()), false, nullptr), 0);
  double sum = 0.0, sumSq = 0.0;
  float lo = 0, hi = 0;
  for (float v : out) {
    const double lsb = double(v) * 32768.0;
    sum += lsb;
    sumSq += lsb * lsb;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LE(hi, 2.0f / 32768.0f);
  EXPECT_GE(lo, -2.0f / 32768.0f);
  EXPECT_GT(hi, 1.0f / 32768.0f);  // it does reach beyond one step
  const double mean = sum / double(out.size());
  EXPECT_LT(std::fabs(mean), 0.01);
  // Difference of two uniform values on -1 ... 1: variance 2/3 step^2.
  EXPECT_NEAR(sumSq / double(out.size()), 2.0 / 3.0, 0.02);
}

TEST(Dither, RectangularTypesAddAtMostOneStep) {
  for (uint32_t type : {0u, 2u, 3u}) {
    CDither d;
    ASSERT_EQ(d.Initialize(1, 24), 0);
    EXPECT_EQ(d.GetStep(), 1.0 / 8388608.0);
    ASSERT_EQ(d.SetDitherType(type), 0);
    // Floats just above 0.25 lie 2^-25 apart, a quarter of a 24-bit step, so rounding the output
    // cannot push noise of one step past the limit of 1.0.
    std::vector<float> in(50000, 0.25f), out(in.size());
    ASSERT_EQ(d.Process(in.data(), out.data(), uint32_t(in.size()), false, nullptr), 0);
    double sumSq = 0.0;
    for (float v : out) {
      const double lsb = (double(v) - 0.25) * 8388608.0;
      ASSERT_LE(std::fabs(lsb), 1.0);
      sumSq += lsb * lsb;
    }
    // A uniform value on -1 ... 1 has the variance 2^2 / 12 = 1/3, half that of the two-value
    // noise.
    EXPECT_NEAR(sumSq / double(out.size()), 1.0 / 3.0, 0.02) << type;
  }
}

TEST(Dither, BadDepthsLeaveTheSignalUnchanged) {
  SystemLogCapture log;
  for (int32_t bits : {1, 0, 33}) {
    CDither d;
    // Cleared for each depth, so the four lines counted below come from one failed Initialize.
    log.clear();
    EXPECT_EQ(d.Initialize(1, bits), -50);
    EXPECT_EQ(d.GetStep(), 0.0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[CDither::SetDitherBitLevel FAILED] failed - err:'\xFF\xFF\xFF\xCE' - -50");
    EXPECT_EQ(lines[2], "[CDither::Initialize FAILED] failed - err:'\xFF\xFF\xFF\xCE' - -50");
    float in[3] = {0.1f, -0.2f, 0.3f}, out[3] = {1, 1, 1};
    // With true the result is added to what the output holds, hence 1 + 0.1. After the failed
    // Initialize the step is 0 and no noise is mixed in, which makes exact comparison possible.
    ASSERT_EQ(d.Process(in, out, 3, true, nullptr), 0);
    EXPECT_EQ(out[0], 1.0f + 0.1f);
    EXPECT_EQ(out[1], 1.0f - 0.2f);
  }
  CDither d;
  // A refused type leaves the previous one in place, here the default 1.
  EXPECT_EQ(d.SetDitherType(4), -50);
  EXPECT_EQ(d.GetDitherType(), 1);
  ASSERT_EQ(d.Initialize(7, 16), 0);  // Initialize does not check the type
  EXPECT_EQ(d.GetDitherType(), 7);
  EXPECT_EQ(d.GetDitherBitLevel(), 16);
  float x = 0;
  EXPECT_EQ(d.Process(nullptr, &x, 1, false, nullptr), -50);
}

TEST(Dither, OwnGeneratorIsTheUnseededCLibrarySequenceAndUndisturbed) {
  // With seed 1 the private generator yields what rand() yields before any srand.
  std::srand(1);
  DitherRandom r;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(r.Next(), std::rand()) << i;

  // Two dithers give the same noise whatever else draws from rand().
  CDither a, b;
  a.Initialize(1, 16);
  b.Initialize(1, 16);
  std::vector<float> in(256, 0.0f), oa(256), ob(256);
  a.Process(in.data(), oa.data(), 256, false, nullptr);
  // These draws would shift b's noise if the dithers took their values from the shared rand().
  for (int i = 0; i < 100; ++i) (void)std::rand();
  b.Process(in.data(), ob.data(), 256, false, nullptr);
  EXPECT_EQ(oa, ob);
}

TEST(Dither, OnlyTheSpanTheDepthWouldChangeIsDithered) {
  const float step16 = 1.0f / 32768.0f;
  struct Case {
    const char* name;
    std::vector<float> x;
    int32_t bits;
    bool requantised;
    uint32_t first, end;
  };
  // The end is exclusive. In the third case samples 2 and 4 fall between 16-bit steps, so the span
  // is 2 to 5 and takes in the exact zero at 3. Full scale would be step 32768, one above the
  // highest 16-bit value 32767, so it counts as changed.
  const Case cases[] = {
      {"16-bit samples at 16 bits", {0.0f, 3 * step16, -32768 * step16, 32767 * step16}, 16, false, 0, 0},
      {"silence", std::vector<float>(64, 0.0f), 16, false, 0, 0},
      {"half a step inside silence", {0, 0, 0.5f * step16, 0, 0.25f * step16, 0, 0}, 16, true, 2, 5},
      {"full scale clips at 16 bits", {0, 1.0f, 0}, 16, true, 1, 2},
      {"16-bit samples at 24 bits", {5 * step16, -7 * step16}, 24, false, 0, 0},
      {"24-bit step at 16 bits", {0, 1.0f / 8388608.0f}, 16, true, 1, 2},
  };
  for (const Case& c : cases) {
    uint32_t first = 99, end = 99;
    EXPECT_EQ(CDither::RequantisedSpan(c.x.data(), uint32_t(c.x.size()), c.bits, &first, &end), c.requantised)
        << c.name;
    if (!c.requantised) continue;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
  // Dithering in place leaves everything outside the span untouched.
  CDither d;
  ASSERT_EQ(d.Initialize(1, 16), 0);
  std::vector<float> x = cases[2].x;
  ASSERT_EQ(d.ProcessWhereRequantised(x.data(), uint32_t(x.size())), 0);
  // Samples 2 to 4 are left out because they lie in the span and may carry noise.
  for (size_t i : {0u, 1u, 5u, 6u}) EXPECT_EQ(x[i], 0.0f) << i;
  std::vector<float> exact = cases[0].x;
  ASSERT_EQ(d.ProcessWhereRequantised(exact.data(), uint32_t(exact.size())), 0);
  EXPECT_EQ(exact, cases[0].x);
}
