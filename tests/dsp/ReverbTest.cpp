/*
 * Checks three reverbs built from delay lines and all-pass stages: a feedback delay network, a
 * pair of serial all-pass chains, and a parallel form with a fourth line. The tests pin down the
 * delay lengths and gains that the controls lead to, then feed in an impulse and examine the time,
 * size and energy of what comes back. They also fix the behaviour callers depend on: the parameter
 * ranges, the log text of failures, the largest block handled in one call, and silence while
 * another holder has the lock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ThreadProbe.h"
#include "dsp/CAllPassReverb.h"
#include "dsp/CFDNReverb.h"
#include "dsp/CPAllPassReverb.h"
#include "platform/foundation/SystemLog.h"

namespace {

// The impulse response in blocks of 4096 frames.
template <typename Run>
std::vector<float> ImpulseResponse(size_t n, Run run) {
  std::vector<float> y(n, 0.0f);
  y[0] = 1.0f;
  // The blocks run in place and in order, as each continues from the state the last one left. 4096
  // stays under the reverbs' limit of 8192 frames, past which the rest of a block is not
  // processed.
  for (size_t at = 0; at < n; at += 4096) run(y.data() + at, uint32_t(std::min<size_t>(4096, n - at)));
  return y;
}

// Sum of squares over the half-open range from `from` up to, but not including, `to`.
double Energy(const std::vector<float>& y, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += double(y[i]) * y[i];
  return e;
}

bool AllFinite(const std::vector<float>& y) {
  for (float v : y)
    if (!std::isfinite(v)) return false;
  return true;
}

// The damper's first coefficient at its frequency of 0.2 cycles per sample, about 0.715. The echo
// tests rely on it and so leave the damping unchanged.
const double kDamperB0 = 1.0 - std::exp(-2.0 * M_PI * 0.2);

}  // namespace

TEST(FDNReverb, LineLengthsArePrimesFromTheMillisecondRange) {
  CFDNReverb r;
  EXPECT_EQ(r.GetBlockLimit(), 0u);
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  EXPECT_EQ(r.GetBlockLimit(), 8192u);
  // The three lines sit at 60, 50 and 40 ms, so the shortest lies a third of the range above the
  // 30 ms asked for. At 44100 Hz these are 2646, 2205 and 1764 frames, each moved up to the next
  // prime. The diffusers use a tenth of the times: 264.6 frames becomes 269.
  const double lines[3] = {2647, 2207, 1777}, diffusers[3] = {269, 223, 179};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Line(i)->GetDelay(), lines[i]) << i;
    // 200 ms at 44100 Hz is 8820 frames, plus two.
    EXPECT_EQ(r.Line(i)->GetRingLength(), 8822u);
    EXPECT_EQ(r.Diffuser(i)->GetDelay(), diffusers[i]) << i;
    EXPECT_FLOAT_EQ(float(r.Diffuser(i)->GetGain()), 0.6f);
  }
  // Shortest above longest: three equal lines.
  ASSERT_EQ(r.Initialize(44100.0f, 60.0f, 30.0f), 0);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(r.Line(i)->GetDelay(), 2647.0);
  ASSERT_EQ(r.SetDelayLinesRange(30.0f, 60.0f), 0);
  EXPECT_EQ(r.Line(2)->GetDelay(), 1777.0);
  EXPECT_EQ(r.Diffuser(2)->GetDelay(), 179.0);
}

TEST(FDNReverb, WithoutDecayTheFirstEchoIsTheShortestLineDampedAndDiffused) {
  CFDNReverb r;
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  ASSERT_EQ(r.SetDecay(0.0f), 0);
  // A zero matrix cuts the feedback between the lines, so each line gives a single pass that can
  // be worked out by hand.
  EXPECT_EQ(r.GetMatrix(0, 0), 0.0f);
  const std::vector<float> y = ImpulseResponse(3000, [&](float* b, uint32_t n) { r.ProcessInPlace(b, n, nullptr); });
  for (size_t i = 0; i < 1778; ++i) ASSERT_EQ(y[i], 0.0f) << i;
  // Line of 1777 frames, the damper one sample behind, the diffuser's -g (0.55 at decay 0),
  // output gain 0.25.
  EXPECT_FLOAT_EQ(float(r.Diffuser(0)->GetGain()), 0.55f);
  // 0.25 * -0.55 * 0.715 is about -0.098.
  EXPECT_FLOAT_EQ(y[1778], float(0.25 * -0.55 * kDamperB0));
}

TEST(FDNReverb, ImpulseResponseDecaysAndStaysFinite) {
  for (float decay : {0.5f, 1.0f}) {
    CFDNReverb r;
    ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
    ASSERT_EQ(r.SetDecay(decay), 0);
    EXPECT_FLOAT_EQ(r.GetMatrix(1, 0), float(decay * -1.0 / 3.0));
    const std::vector<float> y =
        ImpulseResponse(44100 * 3, [&](float* b, uint32_t n) { r.ProcessInPlace(b, n, nullptr); });
    ASSERT_TRUE(AllFinite(y)) << decay;
    const double early = Energy(y, 0, 22050), late = Energy(y, 44100 * 3 - 22050, 44100 * 3);
    EXPECT_GT(early, 0.0);
    // The last half second is compared with the first. Below full decay the energy must have
    // dropped by 60 dB, a factor of 1e-6; at 1.0 the matrix is at full strength and a drop to half
    // is enough.
    EXPECT_LT(late, early * (decay < 1.0f ? 1e-6 : 0.5)) << decay;
  }
}

TEST(FDNReverb, BlockLimitErrorsAndControls) {
  SystemLogCapture log;
  CFDNReverb r;
  std::vector<float> in(10000, 0.0f), out(10000, 7.0f);
  // The block limit is still 0 before Initialize, so the call succeeds without touching the
  // output.
  ASSERT_EQ(r.Process(in.data(), out.data(), 100, false, nullptr), 0);  // nothing to process yet
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(r.SetDelayLinesRange(30.0f, 60.0f), kCXErrNilP);
  EXPECT_EQ(r.Initialize(0.0f, 30.0f, 60.0f), kCXErrAsrt);
  EXPECT_EQ(r.Initialize(-44100.0f, 30.0f, 60.0f), kCXErrAsrt);
  // At 8000 Hz the 200 ms rings hold 1600 frames: a 250 ms line does not fit.
  EXPECT_EQ(r.Initialize(8000.0f, 250.0f, 250.0f), -50);
  EXPECT_EQ(r.GetBlockLimit(), 0u);
  ASSERT_EQ(log.lines().size() >= 4, true);
  EXPECT_EQ(log.lines()[0], "[ CPAllPassReverb::SetDelayLinesRange] failed - err:'nilP' - 1852402768");
  EXPECT_EQ(log.lines()[2], "[CFDNReverb::Initialize FAILED] failed - err:'asrt' - 1634955892");

  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  // Success is returned although just the first 8192 of 10000 frames are written, so a caller has
  // to split longer blocks itself.
  ASSERT_EQ(r.Process(in.data(), out.data(), 10000, false, nullptr), 0);
  EXPECT_EQ(out[8191], 0.0f);
  EXPECT_EQ(out[8192], 7.0f);  // past the block limit: untouched
  // Kept to show that a refused decay leaves the matrix as it was.
  const float m = r.GetMatrix(0, 2);
  EXPECT_EQ(r.SetDecay(1.2f), -50);
  EXPECT_EQ(r.GetMatrix(0, 2), m);
  EXPECT_EQ(r.SetHFDamping(1.5f), -50);
  ASSERT_EQ(r.SetHFDamping(0.25f), 0);
  EXPECT_EQ(r.Damper(1)->GetFrequency(), 0.25);
  ASSERT_EQ(r.SetDecay(1.0f), 0);
  // The diffuser gain follows the decay: 0.55 at 0, 0.6 after Initialize and 0.65 at 1.
  EXPECT_FLOAT_EQ(float(r.Diffuser(0)->GetGain()), 0.65f);
  EXPECT_EQ(r.SetDiffusion(-0.1f), -50);
  EXPECT_EQ(r.Process(nullptr, out.data(), 1, false, nullptr), -50);
  // The message is the last line but one, because a report takes two log lines.
  EXPECT_EQ(log.lines()[log.lines().size() - 2].rfind("[CFDNReverb::Process]", 0), 0u);
}

TEST(FDNReverb, ClearHistorySilencesAndTheAudioThreadNeverWaits) {
  CFDNReverb r;
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  std::vector<float> a = ImpulseResponse(6000, [&](float* b, uint32_t n) { r.ProcessInPlace(b, n, nullptr); });
  ASSERT_EQ(r.ClearHistory(), 0);
  std::vector<float> b = ImpulseResponse(6000, [&](float* x, uint32_t n) { r.ProcessInPlace(x, n, nullptr); });
  // Exact equality: a single sample left in a line, damper or diffuser would show up in the second
  // run.
  EXPECT_EQ(a, b);
  std::vector<float> in(64, 1.0f), out(64, 3.0f);
  dsptest::LockHolder holder(r);
  EXPECT_EQ(r.Process(in.data(), out.data(), 64, false, nullptr), 0);
  EXPECT_TRUE(holder.release());
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST(AllPassReverb, StageLengthsAndGains) {
  CAllPassReverb r;
  ASSERT_EQ(r.Initialize(44100.0f), 0);
  // Both chains start from the same 100 ms length, 4410 frames moved up to the prime 4421, and
  // then shrink at different rates.
  const double a[8] = {4421, 4019, 3671, 3359, 3049, 2789, 2521, 2297};
  const double b[8] = {4421, 3929, 3491, 3089, 2741, 2437, 2161, 1949};
  for (uint32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(r.StageA(k)->GetDelay(), a[k]) << k;
    EXPECT_EQ(r.StageB(k)->GetDelay(), b[k]) << k;
    EXPECT_EQ(r.StageB(k)->GetRingLength(), 4423.0);
  }
  EXPECT_NEAR(r.StageA(0)->GetGain(), 0.7073, 1e-4);
  // Decay is a time in seconds here, not a factor from 0 to 1. A stage of D frames gets the gain
  // 10^(-3 D / (seconds * rate)), which is 60 dB down over that time. 88200 is the initial 2
  // seconds at 44100 Hz, and the longest stage comes to 0.7073.
  EXPECT_NEAR(r.StageA(7)->GetGain(), std::pow(10.0, -3.0 * 2297 / 88200.0), 1e-6);
  ASSERT_EQ(r.SetDecay(1.0f), 0);
  EXPECT_NEAR(r.StageB(3)->GetGain(), std::pow(10.0, -3.0 * 3089 / 44100.0), 1e-6);
  EXPECT_EQ(r.SetDecay(0.0f), -50);
  EXPECT_EQ(r.SetHFDamping(0.3f), kCXErrUnimplemented);
}

TEST(AllPassReverb, EachChainIsLosslessAndTheTwoDiffer) {
  CAllPassReverb r;
  ASSERT_EQ(r.Initialize(44100.0f), 0);
  ASSERT_EQ(r.SetDecay(0.5f), 0);  // 60 dB in half a second
  const size_t n = 44100 * 3;
  std::vector<float> in(n, 0.0f), left(n, 0.0f), right(n, 0.0f);
  in[0] = 1.0f;
  for (size_t at = 0; at < n; at += 8192) {
    const uint32_t k = uint32_t(std::min<size_t>(8192, n - at));
    // One input pointer serves two outputs, so both chains must be fed from the first input
    // channel.
    const float* ins[1] = {in.data() + at};
    float* outs[2] = {left.data() + at, right.data() + at};
    ASSERT_EQ(r.Process(ins, outs, 2, k, false, nullptr), 0);
  }
  ASSERT_TRUE(AllFinite(left) && AllFinite(right));
  // An all-pass keeps the energy of the impulse.
  EXPECT_NEAR(Energy(left, 0, n), 1.0, 1e-3);
  EXPECT_NEAR(Energy(right, 0, n), 1.0, 1e-3);
  EXPECT_LT(Energy(left, n - 4410, n), 1e-9);
  EXPECT_NE(left, right);

  // Mono: chain A alone.
  CAllPassReverb mono;
  ASSERT_EQ(mono.Initialize(44100.0f), 0);
  ASSERT_EQ(mono.SetDecay(0.5f), 0);
  std::vector<float> m = ImpulseResponse(n, [&](float* b, uint32_t k) { mono.ProcessInPlace(b, k, nullptr); });
  // The mono run uses blocks of 4096 and the stereo run 8192, so equality also shows that the
  // block size does not change the samples.
  EXPECT_EQ(m, left);
}

TEST(AllPassReverb, Errors) {
  SystemLogCapture log;
  CAllPassReverb r;
  EXPECT_EQ(r.SetDecay(2.0f), 0);  // no stages yet: nothing to set
  EXPECT_EQ(r.Initialize(0.0f), kCXErrAsrt);
  EXPECT_EQ(r.Initialize(-1.0f), kCXErrAsrt);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0], "[ CAllPassReverb::Initialize FAILED] failed - err:'asrt' - 1634955892");
  float buf[4] = {1, 2, 3, 4};
  float* outs[1] = {buf};
  EXPECT_EQ(r.Process(nullptr, outs, 1, 4, false, nullptr), -50);
  EXPECT_EQ(r.Process(buf, buf, 4, false, nullptr), 0);  // not initialised: block limit 0
  EXPECT_EQ(buf[0], 1.0f);
  ASSERT_EQ(r.Initialize(44100.0f), 0);
  const float* ins[1] = {buf};
  // Zero channels count as nothing to do, not as an error.
  EXPECT_EQ(r.Process(ins, outs, 0, 4, false, nullptr), 0);
}

TEST(ParallelAllPassReverb, WithoutDecayASumOfSingleEchoes) {
  CPAllPassReverb r;
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  EXPECT_EQ(r.FourthLine()->GetDelay(), 2647.0);
  // 30 ms is 1323 frames, moved up to the prime 1327: the fourth diffuser takes the short end of
  // the range, while the fourth line has the length of the longest.
  EXPECT_EQ(r.FourthDiffuser()->GetDelay(), 1327.0);
  EXPECT_FLOAT_EQ(float(r.FourthDiffuser()->GetGain()), 0.5f);
  ASSERT_EQ(r.SetDecay(0.0f), 0);
  EXPECT_FLOAT_EQ(float(r.Diffuser(0)->GetGain()), 0.45f);
  const std::vector<float> y = ImpulseResponse(2300, [&](float* b, uint32_t n) { r.ProcessInPlace(b, n, nullptr); });
  for (size_t i = 0; i < 1778; ++i) ASSERT_EQ(y[i], 0.0f) << i;
  // 0.5 * -0.45 * 0.715 is about -0.161.
  EXPECT_FLOAT_EQ(y[1778], float(0.5 * -0.45 * kDamperB0));
  // The middle line comes in with the opposite sign: its first echo lifts the sum.
  CPAllPassReverb shortest;
  ASSERT_EQ(shortest.Initialize(44100.0f, 30.0f, 60.0f), 0);
  ASSERT_EQ(shortest.SetDecay(0.0f), 0);
  // 40 ms is 1764 frames, and the next prime is 1777. The range can be set only after Initialize
  // has made the lines.
  ASSERT_EQ(shortest.SetDelayLinesRange(40.0f, 40.0f), 0);  // all three at 1777
  const std::vector<float> z =
      ImpulseResponse(1800, [&](float* b, uint32_t n) { shortest.ProcessInPlace(b, n, nullptr); });
  EXPECT_FLOAT_EQ(z[1778], float(0.5 * -0.45 * kDamperB0));  // + - + of three equal echoes
}

TEST(ParallelAllPassReverb, DecaysStaysFiniteAndWritesOnlyTheFirstChannel) {
  CPAllPassReverb r;
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  const size_t n = 44100 * 3;
  std::vector<float> in(n, 0.0f), out0(n, 0.0f), out1(n, 5.0f);
  in[0] = 1.0f;
  for (size_t at = 0; at < n; at += 8192) {
    const uint32_t k = uint32_t(std::min<size_t>(8192, n - at));
    const float* ins[2] = {in.data() + at, in.data() + at};
    float* outs[2] = {out0.data() + at, out1.data() + at};
    ASSERT_EQ(r.Process(ins, outs, 2, k, false, nullptr), 0);
  }
  ASSERT_TRUE(AllFinite(out0));
  const double early = Energy(out0, 0, 22050), late = Energy(out0, n - 22050, n);
  EXPECT_GT(early, 0.0);
  EXPECT_LT(late, early * 1e-6);
  // The second output keeps its old contents even with two channels passed, so a caller has to
  // fill it.
  for (float v : out1) ASSERT_EQ(v, 5.0f);
}

TEST(ParallelAllPassReverb, RangesAndErrors) {
  SystemLogCapture log;
  CPAllPassReverb r;
  EXPECT_EQ(r.SetAllPassDelaysRange(30.0f, 60.0f), kCXErrNilP);
  EXPECT_EQ(r.SetDelayLinesRange(30.0f, 60.0f), kCXErrNilP);
  EXPECT_EQ(r.Initialize(0.0f, 30.0f, 60.0f), kCXErrAsrt);
  // Three failures at two log lines each, which puts the Initialize message at index 4.
  ASSERT_EQ(log.lines().size(), 6u);
  EXPECT_EQ(log.lines()[0], "[ CPAllPassReverb::SetDelayLinesRange FAILED] failed - err:'nilP' - 1852402768");
  EXPECT_EQ(log.lines()[4], "[CPAllPassReverb::Initialize] failed - err:'asrt' - 1634955892");
  ASSERT_EQ(r.Initialize(44100.0f, 30.0f, 60.0f), 0);
  ASSERT_EQ(r.SetAllPassDelaysRange(30.0f, 60.0f), 0);
  // The range given here is used at full length, not at a tenth as for the network's diffusers: 60
  // ms gives 2647.
  EXPECT_EQ(r.Diffuser(0)->GetDelay(), 2647.0);
  EXPECT_EQ(r.Diffuser(2)->GetDelay(), 1777.0);
  EXPECT_EQ(r.SetDecay(-0.5f), -50);
  // The refused value leaves the initial decay of 0.5 in place.
  EXPECT_EQ(r.GetDecay(), 0.5f);
  EXPECT_EQ(r.SetHFDamping(2.0f), -50);
  EXPECT_EQ(r.Process(nullptr, nullptr, 1, 1, false, nullptr), -50);
}
