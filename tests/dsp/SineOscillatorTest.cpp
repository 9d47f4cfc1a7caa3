/*
 * Checks a sine oscillator that steps a read index through a table of 8192 entries and
 * interpolates linearly between neighbours. The tests compare rendered blocks with std::sin, then
 * pin down how rate, frequency and fine tune set the step, and how lookups behave at the table's
 * edges. The read index carries over from one process call to the next, so consecutive blocks join
 * without a break. Calls with nothing to do, or made while another thread holds the object's lock,
 * leave it where it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ThreadProbe.h"
#include "dsp/XSineOscillator.h"

TEST(SineOscillator, FollowsSinAcrossBlocksAndTableWraps) {
  struct Case {
    double rate, frequency, fineTune;
  } cases[] = {{44100, 440, 0}, {48000, 1000, 0.5}, {96000, 15.5, -1}, {44100, 12345, 0}};
  for (const Case& c : cases) {
    Ref<XSineOscillator> osc = makeRef<XSineOscillator>(c.rate, c.frequency, 0.0);
    osc->setFineTune(c.fineTune);
    // Fine tune counts in semitones: 0.5 at 1000 Hz gives 1000 * 2^(0.5 / 12), about 1029.3 Hz.
    const double f = c.frequency * std::pow(2.0, c.fineTune / 12.0);
    EXPECT_DOUBLE_EQ(osc->oscFrequency(), f);
    std::vector<float> y(20000);
    for (size_t at = 0; at < y.size(); at += 1000)
      ASSERT_EQ(osc->process(nullptr, y.data() + at, 1000, false, nullptr), 1000u);
    // The last table step holds table[8191] instead of interpolating towards table[0].
    double worst = 0, worstInLastStep = 0;
    for (size_t n = 0; n < y.size(); ++n) {
      const double cycles = f * double(n) / c.rate;
      const double err = std::abs(y[n] - std::sin(2.0 * M_PI * cycles));
      const double position = (cycles - std::floor(cycles)) * 8192.0;
      // Samples next to the wrap are judged apart. Rounding in the running index can put a
      // position near 0 on either side of it, so the first 1e-6 belongs here too.
      if (position > 8191.0 - 1e-6 || position < 1e-6)
        worstInLastStep = std::max(worstInLastStep, err);
      else
        worst = std::max(worst, err);
    }
    EXPECT_LT(worst, 2e-6) << c.frequency;
    // The held value is off by at most one table step of the sine near zero, 2 pi / 8192 or about
    // 0.00077.
    EXPECT_LT(worstInLastStep, 2.0 * M_PI / 8192.0 + 1e-6) << c.frequency;
  }
}

TEST(SineOscillator, IncrementFineTuneAndTableEdges) {
  Ref<XSineOscillator> osc = makeRef<XSineOscillator>();
  EXPECT_EQ(osc->sampleRate(), 44100.0);
  EXPECT_EQ(osc->frequency(), 440.0);
  EXPECT_EQ(osc->amplitude(), 1.0);
  // The step is frequency * table size / rate: 440 * 8192 / 44100 = 81.734 entries per frame.
  EXPECT_NEAR(osc->incValue(), 81.734, 1e-3);
  osc->setFineTune(12.0);
  // Fine tune is limited to one semitone either way, so 12 becomes 1 and -3 becomes -1.
  EXPECT_EQ(osc->fineTune(), 1.0);
  EXPECT_DOUBLE_EQ(osc->oscFrequency(), 440.0 * std::pow(2.0, 1.0 / 12.0));
  osc->setFineTune(-3.0);
  EXPECT_EQ(osc->fineTune(), -1.0);

  const double* t = osc->table();
  EXPECT_EQ(t[0], 0.0);
  EXPECT_DOUBLE_EQ(t[2048], 1.0);
  EXPECT_EQ(osc->interpolatedTableValue(8191.5), t[8191]);  // no wrap to table[0]
  EXPECT_EQ(osc->interpolatedTableValue(9000.0), t[8191]);
  EXPECT_EQ(osc->interpolatedTableValue(-4.0), t[0]);
  // NaN fails every ordered comparison, so it needs an outcome of its own before it can become an
  // index.
  EXPECT_EQ(osc->interpolatedTableValue(std::nan("")), t[0]);
  EXPECT_DOUBLE_EQ(osc->interpolatedTableValue(10.25), t[10] + (t[11] - t[10]) * 0.25);

  // Clears the -1 left from above, which would otherwise scale the step.
  osc->setFineTune(0.0);
  const double inc = osc->incValue();
  osc->setSampleRate(0.0);
  osc->setSampleRate(-48000.0);
  osc->setSampleRate(44100.0);
  // Neither the zero nor the negative rate leaves a trace in the step once 44100 is set again.
  EXPECT_EQ(osc->incValue(), inc);
  osc->setSampleRate(48000.0);
  EXPECT_DOUBLE_EQ(osc->incValue(), 440.0 * 8192.0 / 48000.0);
  osc->setFrequency(1000.0);
  EXPECT_DOUBLE_EQ(osc->incValue(), 1000.0 * 8192.0 / 48000.0);
}

TEST(SineOscillator, BufferArraysAndNothingToDo) {
  Ref<XSineOscillator> osc = makeRef<XSineOscillator>(44100.0, 440.0, 0.0);
  std::vector<float> a(256, 9.0f), b(256, 9.0f);
  float* outs[2] = {a.data(), b.data()};
  EXPECT_EQ(osc->process(nullptr, outs, 0, 256, false, nullptr), 0u);
  EXPECT_EQ(a[0], 9.0f);
  // The cast selects the single-buffer overload, as a bare nullptr would also fit the array of
  // buffers.
  EXPECT_EQ(osc->process(nullptr, static_cast<float*>(nullptr), 256, false, nullptr), 0u);
  EXPECT_EQ(osc->process(nullptr, a.data(), 0, false, nullptr), 0u);
  EXPECT_EQ(osc->readIndex(), 0.0);
  ASSERT_EQ(osc->process(nullptr, outs, 2, 256, false, nullptr), 256u);
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a[100], std::sin(2.0 * M_PI * 440.0 * 100 / 44100.0), 2e-6);
  // Two buffers still advance the index once: 256 * 81.734 = 20924, less two turns of 8192, is
  // about 4540.
  EXPECT_NEAR(osc->readIndex(), std::fmod(256 * osc->incValue(), 8192.0), 1e-9);
}

TEST(SineOscillator, RenderingNeverWaitsForTheObjectLock) {
  Ref<XSineOscillator> osc = makeRef<XSineOscillator>();
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    osc->lock();
    held = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    osc->unlock();
  });
  while (!held) std::this_thread::yield();
  std::vector<float> y(64, 3.0f);
  // The call reports all 64 frames but writes silence over the 3.0 and does not advance. If it
  // waited for the lock, done would never be set and the test would hang. EXPECT rather than
  // ASSERT lets the test go on to join the thread.
  EXPECT_EQ(osc->process(nullptr, y.data(), 64, false, nullptr), 64u);
  done = true;
  holder.join();
  for (float v : y) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(osc->readIndex(), 0.0);
}
