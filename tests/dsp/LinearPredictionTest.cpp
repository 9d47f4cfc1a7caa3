// Burg linear prediction, residual power and least-squares interpolation:
// the context class on recorded speech with injected clicks, and the
// stand-alone functions on signals whose predictor is known exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundFiles.h"
#include "dsp/CLPCContext.h"
#include "dsp/LPCFunctions.h"
#include "platform/foundation/SystemLog.h"

namespace {

std::vector<float> Sine(size_t n, double w, double amp = 0.5, double phase = 0.3) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = float(amp * std::sin(w * double(i) + phase));
  return v;
}

// Spoken words made by espeak-ng, resampled by sox to 44.1 kHz float.
const std::vector<float>& Speech() {
  // Made once and shared by later callers. The lambda returns a value, so it can use EXPECT but
  // not ASSERT, which returns without one; a failed tool run thus shows up again as too little
  // speech in the test.
  static const std::vector<float> s = [] {
    brevtest::TempDir dir;
    const std::string raw = dir.file("speech.wav"), wav = dir.file("speech44.wav");
    std::string out;
    EXPECT_EQ(brevtest::RunCommand(
                  "espeak-ng -w " + raw + " \"Every old record carries its clicks and its crackle\" 2>&1", &out),
              0)
        << out;
    EXPECT_TRUE(dsptest::Sox(raw + " -r 44100 -e float -b 32 " + wav));
    dsptest::SoundFile f;
    EXPECT_TRUE(dsptest::ReadSoundFile(wav, f));
    return f.floats;
  }();
  return s;
}

}  // namespace

TEST(LPCContext, InitializationWantsMultiplesOfFour) {
  SystemLogCapture log;
  CLPCContext ctx;
  // 1030 leaves a remainder of 2 when divided by 4. The next call shows that order 0 is refused as
  // well, although it divides evenly.
  EXPECT_EQ(ctx.Initialization(16, 1030, 0.001f), 2395);
  EXPECT_EQ(ctx.Initialization(0, 1040, 0.001f), 2395);
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0], "[CLPCContext::Initialization FAILED!!] failed - err:'' - 2395");
  EXPECT_EQ(ctx.Initialization(16, 1040, 0.001f), 0);
  // The fixed noise is the same for every context.
  CLPCContext other;
  ASSERT_EQ(other.Initialization(16, 1040, 0.001f), 0);
  float peak = 0.0f;
  for (int k = 0; k < 1040; ++k) {
    ASSERT_EQ(ctx.GetNoise()[k], other.GetNoise()[k]);
    peak = std::max(peak, std::fabs(ctx.GetNoise()[k]));
  }
  // The third argument bounds the noise, and the lower limit shows that its peak comes close to
  // that bound.
  EXPECT_LE(peak, 0.001f);
  EXPECT_GT(peak, 0.0009f);
}

TEST(LPCContext, SilenceNeedsTheFixedNoise) {
  std::vector<float> zeros(256, 0.0f);
  CLPCContext quiet, noisy;
  ASSERT_EQ(quiet.Initialization(16, 256, 0.0f), 0);
  ASSERT_EQ(noisy.Initialization(16, 256, 0.001f), 0);
  // Silence has no power to predict from, so the estimate fails unless the added noise supplies
  // some.
  EXPECT_EQ(quiet.BurgEstimate(zeros.data(), 256, 1), -1);
  EXPECT_EQ(noisy.BurgEstimate(zeros.data(), 256, 1), 0);
  EXPECT_EQ(quiet.BurgEstimate(zeros.data(), 300, 1), -1);  // longer than the block
}

