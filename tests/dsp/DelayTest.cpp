/*
 * Checks the delay line with short signals whose output can be worked out by hand: an impulse
 * shows where a delay lands, a ramp tells how far back a read went, and a small separate model
 * covers damped feedback. CDigitalDelay must be initialised before it processes. After that Push
 * writes a sample, the Read methods look back from the newest one, and Process and Tick do both.
 * The object layer wraps the same algorithm, but its process returns a frame count instead of a
 * status.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/CDigitalDelay.h"
#include "dsp/CRCLowPassFilter.h"
#include "dsp/XDigitalDelay.h"
#include "dsp/XIOLatencyDelay.h"
#include "platform/foundation/SystemLog.h"

namespace {
std::vector<float> Impulse(size_t n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}
}  // namespace

TEST(Delay, ImpulseAtWholeAndFractionalDelays) {
  struct Case {
    double delay;
    std::vector<float> expected;
  } cases[] = {
      {0.0, {1, 0, 0, 0, 0}},
      {3.0, {0, 0, 0, 1, 0}},
      {2.5, {0, 0, 0.5f, 0.5f, 0}},
      {0.25, {0.75f, 0.25f, 0, 0, 0}},
  };
  // A fractional delay splits a sample between its two neighbours by linear interpolation: 0.25
  // leaves 0.75 at index 0 and puts 0.25 at index 1.
  for (const Case& c : cases) {
    CDigitalDelay d;
    // The arguments are the delay, the maximum delay, the feedback and the damping cutoff.
    ASSERT_EQ(d.Initialize(c.delay, 16, 0.0, 0.5), 0);
    std::vector<float> in = Impulse(5), out(5, 9.0f);
    ASSERT_EQ(d.Process(in.data(), out.data(), 5, false, nullptr), 0);
    EXPECT_EQ(out, c.expected) << c.delay;
  }
}

TEST(Delay, DampedFeedbackRepeatsHalvedAndLowPassedEachTime) {
  CDigitalDelay d;
  ASSERT_EQ(d.Initialize(10.0, 64, 0.5, 0.5), 0);
  std::vector<float> buf = Impulse(45);
  // Input and output are the same buffer, so this also covers processing in place.
  ASSERT_EQ(d.Process(buf.data(), buf.data(), 45, false, nullptr), 0);
  // Independent model: y = ring read at 10 of v, v = LP(0.5 y_prev) + x.
  CRCLowPassFilter lp;
  ASSERT_EQ(lp.SetFrequency(0.5), 0);
  std::vector<double> v(45, 0.0), y(45, 0.0);
  std::vector<float> x = Impulse(45);
  double prev = 0.0;
  for (size_t n = 0; n < 45; ++n) {
    v[n] = double(float(lp.ProcessSample(prev * 0.5) + x[n]));
    y[n] = n >= 10 ? v[n - 10] : 0.0;
    // The output is fed back one sample later, so the loop is 11 samples long: the impulse comes
    // out at 10 and its first repeat starts at 21.
    prev = float(y[n]);
  }
  for (size_t n = 0; n < 45; ++n) EXPECT_FLOAT_EQ(buf[n], float(y[n])) << n;
  EXPECT_EQ(buf[10], 1.0f);
  // Each repeat carries less energy than half the previous one: halved, then low-passed.
  auto energy = [&](size_t from) {
    double e = 0;
    // Sums magnitudes, not squares, so that a gain of 0.5 halves the figure.
    for (size_t n = from; n < from + 10; ++n) e += std::fabs(buf[n]);
    return e;
  };
  EXPECT_GT(energy(20), 0.0);
  EXPECT_LE(energy(20), 0.5 * energy(10) + 1e-7);
  EXPECT_LE(energy(30), 0.5 * energy(20) + 1e-7);
}

TEST(Delay, ParameterRanges) {
  SystemLogCapture log;
  CDigitalDelay d;
  // These calls come before any successful Initialize and must fail without touching memory.
  EXPECT_EQ(d.SetDampingCutoff(0.1f), kCXErrNilP);
  float x[2] = {1, 1};
  EXPECT_EQ(d.Process(x, x, 2, false, nullptr), kCXErrIErr);
  EXPECT_EQ(d.ProcessFeedbackDamped(x, 2), kCXErrIErr);
  EXPECT_EQ(d.Initialize(0.0, 0, 0.0, 0.5), kCXErrAsrt);
  EXPECT_EQ(d.GetRingLength(), 0u);

  ASSERT_EQ(d.Initialize(1.0, 8, 0.0, 0.5), 0);
  // The ring is two longer than the maximum delay: 8 + 2.
  EXPECT_EQ(d.GetRingLength(), 10u);
  // 10.5 lies beyond the ring length of 10. A refused value leaves the old one in force, as the
  // next check shows.
  EXPECT_EQ(d.SetDelay(10.5), -50);
  EXPECT_EQ(d.GetDelay(), 1.0);
  EXPECT_EQ(d.SetFeedback(1.01), -50);
  EXPECT_EQ(d.SetFeedback(-0.1), -50);
  EXPECT_EQ(d.GetFeedback(), 0.0);
  EXPECT_EQ(d.SetDampingCutoff(0.0005f), -50);
  EXPECT_EQ(d.SetDampingCutoff(0.5f), 0);
  EXPECT_EQ(d.ProcessFeedback(nullptr, 2), -50);
  EXPECT_EQ(d.ProcessFeedbackDamped(x, 0), 0);
  const auto lines = log.lines();
  // The number is the four characters read as one big-endian integer: 'iErr' is 0x69457272, or
  // 1766158962. SetDampingCutoff failed first but logged nothing, so the first line comes from
  // Process.
  EXPECT_EQ(lines[0], "[CDigitalDelay::Process] failed - err:'iErr' - 1766158962");
  EXPECT_EQ(lines[2], "[CDigitalDelay::Initialize] failed - err:'asrt' - 1634955892");
}

TEST(Delay, DelaysBeyondTheRingAreHeldInsideIt) {
  // Ring of 10 for a maximum of 8: delays up to the ring length are accepted
  // but read no further back than 8 samples; negative ones read the newest.
  struct Case {
    double set;
    double stored;
  } cases[] = {{10.0, 8.0}, {9.0, 8.0}, {8.5, 8.0}, {-3.0, 0.0}, {7.5, 7.5}};
  for (const Case& c : cases) {
    CDigitalDelay d;
    ASSERT_EQ(d.Initialize(0.0, 8, 0.0, 0.5), 0);
    ASSERT_EQ(d.SetDelay(c.set), 0) << c.set;
    EXPECT_EQ(d.GetDelay(), c.stored);
    std::vector<float> ramp(30);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i + 1);
    std::vector<float> out(30);
    ASSERT_EQ(d.Process(ramp.data(), out.data(), 30, false, nullptr), 0);
    // The newest ramp value is 30, so a delay of 8 reads 22 and one of 7.5 reads 22.5.
    EXPECT_FLOAT_EQ(out[29], float(30.0 - c.stored)) << c.set;
    EXPECT_FLOAT_EQ(d.ReadAt(50), 30.0f - 8.0f);
    EXPECT_FLOAT_EQ(d.ReadFrac(9.7), 30.0f - 8.0f);
    // Tick pushes 31 first and drops the fraction of the delay: 7.5 reads 7 back and gives 24.
    EXPECT_EQ(d.Tick(31.0f), float(31 - int(c.stored)));
  }
}

TEST(Delay, SingleSampleOperations) {
  CDigitalDelay d;
  ASSERT_EQ(d.Initialize(2.0, 8, 0.5, 0.5), 0);
  // Delay 0 is the newest sample, so the ring now reads 3, 2, 1 going back.
  for (float v : {1.0f, 2.0f, 3.0f}) d.Push(v);
  EXPECT_EQ(d.ReadAt(0), 3.0f);
  EXPECT_EQ(d.ReadCurrent(), 1.0f);
  EXPECT_EQ(d.ReadFrac(0.5), 2.5f);
  EXPECT_EQ(d.ReadFrac(-1.0), 3.0f);
  EXPECT_EQ(d.PushAndRead(4.0f, 1), 3.0f);
  // With false nothing is pushed: 1.5 back in 4, 3, 2 gives 2.5.
  EXPECT_EQ(d.PushAndReadFrac(1.5, 0.0f, false), 2.5f);
  // Feedback without damping: last output 0 so far.
  EXPECT_EQ(d.TickFeedback(5.0f), 3.0f);  // pushes 5, reads delay 2
  // Pushes 0 + 3 * 0.5 = 1.5, so two back from there is the 4.
  EXPECT_EQ(d.TickFeedback(0.0f), 4.0f);  // pushes 0 + 3 * 0.5
  EXPECT_EQ(d.ReadAt(0), 1.5f);
  ASSERT_EQ(d.ClearHistory(), 0);
  EXPECT_EQ(d.ReadAt(0), 0.0f);
  EXPECT_EQ(d.TickFracFeedback(1.0f), 0.0f);
}

TEST(Delay, ObjectLayer) {
  auto d = makeRef<XDigitalDelay>();
  EXPECT_EQ(d->currentDelay(), 0.0);
  ASSERT_NE(d->cAlgorithmInPlace(), nullptr);
  // A default maximum of 8192 plus the same two extra places.
  EXPECT_EQ(static_cast<CDigitalDelay*>(d->cAlgorithmInPlace())->GetRingLength(), 8194u);
  d->setCurrentDelay(2.0);
  EXPECT_EQ(d->currentDelay(), 2.0);
  float in[4] = {1, 0, 0, 0}, out[4];
  EXPECT_EQ(d->process(in, out, 4, false, nullptr), 4u);
  EXPECT_EQ(out[2], 1.0f);
  EXPECT_EQ(d->cleanProcessorHistory(), 0);
}

TEST(LatencyDelay, DelaysByItsLatencyAcrossCalls) {
  auto d = makeRef<XIOLatencyDelay>(3u);
  EXPECT_EQ(d->IOLatency(), 3u);
  float in[5] = {1, 2, 3, 4, 5}, out[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(d->process(in, out, 5, true, nullptr), 5u);
  EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float>{0, 0, 0, 1, 2}));
  float in2[3] = {6, 7, 8};
  EXPECT_EQ(d->process(in2, out, 3, false, nullptr), 3u);
  // The last three inputs of the first call come out first, so the history carries over between
  // calls.
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{3, 4, 5}));
  EXPECT_EQ(d->process(in2, out, 0, false, nullptr), 0u);
  EXPECT_EQ(makeRef<XIOLatencyDelay>(512u)->IOLatency(), 512u);
}

// A latency of zero asks for a ring with no maximum delay, which Initialize refuses. Construction
// still completes; the failure shows only in the log and in process returning 0 frames with the
// output unchanged.
TEST(LatencyDelay, ZeroLatencyIsReportedAndProcessesNothing) {
  SystemLogCapture log;
  auto d = makeRef<XIOLatencyDelay>();
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0], "[CDigitalDelay::Initialize] failed - err:'asrt' - 1634955892");
  float in[2] = {1, 2}, out[2] = {7, 7};
  EXPECT_EQ(d->process(in, out, 2, false, nullptr), 0u);
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(d->IOLatency(), 0u);
}
