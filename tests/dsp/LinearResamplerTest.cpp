/*
 * Checks linear resampling against outputs worked by hand and against a second instance given the
 * same signal in another way. The usual path is Initialize with a channel count, then Process with
 * an input and an output frame count, whose ratio sets the step between output positions. The
 * phase and the last input frame of each channel carry over to the next call. The last test
 * instead passes the step itself and first asks how many input frames a block needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/CLinearResampler.h"
#include "platform/foundation/SystemLog.h"

namespace {

// The slow ramp keeps the sine's cycles from repeating, so frames read from a wrong offset give
// other values.
std::vector<float> Signal(size_t n, float scale = 1.0f) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = scale * float(std::sin(0.37 * double(i)) + 0.01 * double(i));
  return v;
}

}  // namespace

// The step is 4 / 8 = 0.5, so the outputs lie at 0, 0.5, 1 up to 3.5. Position 3.5 needs a frame
// that has not come yet, so the last output repeats 3. The phase stays on that position, 3.5 - 4 =
// -0.5 seen from the next block, and the next call computes it again with both neighbours known.
TEST(LinearResampler, FourToEightThenSeamless) {
  CLinearResampler r;
  ASSERT_EQ(r.Initialize(1), 0);
  const float a[4] = {0, 1, 2, 3};
  float out[8];
  uint32_t produced = 0;
  ASSERT_EQ(r.Process(a, 4, out, 8, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 8u);
  EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3}));
  EXPECT_EQ(r.GetPhase(), -0.5);
  const float b[4] = {10, 20, 30, 40};
  // Outputs now lie at -0.5, 0, 0.5 up to 3, so the eighth falls right on 40 and nothing is held.
  ASSERT_EQ(r.Process(b, 4, out, 8, produced, false, nullptr), 0);
  EXPECT_EQ(out[0], 6.5f);  // halfway between 3 and 10
  EXPECT_EQ(out[1], 10.0f);
  EXPECT_EQ(out[7], 40.0f);
  EXPECT_EQ(r.GetPhase(), -0.5);
}

// A step of 2 takes frames 0, 2, 4 and 6; the next position, 8, is frame 0 of the following block,
// hence phase 0. The history holds the last input frame, 7 and 0 here, although no output landed
// on it.
TEST(LinearResampler, EightToFourAndOneToOne) {
  CLinearResampler r;
  ASSERT_EQ(r.Initialize(2), 0);
  const float in0[8] = {0, 1, 2, 3, 4, 5, 6, 7}, in1[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  float o0[8] = {}, o1[8] = {};
  const float* ins[2] = {in0, in1};
  float* outs[2] = {o0, o1};
  uint32_t produced = 0;
  ASSERT_EQ(r.Process(ins, 2, 8, outs, 4, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 4u);
  EXPECT_EQ(std::vector<float>(o0, o0 + 4), (std::vector<float>{0, 2, 4, 6}));
  EXPECT_EQ(std::vector<float>(o1, o1 + 4), (std::vector<float>{7, 5, 3, 1}));
  EXPECT_EQ(r.GetPhase(), 0.0);
  EXPECT_EQ(r.GetHistory(1), 0.0f);

  // 1:1 adds the input, resets the phase and keeps the history.
  ASSERT_EQ(r.Process(ins, 2, 3, outs, 3, produced, true, nullptr), 0);
  EXPECT_EQ(produced, 3u);
  EXPECT_EQ(o0[1], 2.0f + 1.0f);
  EXPECT_EQ(o1[2], 3.0f + 5.0f);
  // Still the 7 from the block of eight; the last frame this call read was 2.
  EXPECT_EQ(r.GetHistory(0), 7.0f);

  // Zero frames on either side: nothing written, state unchanged.
  ASSERT_EQ(r.Process(ins, 2, 0, outs, 4, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 0u);
  ASSERT_EQ(r.Process(ins, 2, 8, outs, 0, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(o0[0], 0.0f);
  EXPECT_EQ(r.GetHistory(0), 7.0f);
}

TEST(LinearResampler, BlocksOfVaryingSizeEqualOneBlock) {
  // Ratios whose step is exact in binary, so both runs take the same positions.
  struct Case {
    uint32_t in, out;
  } ratios[] = {{1, 2}, {3, 4}, {5, 4}, {2, 1}, {3, 2}};
  const uint32_t mult[] = {1, 7, 2, 13, 3, 1, 25, 4};
  for (const Case& c : ratios) {
    uint32_t blocks = 0;
    for (uint32_t m : mult) blocks += m;
    // The multipliers add up to 56, and the extra 1 is the shared first block: 171 frames in and
    // 228 out for 3:4.
    const size_t nIn = size_t(c.in) * (blocks + 1), nOut = size_t(c.out) * (blocks + 1);
    const std::vector<float> x0 = Signal(nIn), x1 = Signal(nIn, -0.5f);

    CLinearResampler one, many;
    ASSERT_EQ(one.Initialize(2), 0);
    ASSERT_EQ(many.Initialize(2), 0);
    // The runs start from different fill values, 0 and 0.25, so an output left unwritten shows up
    // as a mismatch.
    std::vector<float> a0(nOut), a1(nOut), b0(nOut, 0.25f), b1(nOut, 0.25f);
    uint32_t produced = 0;
    // Same first block for both, so both start from the same phase.
    {
      const float* ins[2] = {x0.data(), x1.data()};
      float* oa[2] = {a0.data(), a1.data()};
      float* ob[2] = {b0.data(), b1.data()};
      // For 1:2 and 3:4 this block ends on a held frame, as in the first test. Later blocks start
      // at a negative phase and hold nothing, so a first block of another size would put the held
      // frame elsewhere.
      one.Process(ins, 2, c.in, oa, c.out, produced, false, nullptr);
      many.Process(ins, 2, c.in, ob, c.out, produced, false, nullptr);
    }
    {
      const float* ins[2] = {x0.data() + c.in, x1.data() + c.in};
      float* oa[2] = {a0.data() + c.out, a1.data() + c.out};
      ASSERT_EQ(one.Process(ins, 2, uint32_t(nIn - c.in), oa, uint32_t(nOut - c.out), produced, false, nullptr), 0);
      EXPECT_EQ(produced, nOut - c.out);
    }
    size_t pi = c.in, po = c.out;
    for (uint32_t m : mult) {
      const float* ins[2] = {x0.data() + pi, x1.data() + pi};
      float* ob[2] = {b0.data() + po, b1.data() + po};
      ASSERT_EQ(many.Process(ins, 2, c.in * m, ob, c.out * m, produced, false, nullptr), 0);
      EXPECT_EQ(produced, c.out * m);
      pi += c.in * m;
      po += c.out * m;
    }
    EXPECT_EQ(a0, b0) << c.in << ":" << c.out;
    EXPECT_EQ(a1, b1) << c.in << ":" << c.out;
    EXPECT_EQ(one.GetPhase(), many.GetPhase());
  }
}

// Each channel of a multichannel stream comes out as that channel resampled
// alone, written or added, whatever the channel count (stereo and mono take
// their own loops).
TEST(LinearResampler, EachChannelAsIfAlone) {
  // The step changes on the way: 441 to 480 and 147 to 160 are both 0.91875, 1 to 2 is 0.5. The
  // instances live through all the blocks, so each ratio takes up the phase and history the last
  // one left.
  const uint32_t blocks[][2] = {{441, 480}, {147, 160}, {441, 480}, {1, 2}, {512, 470}};
  for (uint32_t channels : {1u, 2u, 3u, 5u})
    for (bool accumulate : {false, true}) {
      CLinearResampler all;
      ASSERT_EQ(all.Initialize(channels), 0);
      std::vector<CLinearResampler> alone(channels);
      for (auto& r : alone) ASSERT_EQ(r.Initialize(1), 0);
      for (const auto& b : blocks) {
        std::vector<std::vector<float>> x, y, z;
        std::vector<const float*> ins;
        std::vector<float*> outs;
        for (uint32_t c = 0; c < channels; ++c) {
          // A different scale per channel makes swapped channels visible. z copies the fill of y,
          // so the adding runs add onto equal values.
          x.push_back(Signal(b[0], 1.0f - 0.3f * float(c)));
          y.emplace_back(b[1], 0.125f * float(c + 1));
          z.push_back(y.back());
        }
        for (uint32_t c = 0; c < channels; ++c) {
          ins.push_back(x[c].data());
          outs.push_back(y[c].data());
        }
        uint32_t produced = 0;
        ASSERT_EQ(all.Process(ins.data(), uint16_t(channels), b[0], outs.data(), b[1], produced, accumulate, nullptr),
                  0);
        for (uint32_t c = 0; c < channels; ++c) {
          uint32_t one = 0;
          ASSERT_EQ(alone[c].Process(x[c].data(), b[0], z[c].data(), b[1], one, accumulate, nullptr), 0);
          EXPECT_EQ(one, produced);
          EXPECT_EQ(y[c], z[c]) << channels << " channels, channel " << c << (accumulate ? ", added" : "");
        }
      }
    }
}

TEST(LinearResampler, AccumulatesAndLimitsChannels) {
  CLinearResampler r;
  ASSERT_EQ(r.Initialize(1), 0);
  const float in[2] = {1, 3};
  float o0[4] = {1, 1, 1, 1}, o1[4] = {5, 5, 5, 5};
  const float* ins[2] = {in, in};
  float* outs[2] = {o0, o1};
  uint32_t produced = 0;
  ASSERT_EQ(r.Process(ins, 2, 2, outs, 4, produced, true, nullptr), 0);
  EXPECT_EQ(std::vector<float>(o0, o0 + 4), (std::vector<float>{2, 3, 4, 4}));  // 4th holds 3
  EXPECT_EQ(o1[0], 5.0f);                                                       // not initialised for a second channel
}

// With no channel set up nothing is written, yet the call succeeds, reports its eight frames and
// moves the phase as in the first test.
TEST(LinearResampler, UninitialisedAdvancesThePhaseOnly) {
  CLinearResampler r;
  const float in[4] = {1, 2, 3, 4};
  float out[8] = {};
  uint32_t produced = 0;
  ASSERT_EQ(r.Process(in, 4, out, 8, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 8u);
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_EQ(r.GetPhase(), -0.5);
}

TEST(LinearResampler, InitializeAndClear) {
  SystemLogCapture log;
  CLinearResampler r;
  ASSERT_EQ(r.Initialize(2), 0);
  const float in[4] = {1, 2, 3, 4};
  float out[8];
  uint32_t produced = 0;
  r.Process(in, 4, out, 8, produced, false, nullptr);
  EXPECT_EQ(r.Initialize(0), -50);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "[CLinearResampler::Initialize] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  // The refused channel count leaves the earlier setup, phase and history in place.
  EXPECT_EQ(r.GetHistoryChannels(), 2u);
  EXPECT_EQ(r.GetPhase(), -0.5);
  EXPECT_EQ(r.GetHistory(0), 4.0f);
  EXPECT_EQ(r.ClearHistory(), 0);
  EXPECT_EQ(r.GetPhase(), 0.0);
  EXPECT_EQ(r.GetHistory(0), 0.0f);
  const float* ins[2] = {in, in};
  float* outs[2] = {out, out};
  EXPECT_EQ(r.ProcessSingleChannelArray(ins, 2, 4, outs, 8, produced, false, nullptr), -50);
}

TEST(LinearResampler, FixedStepBlocksOfAnySizeEqualOneBlock) {
  const std::vector<float> x = Signal(3000);
  for (double step : {0.37, 1.0, 2.5}) {
    CLinearResampler whole, pieces;
    ASSERT_EQ(whole.Initialize(1), 0);
    ASSERT_EQ(pieces.Initialize(1), 0);
    const uint32_t n = 900;
    const uint32_t need = whole.FramesToReadByStep(n, step);
    ASSERT_LE(need, x.size());
    std::vector<float> a(n), b;
    const float* in = x.data();
    float* out = a.data();
    ASSERT_EQ(whole.ResampleByStep(&in, 1, need, &out, n, step), n);
    // The first output is the first frame; each lies on the line between its two frames.
    EXPECT_EQ(a[0], x[0]);
    // For step 0.37 output 5 lies at 1.85: frame 1 plus 0.85 of the way to frame 2.
    EXPECT_NEAR(
        a[5], x[size_t(5 * step)] + (x[size_t(5 * step) + 1] - x[size_t(5 * step)]) * (5 * step - std::floor(5 * step)),
        1e-5);
    uint32_t at = 0;
    for (uint32_t block : {1u, 7u, 64u, 100u, 333u, 395u}) {
      // Asked anew before each block; the input then moves on by exactly k, so no frame is given
      // twice or left out.
      const uint32_t k = pieces.FramesToReadByStep(block, step);
      std::vector<float> o(block);
      const float* from = x.data() + at;
      float* to = o.data();
      ASSERT_EQ(pieces.ResampleByStep(&from, 1, k, &to, block, step), block);
      b.insert(b.end(), o.begin(), o.end());
      at += k;
    }
    ASSERT_EQ(b.size(), size_t(n));
    // 0.37 has no exact binary form, so positions may round differently in the two runs; hence a
    // tolerance.
    for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << "step " << step << " frame " << i;
  }
}