TEST(LPCContext, VectorVariantStopsOneOrderEarlier) {
  // A sine is an order-2 process: after a few steps the error drop is tiny.
  const double w = 0.1;
  const auto x = Sine(512, w);
  CLPCContext ctx;
  ASSERT_EQ(ctx.Initialization(16, 512, 0.001f), 0);
  ASSERT_EQ(ctx.BurgEstimate(x.data(), 512, 1), 0);
  const uint32_t q = ctx.GetOrder();
  const float power = ctx.GetErrorPower();
  // Order q - 1 is looked at below, so the run must have gone past the two steps a pure sine
  // needs.
  ASSERT_GT(q, 2u);
  ASSERT_LT(q, 16u);  // stopped by the drop, not by the maximum
  EXPECT_LT(ctx.GetErrorDrop(), 1e-6f);
  // Same step, same error power, but without that step's coefficient.
  ASSERT_EQ(ctx.BurgEstimateVector(x.data(), 512, 1), 0);
  EXPECT_EQ(ctx.GetOrder(), q - 1);
  EXPECT_EQ(ctx.GetErrorPower(), power);
  // Copies: copy k starts with k zeros; reversed copies run backwards.
  for (int k = 0; k < 4; ++k) {
    // With k = 2 and order 5, entries 0 and 1 are zero, 2 to 6 hold the coefficients and 7 is zero
    // again. The reversed copy uses the same places but starts with the last coefficient.
    for (int z = 0; z < k; ++z) EXPECT_EQ(ctx.GetCoefficientCopy(k)[z], 0.0f);
    EXPECT_EQ(ctx.GetCoefficientCopy(k)[k], ctx.GetCoefficients()[0]);
    EXPECT_EQ(ctx.GetReversedCopy(k)[k], ctx.GetCoefficients()[ctx.GetOrder() - 1]);
    EXPECT_EQ(ctx.GetCoefficientCopy(k)[k + ctx.GetOrder()], 0.0f);
    EXPECT_EQ(ctx.GetReversedCopy(k)[k + ctx.GetOrder() - 1], ctx.GetCoefficients()[0]);
  }
}

TEST(LPCContext, InterpolatesARemovedSampleAndKeepsFarIndicesApart) {
  const auto clean = Sine(400, 0.07);
  CLPCContext ctx;
  ASSERT_EQ(ctx.Initialization(8, 400, 0.0f), 0);
  ASSERT_EQ(ctx.BurgEstimate(clean.data(), 400, 1), 0);
  auto x = clean;
  const uint32_t one[1] = {200};
  x[200] = 0.0f;
  ASSERT_EQ(ctx.InterpolateSamples(x.data(), 400, one, 1), 0);
  EXPECT_NEAR(x[200], clean[200], 1e-3);

  // A prediction error of order p spans p + 1 neighbouring samples. Two unknowns p + 1 apart never
  // share one, so their matrix entries are zero and each is solved by itself.
  const uint32_t far[2] = {100, 100 + ctx.GetOrder() + 1};
  x = clean;
  x[far[0]] = x[far[1]] = 0.7f;
  ASSERT_EQ(ctx.InterpolateSamples(x.data(), 400, far, 2), 0);
  EXPECT_EQ(ctx.GetMatrixRow(0)[1], 0.0f);
  EXPECT_EQ(ctx.GetMatrixRow(1)[0], 0.0f);
  EXPECT_NEAR(x[far[1]], clean[far[1]], 1e-3);

  // Indices out of order, past the end, or too close to the start are refused
  // before anything is touched.
  x = clean;
  const uint32_t unordered[2] = {50, 40}, beyond[1] = {400}, early[1] = {1};
  EXPECT_EQ(ctx.InterpolateSamples(x.data(), 400, unordered, 2), -1);
  EXPECT_EQ(ctx.InterpolateSamples(x.data(), 400, beyond, 1), -1);
  EXPECT_EQ(ctx.InterpolateSamples(x.data(), 400, early, 1), -1);
  EXPECT_EQ(x, clean);
}

