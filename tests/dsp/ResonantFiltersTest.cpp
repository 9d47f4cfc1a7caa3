/*
 * Checks the resonator, the state variable filter and the two all-pass classes against their
 * transfer functions. For the frequency tests, ExpectResponse drives a filter's in-place form at a
 * few frequencies and compares the complex result with values computed from the expected numerator
 * and denominator. Other tests compare impulse responses sample by sample, and check how control
 * values map to coefficients, how history is set and cleared, and which calls fail before
 * initialisation. Error tests capture the system log and match its text, so the wording of the
 * messages is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrequencyResponse.h"
#include "ThreadProbe.h"
#include "dsp/CAllPassDelay.h"
#include "dsp/CAllPassFilter.h"
#include "dsp/CIIR2OrderFilter.h"
#include "dsp/CStateVariableFilter.h"
#include "platform/foundation/SystemLog.h"

using dsptest::Complex;

namespace {

// In cycles per sample, so 0.5 would be the Nyquist frequency.
const std::vector<double> kFreqs = {0.0125, 0.05, 0.1, 0.2, 0.3, 0.45};

// The measured responses of a block agree with scipy's for its transfer function.
void ExpectResponse(const std::function<void(float*, uint32_t)>& process, const std::function<void()>& reset,
                    const std::vector<double>& b, const std::vector<double>& a, double tolerance) {
  const std::vector<Complex> expected = dsptest::Freqz(b, a, kFreqs);
  ASSERT_EQ(expected.size(), kFreqs.size()) << "python3 with scipy is needed";
  for (size_t i = 0; i < kFreqs.size(); ++i) {
    // Without the reset, ringing from the previous frequency would leak into this measurement.
    reset();
    const Complex got = dsptest::MeasureResponse(process, kFreqs[i]);
    EXPECT_NEAR(got.real(), expected[i].real(), tolerance) << "f " << kFreqs[i];
    EXPECT_NEAR(got.imag(), expected[i].imag(), tolerance) << "f " << kFreqs[i];
  }
}

std::vector<float> Impulse(size_t n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

}  // namespace

TEST(Resonator, InitialisedAsAWideBandAtNyquistWithItsImpulseResponse) {
  CIIR2OrderFilter f;
  ASSERT_EQ(f.Initialize(), 0);
  EXPECT_EQ(f.GetQ(), 0.5f);
  EXPECT_EQ(f.GetFrequency(), 0.5);
  EXPECT_EQ(f.GetResonanceControl(), 0.0);
  // The pole radius is exp(-pi f / (Q + 1)). With the initial f = 0.5 and Q = 0.5 that is exp(-pi
  // / 3), about 0.351.
  const double r = std::exp(-M_PI / 3.0);
  EXPECT_NEAR(f.Coefficients()[0], 1.0 - r, 1e-15);
  EXPECT_NEAR(f.Coefficients()[5], -r, 1e-15);

  // Direct form I of (1 - r)(1 - r z^-2) / (1 - 2r cos(2 pi f) z^-1 + r^2 z^-2).
  const double c = 2.0 * r * std::cos(M_PI);
  std::vector<float> x = Impulse(12), y(12);
  ASSERT_EQ(f.Process(x.data(), y.data(), 12, false, nullptr), 0);
  double y1 = 0, y2 = 0;
  for (int n = 0; n < 12; ++n) {
    const double b = (1.0 - r) * (x[n] - (n >= 2 ? r * x[n - 2] : 0.0));
    const double yn = b + c * y1 - r * r * y2;
    EXPECT_NEAR(y[n], yn, 1e-7) << n;
    y2 = y1;
    y1 = yn;
  }
  // The numerator has no z^-1 term, so the second sample comes from feedback alone: c times the
  // first output, 1 - r.
  EXPECT_NEAR(y[1], (1.0 - r) * c, 1e-7);
}

TEST(Resonator, ResponseMatchesItsTransferFunction) {
  CIIR2OrderFilter f;
  ASSERT_EQ(f.Initialize(), 0);
  ASSERT_EQ(f.SetResonance(0.4), 0);
  ASSERT_EQ(f.SetFilterFrequency(0.1), 0);
  // A control of 0.4 maps to Q = 6.3, and at f = 0.1 the radius r is about 0.958.
  const double Q = 14.5 * 0.4 + 0.5, r = std::exp(-M_PI * 0.1 / (Q + 1.0));
  EXPECT_FLOAT_EQ(f.GetQ(), float(Q));
  ExpectResponse([&](float* b, uint32_t n) { f.ProcessInPlace(b, n, nullptr); }, [&] { f.ResetHistory(); },
                 {1.0 - r, 0.0, -(1.0 - r) * r}, {1.0, -2.0 * r * std::cos(2.0 * M_PI * 0.1), r * r}, 2e-4);
}

TEST(Resonator, ResonanceIsClampedIntoItsRange) {
  // Out-of-range controls are clamped to 0 to 1 and still return success; Q then runs linearly
  // from 0.5 to 15, with 7.75 in the middle.
  struct Case {
    double in, control, q;
  } cases[] = {{2.0, 1.0, 15.0}, {-1.0, 0.0, 0.5}, {0.5, 0.5, 7.75}};
  for (const Case& c : cases) {
    CIIR2OrderFilter f;
    ASSERT_EQ(f.Initialize(), 0);
    EXPECT_EQ(f.SetResonance(c.in), 0);
    EXPECT_EQ(f.GetResonanceControl(), c.control) << c.in;
    EXPECT_FLOAT_EQ(f.GetQ(), float(c.q)) << c.in;
  }
}

TEST(Resonator, ErrorsBeforeInitialiseAndForOtherTypes) {
  SystemLogCapture log;
  CIIR2OrderFilter f;
  EXPECT_EQ(f.SetFilterFrequency(0.1), kCXErrAsrt);
  EXPECT_EQ(f.GetFrequency(), 0.5);
  float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
  EXPECT_EQ(f.Process(in, out, 4, false, nullptr), kCXErrIErr);
  EXPECT_EQ(f.ResetHistory(), 0);  // nothing to reset, nothing touched
  const float pair[2] = {0.5f, 0.25f};
  EXPECT_EQ(f.SetHistoryFromFloats(pair), kCXErrIErr);
  ASSERT_EQ(f.Initialize(), 0);
  EXPECT_EQ(f.Process(nullptr, out, 4, false, nullptr), -50);
  EXPECT_EQ(f.SetHistoryFromFloats(nullptr), kCXErrNilP);
  // The count is taken here because the next failure, processing with type 3, must return its
  // error without adding to the log.
  const size_t reported = log.lines().size();
  EXPECT_EQ(f.SetFilterType(3), 0);
  EXPECT_EQ(f.Process(in, out, 4, false, nullptr), kCXErrIErr);
  EXPECT_EQ(log.lines().size(), reported);  // not reported
  EXPECT_EQ(out[0], 9.0f);
  bool sawProcess = false;
  for (const auto& l : log.lines()) sawProcess |= l.rfind("[CIIR2OrderFilter::Process]", 0) == 0;
  EXPECT_TRUE(sawProcess);
  // The number is the four characters read as one big-endian integer: 'asrt' is 0x61737274, which
  // is 1634955892.
  EXPECT_EQ(log.lines()[0], "[CIIR2OrderFilter::SetFilterFrequency] failed - err:'asrt' - 1634955892");
}

TEST(Resonator, HistoryAccumulateAndGain) {
  CIIR2OrderFilter f;
  ASSERT_EQ(f.Initialize(), 0);
  const float pair[2] = {0.5f, 0.25f};
  ASSERT_EQ(f.SetHistoryFromFloats(pair), 0);
  double h[3];
  ASSERT_EQ(f.GetHistoryArray(h, 3), 0);
  // The second float of the pair lands in slot 0, and the first one fills both slots 1 and 2.
  EXPECT_EQ(h[0], 0.25);
  EXPECT_EQ(h[1], 0.5);
  EXPECT_EQ(h[2], 0.5);
  f.ResetHistory();
  float in[3] = {1, 0, 0}, a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
  f.Process(in, a, 3, false, nullptr);
  // Both runs must start from the same empty history, or the accumulated output would differ from
  // the plain one by more than the 1 already in the buffer.
  f.ResetHistory();
  f.Process(in, b, 3, true, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(b[i], 1.0f + a[i]);
  f.ScaleGainDb(20.0f);
  EXPECT_NEAR(f.OutputGain(), 10.0, 1e-5);
}

TEST(Resonator, AudioThreadDoesNotWaitForTheLock) {
  CIIR2OrderFilter f;
  ASSERT_EQ(f.Initialize(), 0);
  float in[8] = {1, 1, 1, 1, 1, 1, 1, 1}, out[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  dsptest::LockHolder holder(f);
  // While the lock is held elsewhere, the call reports success and writes zeros over the fives:
  // the block is lost as silence, not left stale.
  EXPECT_EQ(f.Process(in, out, 8, false, nullptr), 0);
  EXPECT_TRUE(holder.release());
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST(StateVariable, ResponsesMatchTheirTransferFunctions) {
  // With D = 1 + (f^2 + q f - 2) z^-1 + (1 - q f) z^-2: low f^2 z^-1 / D, high (1 - z^-1)^2 / D,
  // band f (1 - z^-1) / D, notch (1 + (f^2 - 2) z^-1 + z^-2) / D.
  CStateVariableFilter f;
  f.SetFrequency(0.8);
  f.SetResonance(0.5);
  // The frequency control is scaled by 0.65 and cubed before the sine: 0.8 gives t = 0.52 and k of
  // about 0.352. The resonance control gives q = 2 - 1.8 * 0.5 = 1.1.
  const double t = 0.65 * 0.8, k = 2.0 * std::sin(t * t * t * M_PI * 0.4), q = 2.0 - 0.9;
  EXPECT_DOUBLE_EQ(f.GetFrequency(), k);
  EXPECT_FLOAT_EQ(f.GetQ(), float(q));
  const std::vector<double> a = {1.0, k * k + q * k - 2.0, 1.0 - q * k};
  // Applied to the low-pass numerator alone; the other three outputs are expected without it.
  const double gain = 1.0 - 0.6 * 0.5;
  struct Case {
    uint32_t type;
    std::vector<double> b;
  } cases[] = {
      {CStateVariableFilter::kLowPass, {0.0, gain * k * k}},
      {CStateVariableFilter::kHighPass, {1.0, -2.0, 1.0}},
      {CStateVariableFilter::kBandPass, {k, -k}},
      {CStateVariableFilter::kNotch, {1.0, k * k - 2.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(f.SetFilterType(c.type), 0);
    ExpectResponse([&](float* b, uint32_t n) { f.ProcessInPlace(b, n, nullptr); }, [&] { f.ClearHistory(); }, c.b, a,
                   2e-4);
  }
}

TEST(StateVariable, ControlCurvesAndTypes) {
  CStateVariableFilter f;
  EXPECT_DOUBLE_EQ(f.GetFrequency(), 2.0 * std::sin(M_PI * 0.4 * 0.274625));
  EXPECT_EQ(f.GetFrequencyControl(), 1.0);
  EXPECT_EQ(f.GetQ(), 2.0f);
  EXPECT_EQ(f.GetFilterType(), CStateVariableFilter::kLowPass);
  f.SetFrequency(1.0);
  const double atOne = f.GetFrequency();
  // Above 1 the coefficient stops at its value for 1 while the control reads back as given. Below
  // 0 the control itself becomes 0.
  f.SetFrequency(5.0);
  EXPECT_EQ(f.GetFrequency(), atOne);
  EXPECT_EQ(f.GetFrequencyControl(), 5.0);
  f.SetFrequency(-2.0);
  EXPECT_EQ(f.GetFrequency(), 0.0);
  EXPECT_EQ(f.GetFrequencyControl(), 0.0);
  std::vector<float> x(64, 1.0f);
  ASSERT_EQ(f.ProcessInPlace(x.data(), 64, nullptr), 0);
  for (float v : x) EXPECT_EQ(v, 0.0f);  // f = 0: the states never move

  f.SetResonance(1.0);
  EXPECT_FLOAT_EQ(f.GetQ(), 0.2f);
  EXPECT_NEAR(f.OutputGain(), 0.4, 1e-12);
  // 6.0206 dB is a factor of 2, applied on top of the gain of 0.4 that full resonance had set.
  f.ScaleGainDb(6.0206f);
  EXPECT_NEAR(f.OutputGain(), 0.8, 1e-4);

  EXPECT_EQ(f.SetFilterType(2), 0);
  // Type 7 is refused with -50, and after both calls the type reads back as low-pass.
  EXPECT_EQ(f.SetFilterType(7), -50);
  EXPECT_EQ(f.GetFilterType(), CStateVariableFilter::kLowPass);
}

TEST(StateVariable, CombinedOutputIsMinusQTimesThePreviousBand) {
  CStateVariableFilter band, combined;
  for (auto* f : {&band, &combined}) {
    f->SetFrequency(0.9);
    f->SetResonance(0.3);
  }
  band.SetFilterType(CStateVariableFilter::kBandPass);
  combined.SetFilterType(CStateVariableFilter::kHighLowMinusInput);
  std::vector<float> x(40), yb(40), yc(40);
  for (int i = 0; i < 40; ++i) x[i] = float(std::sin(0.3 * i) + 0.2 * (i % 3));
  band.Process(x.data(), yb.data(), 40, false, nullptr);
  combined.Process(x.data(), yc.data(), 40, false, nullptr);
  const double q = 2.0 - 1.8 * 0.3;
  // The band state is still zero at the first sample, so there is no previous band value to scale.
  EXPECT_EQ(yc[0], 0.0f);
  for (int i = 1; i < 40; ++i) EXPECT_NEAR(yc[i], -q * yb[i - 1], 1e-6) << i;
}

TEST(StateVariable, HistoryAndErrors) {
  SystemLogCapture log;
  CStateVariableFilter f;
  const float pair[2] = {0.5f, 0.25f};
  ASSERT_EQ(f.SetFilterHist(pair), 0);
  EXPECT_EQ(f.Low(), 0.5);
  EXPECT_EQ(f.Band(), 0.25);
  EXPECT_EQ(f.SetFilterHist(nullptr), kCXErrNilP);
  EXPECT_EQ(f.ClearHistory(), 0);
  EXPECT_EQ(f.Low(), 0.0);
  float out[2];
  EXPECT_EQ(f.Process(nullptr, out, 2, false, nullptr), -50);
  EXPECT_EQ(f.Process(nullptr, nullptr, 0, false, nullptr), 0);
  // Two failures at two log lines each. The call with null buffers and zero frames succeeds and
  // adds nothing.
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0].rfind("[CStateVariableFilter::SetFilterHist]", 0), 0u);
  EXPECT_EQ(log.lines()[2].rfind("[CStateVariableFilter::Process]", 0), 0u);
}

template <typename T>
class AllPass : public ::testing::Test {};
using AllPassTypes = ::testing::Types<CAllPassFilter, CAllPassDelay>;
TYPED_TEST_SUITE(AllPass, AllPassTypes);

// The response starts with -g, then gives 1 - g^2 after D + 1 samples, and each later echo is g
// times the one before. For g = 0.5 that is -0.5, 0.75, 0.375 and so on, values a float holds
// exactly, which allows == here.
TYPED_TEST(AllPass, ImpulseResponses) {
  struct Case {
    float gain, delay;
    std::vector<float> expected;
  } cases[] = {
      {0.0f, 3.0f, {0, 0, 0, 0, 1, 0, 0}},  // D + 1 samples late
      {0.5f, 0.0f, {-0.5f, 0.75f, 0.375f, 0.1875f, 0.09375f, 0.046875f, 0.0234375f}},
      {0.5f, 1.0f, {-0.5f, 0, 0.75f, 0, 0.375f, 0, 0.1875f}},
  };
  for (const Case& c : cases) {
    TypeParam f;
    ASSERT_EQ(f.Initialize(c.gain, c.delay, 16.0f), 0);
    std::vector<float> x = Impulse(7), y(7, 9.0f);
    ASSERT_EQ(f.Process(x.data(), y.data(), 7, false, nullptr), 0);
    EXPECT_EQ(y, c.expected) << c.gain << " " << c.delay;
    // The per-sample form reads the same line at the whole delay.
    TypeParam g;
    // A second object is used because the first one's line still holds the impulse from the block
    // run.
    ASSERT_EQ(g.Initialize(c.gain, c.delay, 16.0f), 0);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(g.ProcessSample(x[i]), c.expected[i]);
  }
}

TYPED_TEST(AllPass, UnitMagnitudeAndThePhaseOfItsTransferFunction) {
  TypeParam f;
  ASSERT_EQ(f.Initialize(0.6f, 4.0f, 64.0f), 0);
  EXPECT_EQ(f.GetDelay(), 4.0);
  // The ring is two samples longer than the maximum delay of 64 passed to Initialize.
  EXPECT_EQ(f.GetRingLength(), 66.0);
  // M = D + 1: (z^-M - g) / (1 - g z^-M).
  std::vector<double> b(6, 0.0), a(6, 0.0);
  b[0] = -0.6;
  b[5] = 1.0;
  a[0] = 1.0;
  a[5] = -0.6;
  ExpectResponse([&](float* buf, uint32_t n) { f.ProcessInPlace(buf, n, nullptr); }, [&] { f.ClearHistory(); }, b, a,
                 2e-4);
  f.ClearHistory();
  const Complex h =
      dsptest::MeasureResponse([&](float* buf, uint32_t n) { f.ProcessInPlace(buf, n, nullptr); }, 0.0375);
  EXPECT_NEAR(std::abs(h), 1.0, 2e-4);
}

TYPED_TEST(AllPass, ErrorsWithoutADelayLine) {
  SystemLogCapture log;
  TypeParam f;
  EXPECT_EQ(f.SetDelay(3.0), kCXErrIErr);
  EXPECT_EQ(f.GetDelay(), 0.0);
  EXPECT_EQ(f.GetRingLength(), 0.0);
  EXPECT_EQ(f.ProcessSample(1.0f), 0.0f);
  EXPECT_EQ(f.ResetState(), 0);
  EXPECT_EQ(f.ClearHistory(), 0);
  float x[2] = {1, 1}, y[2] = {0, 0};
  EXPECT_EQ(f.Process(x, y, 2, false, nullptr), kCXErrIErr);
  EXPECT_EQ(f.SetState(nullptr), -50);
  const bool isDelay = std::is_same_v<TypeParam, CAllPassDelay>;
  const std::string name = isDelay ? "CAllPassDelay" : "CAllPassFilter";
  ASSERT_FALSE(log.lines().empty());
  // Process is the first call to reach the log, so the failed SetDelay before it returned its
  // error silently.
  EXPECT_EQ(log.lines()[0], "[" + name + "::Process] failed - err:'iErr' - 1766158962");
  // Lengths from outside are checked before they become a ring.
  EXPECT_EQ(f.Initialize(0.5f, 2.0f, -8.0f), -50);
  // A report ends with an empty line, so the message is the last line but one. Since -50 is
  // 0xFFFFFFCE, its four characters are those raw bytes.
  EXPECT_EQ(log.lines().back(), "");
  EXPECT_EQ(log.lines()[log.lines().size() - 2],
            "[Error: [" + name + "::Initialize] FAILED] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  EXPECT_EQ(f.Initialize(0.5f, 2.0f, 0.0f), kCXErrAsrt);
  EXPECT_EQ(f.Initialize(0.5f, 2.0f, 1e30f), -50);
  EXPECT_EQ(f.Initialize(0.5f, 2.0f, 8.0f), 0);
  EXPECT_EQ(f.SetDelay(11.0), -50);  // past the ring of 10
  const float s = 0.25f;
  EXPECT_EQ(f.SetState(&s), 0);
  EXPECT_EQ(f.GetState(), 0.25);
}
