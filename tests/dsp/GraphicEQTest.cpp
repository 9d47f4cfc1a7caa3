/*
 * Checks the seven-band equalizer as a sum: the output is the input plus each band's filtered
 * signal times that band's gain. A gain is therefore an extra share, with 0 meaning flat, and
 * decibel values are converted to it on the way in. The sum is measured on a generated sine and
 * against responses computed by scipy from the band coefficients. The remaining tests cover how
 * bands restart, gains passed for one call, and which calls report errors. The measuring tests
 * need sox, or python3 with scipy, on the machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrequencyResponse.h"
#include "SoundFiles.h"
#include "dsp/C7BandGraphicEQ.h"
#include "platform/foundation/SystemLog.h"

using dsptest::Complex;

namespace {
double Rms(const float* x, size_t n) {
  double s = 0;
  for (size_t i = 0; i < n; ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / double(n));
}
}  // namespace

TEST(GraphicEQ, BandAtSixDecibelsDoublesASineAtItsCentre) {
  brevtest::TempDir dir;
  const std::string path = dir.file("sine.wav");
  ASSERT_TRUE(dsptest::Sox("-n -r 44100 -e float -b 32 -c 1 " + path + " synth 1 sine 1000 vol 0.25"));
  dsptest::SoundFile sine;
  ASSERT_TRUE(dsptest::ReadSoundFile(path, sine));
  ASSERT_EQ(sine.floats.size(), 44100u);

  C7BandGraphicEQ eq;
  // 6.0206 dB is a factor of 2, stored as 2 - 1 = 1: the band adds one more copy of the input at
  // its centre.
  ASSERT_EQ(eq.SetBandGain(6.0206f, 3, true), 0);
  EXPECT_NEAR(eq.GetBandGain(3), 1.0f, 1e-4);
  std::vector<float> out(sine.floats.size());
  ASSERT_EQ(eq.Process(sine.floats.data(), out.data(), uint32_t(out.size()), false, nullptr), 0);
  // The first half second is left out so that the filter's start-up does not count. The 22050
  // samples that remain hold 500 whole periods of 1000 Hz.
  const size_t settled = 22050;
  const double ratio =
      Rms(out.data() + settled, out.size() - settled) / Rms(sine.floats.data() + settled, out.size() - settled);
  EXPECT_NEAR(ratio, 2.0, 0.06);
}

TEST(GraphicEQ, ResponseIsTheInputPlusTheScaledBands) {
  // Each of these makes whole cycles in the 8000 samples that MeasureResponse correlates, 8 at
  // 0.001 and 2800 at 0.35. A frequency that does not would blur the real and imaginary parts.
  const std::vector<double> freqs = {0.001, 0.004, 0.02, 0.05, 0.15, 0.35};
  const float gains[7] = {0.5f, -0.3f, 1.0f, 0.0f, -0.5f, 0.8f, 0.25f};
  // The leading 1 is the unfiltered input, to which the bands are added.
  std::vector<Complex> expected(freqs.size(), Complex(1.0, 0.0));
  for (uint32_t b = 0; b < 7; ++b) {
    if (gains[b] == 0.0f) continue;
    const double* c = C7BandGraphicEQ::BandCoefficients(b);
    // The numerator (c0, 0, -c0) cancels at zero frequency and at half the sample rate, so a band
    // adds nothing at either end.
    const std::vector<Complex> h = dsptest::Freqz({c[0], 0.0, -c[0]}, {1.0, c[1], c[2]}, freqs);
    ASSERT_EQ(h.size(), freqs.size()) << "python3 with scipy is needed";
    for (size_t i = 0; i < freqs.size(); ++i) expected[i] += double(gains[b]) * h[i];
  }
  C7BandGraphicEQ eq;
  ASSERT_EQ(eq.Set7BandGains(gains, false), 0);
  for (size_t i = 0; i < freqs.size(); ++i) {
    // Clears what the previous sine left in the bands, which would otherwise ring into this
    // measurement.
    eq.ClearHistory();
    const Complex got =
        dsptest::MeasureResponse([&](float* buf, uint32_t n) { eq.ProcessInPlace(buf, n, nullptr); }, freqs[i], 40000);
    EXPECT_NEAR(got.real(), expected[i].real(), 5e-4) << freqs[i];
    EXPECT_NEAR(got.imag(), expected[i].imag(), 5e-4) << freqs[i];
  }
}

TEST(GraphicEQ, FlatBandsPassTheInputAndRestartFromRest) {
  std::vector<float> x(300);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.05 * i) * 0.7 + 0.01 * (i % 7));
  C7BandGraphicEQ eq;
  std::vector<float> y(x.size());
  ASSERT_EQ(eq.Process(x.data(), y.data(), uint32_t(x.size()), false, nullptr), 0);
  EXPECT_EQ(y, x);

  // A band switched off and on again starts as a fresh one.
  ASSERT_EQ(eq.SetBandGain(0.5f, 4, false), 0);
  eq.Process(x.data(), y.data(), 100, false, nullptr);
  // 0 dB converts to 1 - 1 = 0, the same as switching the band off.
  eq.SetBandGain(0.0f, 4, true);
  // One sample runs while the band is off, so Process sees the zero gain before the band returns.
  eq.Process(x.data(), y.data(), 1, false, nullptr);
  eq.SetBandGain(0.5f, 4, false);
  std::vector<float> again(x.size()), fresh(x.size());
  eq.Process(x.data(), again.data(), uint32_t(x.size()), false, nullptr);
  C7BandGraphicEQ other;
  other.SetBandGain(0.5f, 4, false);
  other.Process(x.data(), fresh.data(), uint32_t(x.size()), false, nullptr);
  EXPECT_EQ(again, fresh);

  // The parameter pointer overrides the stored gains for one call; accumulate adds.
  const float callGains[7] = {0, 0, 0, 0, 0.5f, 0, 0};
  C7BandGraphicEQ plain;
  std::vector<float> viaPrms(x.size(), 1.0f);
  plain.Process(x.data(), viaPrms.data(), uint32_t(x.size()), true, const_cast<float*>(callGains));
  for (size_t i = 0; i < x.size(); ++i) EXPECT_FLOAT_EQ(viaPrms[i], 1.0f + fresh[i]);
  // The gains handed in with the call were not stored.
  EXPECT_EQ(plain.GetBandGain(4), 0.0f);
}

TEST(GraphicEQ, GainsFrequenciesAndErrors) {
  SystemLogCapture log;
  C7BandGraphicEQ eq;
  EXPECT_EQ(eq.GetNumOfBands(), 7u);
  const float at44100[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
  for (uint32_t b = 0; b < 7; ++b) EXPECT_FLOAT_EQ(eq.GetBandFrequency(b), at44100[b]);
  EXPECT_EQ(eq.GetBandFrequency(7), 0.0f);
  eq.SetSampleRate(48000.0f);
  EXPECT_FLOAT_EQ(eq.GetBandFrequency(3), 1000.0f);  // only Initialize follows the rate
  eq.SetBandGain(0.5f, 2, false);
  ASSERT_EQ(eq.Initialize(), 0);
  EXPECT_FLOAT_EQ(eq.GetBandFrequency(3), 48000.0f / 44.1f);
  // Initialize also drops the gains, so a caller that changes the rate has to set them again.
  EXPECT_EQ(eq.GetBandGain(2), 0.0f);

  // Converted as 10^(dB/20) - 1: 20 dB gives 10 - 1 = 9, and -6.0206 dB gives 0.5 - 1 = -0.5.
  const float dB[7] = {0, 6.0206f, -6.0206f, 20, 0, 0, 0};
  ASSERT_EQ(eq.Set7BandGains(dB, true), 0);
  float back[7];
  ASSERT_EQ(eq.Get7BandGains(back), 0);
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_NEAR(back[1], 1.0f, 1e-4);
  EXPECT_NEAR(back[2], -0.5f, 1e-4);
  EXPECT_NEAR(back[3], 9.0f, 1e-4);

  EXPECT_EQ(eq.SetBandGain(3.0f, 7, true), -50);
  EXPECT_EQ(eq.GetBandGain(7), 0.0f);
  EXPECT_EQ(eq.Set7BandGains(nullptr, true), -50);
  EXPECT_EQ(eq.Get7BandGains(nullptr), kCXErrNilP);
  float out[1];
  EXPECT_EQ(eq.Process(nullptr, out, 1, false, nullptr), -50);
  const std::vector<std::string> names = {"C7BandGraphicEQ::SetBandGain", "C7BandGraphicEQ::Set7BandGains",
                                          "C7BandGraphicEQ::Get7BandGains", "C7BandGraphicEQ::Process"};
  // Two lines for each of the four refused calls. The getters asked for band 7 answer 0 and log
  // nothing.
  ASSERT_EQ(log.lines().size(), 2 * names.size());
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(log.lines()[2 * i].rfind("[" + names[i] + "]", 0), 0u) << log.lines()[2 * i];
}