TEST(LPCContext, RepairsClicksInRecordedSpeech) {
  const auto& speech = Speech();
  // Leaves at least 19 full blocks, more than the three that are picked below.
  ASSERT_GT(speech.size(), 20000u);
  float peak = 0.0f;
  for (float v : speech) peak = std::max(peak, std::fabs(v));
  ASSERT_GT(peak, 0.05f);

  // The declicker's set-up: history of maximum order before each block of frames.
  const uint32_t order = 32, frames = 1024, len = frames + order;
  CLPCContext ctx;
  ASSERT_EQ(ctx.Initialization(order, len, 0.001f), 0);

  // The three loudest blocks.
  std::vector<std::pair<double, size_t>> energy;
  // Starting at order leaves 32 samples of history in front of even the first block.
  for (size_t s = order; s + frames < speech.size(); s += frames) {
    double e = 0.0;
    for (size_t i = 0; i < frames; ++i) e += double(speech[s + i]) * speech[s + i];
    energy.emplace_back(e, s);
  }
  // Sorting through reverse iterators puts the largest energy first.
  std::sort(energy.rbegin(), energy.rend());
  for (int b = 0; b < 3; ++b) {
    // Steps back by the order, so x holds 32 history samples followed by the 1024 frames.
    const size_t start = energy[size_t(b)].second - order;
    const std::vector<float> clean(speech.begin() + long(start), speech.begin() + long(start + len));
    std::vector<float> x = clean;
    // Clicks of one to four samples, up to 80 % of the peak.
    const std::vector<uint32_t> clicks = {order + 150, order + 151, order + 152, order + 500,
                                          order + 801, order + 802, order + 803, order + 804};
    const float sizes[] = {0.8f, -0.7f, 0.6f, 0.75f, -0.8f, 0.5f, -0.6f, 0.7f};
    // The clicks are added to the speech, not put in its place, and their indices count from the
    // start of x, history included.
    for (size_t k = 0; k < clicks.size(); ++k) x[clicks[k]] += sizes[k] * peak;

    // The predictor is estimated from the damaged block, as a repair has no clean signal to learn
    // from.
    ASSERT_EQ(ctx.BurgEstimate(x.data(), len, 1), 0) << "block " << b;
    // The clicks stand out in the prediction error.
    ctx.ResidualPowerVector(x.data() + order, frames);
    const float* res = ctx.GetResidual();
    std::vector<float> sorted(res, res + frames);
    std::sort(sorted.begin(), sorted.end());
    // A click disturbs its own residual and up to 32 after it. The three runs touch at most 35 +
    // 33 + 36 = 104 of 1024 values, so the median still describes undisturbed speech.
    const float median = sorted[frames / 2];
    // Takes the first sample of each run. Residual 0 belongs to x[order], hence the subtraction.
    for (uint32_t c : {clicks[0], clicks[3], clicks[4]})
      EXPECT_GT(res[c - order], 50.0f * median) << "block " << b << " click " << c;
    EXPECT_GT(ctx.GetResidualMaximum(), 1e-14f);

    ASSERT_EQ(ctx.InterpolateSamples(x.data(), len, clicks.data(), uint32_t(clicks.size())), 0);
    float worst = 0.0f;
    // Covers the whole block, so a change to samples that were not listed would fail too.
    for (uint32_t i = 0; i < len; ++i) worst = std::max(worst, std::fabs(x[i] - clean[i]));
    EXPECT_LT(worst, 0.05f * peak) << "block " << b;
  }
}

TEST(LPCContext, ResidualVariantsAgree) {
  auto x = Sine(600, 0.05);
  x[300] += 0.4f;
  CLPCContext ctx;
  ASSERT_EQ(ctx.Initialization(8, 600, 0.0f), 0);
  ASSERT_EQ(ctx.BurgEstimate(x.data() + 16, 560, 1), 0);
  const float* block = x.data() + 16;
  // Starts 8 samples into the block, so that the largest possible order still finds its past
  // samples inside it.
  ctx.ResidualPowerVector(block + 8, 500);
  // Copied because the next variant writes its results to the same residual buffer.
  const std::vector<float> vec(ctx.GetResidual(), ctx.GetResidual() + 500);
  const float vecMax = ctx.GetResidualMaximum();
  ctx.ResidualPowerForward(block + 8, 500);
  for (int i = 0; i < 500; ++i) ASSERT_NEAR(ctx.GetResidual()[i], vec[size_t(i)], 1e-6f) << i;
  EXPECT_NEAR(ctx.GetResidualMaximum(), vecMax, 1e-6f);
  // The click at 300 gives the largest forward errors at and just after it.
  const long at = std::max_element(vec.begin(), vec.end()) - vec.begin();
  // Residual 0 is x[16 + 8], so the click at 300 appears at 300 - 24 = 276. It stays in the
  // prediction for as many samples as the order, which sets the upper limit.
  EXPECT_GE(at, 300 - 16 - 8);
  EXPECT_LE(at, 300 - 16 - 8 + long(ctx.GetOrder()));
  ctx.ResidualPowerMinimum(block + 8, 500);
  EXPECT_LE(ctx.GetResidualMaximum(), vecMax);
  // Takes no samples, so it works on what the earlier calls left in the context.
  ctx.ResidualPowerBlock();
  const float blockMean = ctx.GetResidualMean();
  ctx.ResidualPowerBlockVector();
  EXPECT_NEAR(ctx.GetResidualMean(), blockMean, 1e-6f);
}

