/*
 * Checks a one-pole low-pass, the IIR and FIR routines and a gain stage against values small
 * enough to work out by hand. The filters keep history between calls, so the calls within a test
 * build on each other and reordering them changes the expected numbers. The amplifier likewise
 * carries its gain from one block to the next and takes its target by pointer with the call.
 * Refused calls are checked by their return code and, where a log capture was set up first, by the
 * lines they leave.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ThreadProbe.h"
#include "dsp/CAmplifier.h"
#include "dsp/CDigitalFilter.h"
#include "dsp/CRCLowPassFilter.h"
#include "dsp/XAmplifier.h"
#include "platform/foundation/SystemLog.h"

TEST(LowPass, FollowsAStepAndSnapsToIt) {
  CRCLowPassFilter f;
  const double a = std::exp(-M_PI);
  EXPECT_EQ(f.ProcessSample(1.0), 0.0);  // answers the state before the update
  EXPECT_DOUBLE_EQ(f.ProcessSample(1.0), 1.0 - a);
  EXPECT_NEAR(1.0 - a, 0.9568, 1e-4);
  // Two samples have already gone in. The cap of 100 ends the loop if the state never lands
  // exactly on 1.0.
  int n = 2;
  while (f.ProcessSample(1.0) != 1.0 && n < 100) ++n;
  EXPECT_LT(n, 100);
  EXPECT_EQ(f.State(), 1.0);  // snapped exactly
}

TEST(LowPass, RejectedFrequencyKeepsTheCoefficients) {
  CRCLowPassFilter f;
  ASSERT_EQ(f.SetFrequency(0.01), 0);
  const double b0 = f.B0();
  EXPECT_DOUBLE_EQ(b0, 1.0 - std::exp(-2.0 * M_PI * 0.01));
  EXPECT_EQ(f.SetFrequency(1.5), -50);
  // The getter answers the refused value, so it does not tell which frequency the coefficients
  // belong to; B0 does.
  EXPECT_EQ(f.GetFrequency(), 1.5);
  EXPECT_EQ(f.B0(), b0);
  EXPECT_EQ(f.SetFrequency(-0.1), -50);
  EXPECT_EQ(f.B0(), b0);
}

TEST(LowPass, PassesInputWhileItsLockIsHeld) {
  CRCLowPassFilter f;
  dsptest::LockHolder holder(f);
  // With the lock taken the call neither waits nor filters: 0.75 comes straight back and the state
  // stays at 0.
  EXPECT_EQ(f.ProcessSample(0.75), 0.75);
  EXPECT_EQ(f.State(), 0.0);
  EXPECT_TRUE(holder.release());
}

TEST(LowPass, BufferFormsAndHistoryArrays) {
  SystemLogCapture log;
  CRCLowPassFilter f;
  float in[3] = {1, 1, 1}, out[3] = {1, 1, 1};
  // Accumulating adds to what out holds. The first answer is the zero state, giving 1 + 0, and the
  // second is 1 + 0.9568.
  ASSERT_EQ(f.Process(in, out, 3, true, nullptr), 0);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f + float(1.0 - std::exp(-M_PI)));
  EXPECT_EQ(f.Process(nullptr, out, 3, false, nullptr), -50);
  EXPECT_EQ(f.ProcessBuffer(nullptr, 3), -50);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "[CRCLowPassFilter::Process] failed - err:'\xFF\xFF\xFF\xCE' - -50");

  double two[2] = {0.5, 0.25};
  EXPECT_EQ(f.SetHistoryArray(two, 2), -50);  // one value of history
  EXPECT_EQ(f.SetHistoryArray(two, 1), 0);
  EXPECT_EQ(f.State(), 0.5);
  EXPECT_EQ(f.AllocHistory(0), -50);
  EXPECT_EQ(f.HistoryLength(), 1u);
  double back = 0;
  EXPECT_EQ(f.GetHistoryArray(&back, 1), 0);
  EXPECT_EQ(back, 0.5);
  EXPECT_EQ(f.ClearHistory(), 0);
  EXPECT_EQ(f.State(), 0.0);
}

TEST(FilterRoutines, SecondOrderCascadeAndFIR) {
  // No sections: the input scaled by c[0].
  double c0[1] = {0.5}, h0[1] = {0};
  EXPECT_EQ(CDigitalFilter::IIR_Filter(3.0, c0, 0, h0), 1.5);

  // One section with b = (1, 0.5, 0.25) on an impulse: y = w + 0.5 w1 + 0.25 w2, a = (0.1, 0.2).
  double c[5] = {1.0, 0.1, 0.2, 0.5, 0.25}, h[2] = {0, 0};
  std::vector<double> y;
  for (double x : {1.0, 0.0, 0.0}) y.push_back(CDigitalFilter::IIR_Filter(x, c, 1, h));
  // Independent recurrence: w[n] = x[n] - 0.1 w[n-1] - 0.2 w[n-2].
  const double w0 = 1.0, w1 = -0.1, w2 = 0.01 - 0.2;
  EXPECT_DOUBLE_EQ(y[0], w0);
  EXPECT_DOUBLE_EQ(y[1], w1 + 0.5 * w0);
  // In numbers: -0.19 - 0.05 + 0.25 = 0.01.
  EXPECT_DOUBLE_EQ(y[2], w2 + 0.5 * w1 + 0.25 * w0);

  float fc[3] = {0.5f, 0.25f, 0.125f}, fh[2] = {0, 0};
  std::vector<float> out;
  // Two history values serve three coefficients. The third output is 3 * 0.5 + 2 * 0.25 + 1 *
  // 0.125 = 2.125, and all terms are exact in binary, so plain equality holds.
  for (float x : {1.0f, 2.0f, 3.0f, 0.0f}) out.push_back(CDigitalFilter::FIR_Filter(x, fc, 3, fh));
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[1], 1.0f + 0.25f);
  EXPECT_EQ(out[2], 1.5f + 0.5f + 0.125f);
  EXPECT_EQ(out[3], 0.75f + 0.25f);

  // This is y[n] = x[n] + x[n-1] - 0.5 y[n-1]: the impulse gives 1, then 1 - 0.5 = 0.5, then
  // -0.25.
  float buf[3] = {1, 0, 0}, b[2] = {1, 1}, a[1] = {0.5f}, hx[2] = {0, 0}, hy[1] = {0};
  ASSERT_EQ(CDigitalFilter::SpFilt(b, a, 1, 1, buf, 3, hx, hy), 0);
  EXPECT_EQ(buf[0], 1.0f);
  EXPECT_EQ(buf[1], 0.5f);
  EXPECT_EQ(buf[2], -0.25f);
  SystemLogCapture log;
  EXPECT_EQ(CDigitalFilter::SpFilt(b, nullptr, 1, 1, buf, 3, hx, hy), -50);
  // This routine returns a sample, not a status, so a refusal looks like silence and only the log
  // shows it.
  EXPECT_EQ(CDigitalFilter::IIR_Filter(1.0, nullptr, 1, h), 0.0);
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[2], "[CIIR_Filter::IIR_Filter] failed - err:'\xFF\xFF\xFF\xCE' - -50");
}

TEST(Amplifier, LinearRampThenConstant) {
  CAmplifier amp;
  float target = 0.5f;
  float buf[4] = {1, 1, 1, 1};
  ASSERT_EQ(amp.ProcessInPlace(buf, 4, &target), 0);
  // The gain starts at 1 and moves by (0.5 - 1) / 4 = -0.125 per sample. The first sample still
  // has the old gain, and 0.5 is reached only after the block, which is why the next block is
  // constant.
  EXPECT_EQ(buf[0], 1.0f);
  EXPECT_EQ(buf[1], 0.875f);
  EXPECT_EQ(buf[2], 0.75f);
  EXPECT_EQ(buf[3], 0.625f);
  EXPECT_EQ(amp.GetGain(), 0.5f);
  float next[4] = {1, 1, 1, 1};
  ASSERT_EQ(amp.ProcessInPlace(next, 4, &target), 0);
  for (float v : next) EXPECT_EQ(v, 0.5f);
}

TEST(Amplifier, UnityGainCopiesOrAdds) {
  CAmplifier amp;
  float one = 1.0f;
  float in[3] = {0.1f, 0.2f, 0.3f}, out[3] = {1, 1, 1};
  ASSERT_EQ(amp.Process(in, in, 3, false, &one), 0);
  EXPECT_EQ(in[1], 0.2f);
  ASSERT_EQ(amp.Process(in, out, 3, true, &one), 0);
  EXPECT_EQ(out[2], 1.3f);
  ASSERT_EQ(amp.Initialize(0, CAmplifier::kNoInterpolation), 0);
  float g = 2.0f;
  ASSERT_EQ(amp.Process(in, out, 3, true, &g), 0);
  // Without interpolation the new gain holds from the first sample, so 0.3 * 2 is added in full to
  // the 1.3 already there.
  EXPECT_EQ(out[2], 1.3f + 0.6f);
  EXPECT_EQ(amp.GetGain(), 2.0f);
  EXPECT_EQ(amp.Process(in, out, 3, false, nullptr), -50);  // no target
}

TEST(Amplifier, LowPassModeApproachesTheTargetAndStops) {
  CAmplifier amp;
  ASSERT_EQ(amp.Initialize(0.02f, CAmplifier::kLowPassInterpolation), 0);
  EXPECT_FLOAT_EQ(amp.GetInterpolationFilterFc(), 0.02f);
  float target = 0.0f;
  std::vector<float> buf(64, 1.0f);
  ASSERT_EQ(amp.ProcessInPlace(buf.data(), 64, &target), 0);
  EXPECT_EQ(buf[0], 1.0f);  // one sample behind the filter
  // The input is a constant 1, so the output is the gain itself and must fall at every sample.
  for (size_t i = 1; i < buf.size(); ++i) EXPECT_LT(buf[i], buf[i - 1]);
  float previous = amp.GetGain();
  for (int block = 0; block < 40 && amp.GetGain() != 0.0f; ++block) {
    std::vector<float> b(64, 1.0f);
    amp.ProcessInPlace(b.data(), 64, &target);
    EXPECT_LE(amp.GetGain(), previous);
    previous = amp.GetGain();
  }
  // The comparison is exact: the gain has to land on the target, not just come near it, within 40
  // further blocks of 64 samples.
  EXPECT_EQ(amp.GetGain(), 0.0f);
  // A cut-off out of range leaves the smoothing rate as it was.
  EXPECT_EQ(amp.SetInterpolationFilterFc(1.5f), -50);
}

TEST(Amplifier, TypesAndTheirErrors) {
  SystemLogCapture log;
  CAmplifier amp;
  EXPECT_EQ(amp.SetInterpolationType(3), -50);
  EXPECT_EQ(amp.GetInterpolationType(), 1);
  EXPECT_EQ(amp.SetInterpolationFilterFc(0.1f), kCXErrIErr);
  EXPECT_EQ(amp.GetInterpolationFilterFc(), 0.0f);
  EXPECT_EQ(amp.Initialize(0.01f, 5), -50);
  // The first line already names Initialize, the last of the three refused calls, so the two
  // setters before it logged nothing.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "[CAmplifier::Initialize FAILED] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  // Low-pass type without its filter leaves the output alone.
  ASSERT_EQ(amp.SetInterpolationType(2), 0);
  float g = 0.25f, in[2] = {1, 1}, out[2] = {9, 9};
  // The status is still 0, so a caller cannot tell from it that nothing was written.
  ASSERT_EQ(amp.Process(in, out, 2, false, &g), 0);
  EXPECT_EQ(out[0], 9.0f);
}

TEST(Amplifier, ObjectLayer) {
  auto amp = makeRef<XAmplifier>();
  EXPECT_EQ(amp->interpolationType(), 1);
  amp->setLPInterpolationType(0.01);
  EXPECT_EQ(amp->interpolationType(), 2);
  EXPECT_NEAR(amp->interpolationFilterFc(), 0.01, 1e-9);
  amp->setNoInterpolationType();
  EXPECT_EQ(amp->interpolationType(), 0);
  EXPECT_EQ(amp->interpolationFilterFc(), 0.0);
  amp->setGain(0.5);
  EXPECT_EQ(amp->gain(), 0.5);
  float target = 0.25f, buf[2] = {1, 1};
  EXPECT_EQ(amp->processInPlace(buf, 2, false, &target), 2u);
  // A linear ramp from 0.5 to 0.25 over two samples would give 0.375 here; 0.25 shows that the
  // type set above is in force. The call answers the number of samples, not a status.
  EXPECT_EQ(buf[1], 0.25f);
  EXPECT_EQ(amp->gain(), 0.25);
}