TEST(LPCFunctions, EstimateFindsThePredictorOfASine) {
  const double w = 0.2;
  const auto x = Sine(1000, w);
  float a[512];
  uint32_t order = 0;
  float power = 0.0f;
  EXPECT_EQ(LPCEstimate(x.data(), 1000, 1, 0, &order, &power, 0.0f, a), -1);
  EXPECT_EQ(LPCEstimate(x.data(), 5000, 1, 8, &order, &power, 0.0f, a), -1);  // past its arrays
  ASSERT_EQ(LPCEstimate(x.data(), 1000, 1, 2, &order, &power, 0.0f, a), 0);
  EXPECT_EQ(order, 2u);
  // A sine obeys x[n] = 2 cos(w) x[n-1] - x[n-2]; for w = 0.2 the first coefficient is about
  // 1.960.
  EXPECT_NEAR(a[0], 2.0 * std::cos(w), 1e-3);
  EXPECT_NEAR(a[1], -1.0, 1e-3);
  // Fixes the noise sequence, so that the order reached below is the same on every run.
  LPCEstimateSeed(1);
  ASSERT_EQ(LPCEstimate(x.data(), 1000, 1, 16, &order, &power, 0.001f, a), 0);
  EXPECT_GE(order, 2u);
  EXPECT_LT(order, 16u);
}

TEST(LPCFunctions, ScatteredInterpolationAndItsRangeCheck) {
  const double w = 0.15;
  const float a[2] = {float(2.0 * std::cos(w)), -1.0f};
  // Work space for the equations, one row pointer per unknown; the five unknowns below fit into 8
  // by 8.
  std::vector<std::vector<float>> rows(8, std::vector<float>(8));
  float* m[8];
  for (int i = 0; i < 8; ++i) m[i] = rows[size_t(i)].data();

  auto x = Sine(300, w);
  const auto clean = x;
  EXPECT_EQ(LSARInterpolate(x.data(), 300, nullptr, 0, 2, a, m, true), 0);
  EXPECT_EQ(x, clean);

  // At order 2 the neighbours 40 to 42 depend on each other and must be solved together, while 100
  // and 250 stand alone.
  const uint32_t u[5] = {40, 41, 42, 100, 250};
  for (uint32_t i : u) x[i] = 0.9f;
  ASSERT_EQ(LSARInterpolate(x.data(), 300, u, 5, 2, a, m, true), 0);
  for (uint32_t i : u) EXPECT_NEAR(x[i], clean[i], 1e-3) << i;

  // A sine of 1.5 cannot be restored inside the range: the gap stays silent.
  auto loud = Sine(300, w, 1.5, 0.0);
  // The sample nearest the second crest: 7.854 / 0.15 = 52.4, so 52, where the sine is about
  // 1.498. The phase of 0 passed above is what makes this formula hold.
  const uint32_t top = uint32_t(std::lround((M_PI / 2 + 2 * M_PI) / w));
  const uint32_t v[1] = {top};
  ASSERT_EQ(LSARInterpolate(loud.data(), 300, v, 1, 2, a, m, true), -1);
  EXPECT_EQ(loud[top], 0.0f);
  // With the range check off the same gap is solved. The zero left there does no harm, since an
  // unknown's old value is not used.
  ASSERT_EQ(LSARInterpolate(loud.data(), 300, v, 1, 2, a, m, false), 0);
  EXPECT_GT(loud[top], 1.0f);
  const uint32_t outside[1] = {300};
  EXPECT_EQ(LSARInterpolate(loud.data(), 300, outside, 1, 2, a, m, false), -1);
}

TEST(LPCFunctions, GapInterpolationThroughTheToeplitzSolver) {
  const double w = 0.1;
  const float a[2] = {float(2.0 * std::cos(w)), -1.0f};
  const uint32_t p = 2, gap = 40;
  // The gap fills samples 2 to 41, with p known samples on either side to tie it down.
  auto x = Sine(2 * p + gap, w);
  const auto clean = x;
  ASSERT_EQ(LSARInterpolateGap(x.data(), gap, p, a), 0);
  for (uint32_t i = p; i < p + gap; ++i) EXPECT_NEAR(x[i], clean[i], 2e-3) << i;

  // Order 0: an identity system, the gap becomes silence.
  auto y = Sine(gap, w);
  // At order 0 there are no known samples around the gap and no coefficients are needed, so the
  // pointer may be null.
  ASSERT_EQ(LSARInterpolateGap(y.data(), gap, 0, nullptr), 0);
  for (float v : y) EXPECT_EQ(v, 0.0f);
  std::vector<float> big(8000);
  // The buffer would hold both requests, so the refusals come from the function's own limits: one
  // on the gap length, one reached by gap and order together.
  EXPECT_EQ(LSARInterpolateGap(big.data(), 3073, p, a), -1);
  EXPECT_EQ(LSARInterpolateGap(big.data(), 3000, 600, a), -1);
}
