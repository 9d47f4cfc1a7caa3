/*
 * Checks a level meter that is fed sample blocks by Process and asked for levels by GetPeakValue
 * and GetRMSValue. The feed writes a ring that the queries read back over a window, and also keeps
 * the maximum and the full-scale runs since the last peak query, so events that have left the
 * window are still reported. A query is not a pure read: when the level has dropped, the shown
 * value falls to 0.8 of itself per call, so the number and order of queries matter in these tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "SoundFiles.h"
#include "ThreadProbe.h"
#include "dsp/CMeter.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Feeds s in blocks, the last one shorter when the sizes do not divide: 200 samples in blocks of
// 64 go in as 64, 64, 64 and 8. A failed ASSERT leaves this helper but not the test that called
// it.
void Feed(CMeter& m, const std::vector<float>& s, uint32_t block = 512) {
  for (size_t i = 0; i < s.size(); i += block) {
    const uint32_t n = uint32_t(std::min<size_t>(block, s.size() - i));
    ASSERT_EQ(m.Process(s.data() + i, n), 0);
  }
}

}  // namespace

TEST(Meter, SoxSineReadsHalfPeakAndItsRMS) {
  brevtest::TempDir dir;
  const std::string path = dir.file("x.wav");
  ASSERT_TRUE(dsptest::Sox("-n -r 48000 -c 1 -b 32 -e float " + path + " synth 1 sine 1000 vol 0.5"));
  dsptest::SoundFile f;
  ASSERT_TRUE(dsptest::ReadSoundFile(path, f));
  ASSERT_EQ(f.info.samplerate, 48000);

  CMeter m;
  ASSERT_EQ(m.Initialize(48000.0f, 150), 0);
  EXPECT_EQ(m.GetRingLength(), 48000u);
  Feed(m, f.floats);
  // Preset to a value the query must overwrite; a peak of 0.5 stays below the threshold 1.0, so
  // the run length is 0.
  uint32_t peaks = 99;
  EXPECT_NEAR(m.GetPeakValue(1.0, &peaks), 0.5, 1e-4);
  EXPECT_EQ(peaks, 0u);
  EXPECT_NEAR(m.GetRMSValue(), 0.5 / std::sqrt(2.0), 1e-4);
}

// The RMS as a query after every block must answer it: the window's sum of
// squares computed afresh from everything fed, then the release rule.
TEST(Meter, RMSFollowsTheExactWindowSumAcrossSignals) {
  constexpr float kDenormal = 1e-40f;
  struct Case {
    const char* name;
    std::vector<float> signal;
    std::vector<uint32_t> blocks;  // block sizes, cycled
  };
  auto sine = [](size_t n, double a, double f) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(a * std::sin(f * double(i)));
    return s;
  };
  auto join = [](std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<float> square(30000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 37) % 2 ? 1.0f : -1.0f;
  std::vector<float> noise(40000);
  uint32_t seed = 7;
  // The unsigned arithmetic wraps by definition, and the fixed seed gives the same noise in every
  // run.
  for (float& x : noise) {
    seed = seed * 1664525u + 1013904223u;
    x = float(int32_t(seed) / 2147483648.0);
  }
  // Scaled to an RMS near 1.7e-5, just above the 0.00001 at which the release drops to zero.
  std::vector<float> quietNoise(noise.begin(), noise.begin() + 3000);
  for (float& x : quietNoise) x *= 3e-5f;
  const std::vector<Case> cases = {
      {"sine", sine(30000, 0.5, 0.06), {256}},
      {"full-scale square", square, {256}},
      {"silence after full scale", join(square, std::vector<float>(20000, 0.0f)), {256}},
      {"quiet after full scale", join(square, sine(30000, 1e-4, 0.05)), {256}},
      {"denormals after a sine", join(sine(10000, 0.5, 0.06), std::vector<float>(20000, kDenormal)), {256}},
      {"noise in odd blocks, some past what the ring keeps", noise, {1, 255, 700, 7000, 64, 9000, 13}},
      {"silence after quiet noise", join(quietNoise, std::vector<float>(20000, 0.0f)), {256}},
  };
  const uint32_t rate = 10000, windowMs = 150;
  const int64_t w = rate * windowMs / 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMeter m;
    ASSERT_EQ(m.Initialize(float(rate), 0), 0);
    ASSERT_EQ(m.SetRMSWindow(windowMs), 0);
    double stored = 0.0;
    size_t at = 0, b = 0;
    int query = 0;
    while (at < c.signal.size()) {
      const uint32_t n = uint32_t(std::min<size_t>(c.blocks[b++ % c.blocks.size()], c.signal.size() - at));
      ASSERT_EQ(m.Process(c.signal.data() + at, n), 0);
      at += n;
      // The window ends before the newest sample; before it, the ring's zeros.
      double sum = 0.0;
      // The square is taken in float before it is widened, so a denormal of 1e-40 adds exactly 0.
      // The window is 10000 * 150 / 1000 = 1500 samples.
      for (int64_t i = int64_t(at) - 1 - w; i < int64_t(at) - 1; ++i)
        if (i >= 0) sum += double(c.signal[size_t(i)] * c.signal[size_t(i)]);
      const double rms = std::sqrt(sum / double(w));
      double expected = rms;
      // A falling level shows 0.8 of the last answer even when that is below the window's own RMS:
      // after 0.5, an RMS of 0.45 gives 0.4, and the next query can rise to 0.45 again.
      if (stored > rms) {
        expected = stored * 0.8;
        if (expected <= 0.00001) expected = 0.0;
      }
      const double got = m.GetRMSValue();
      if (expected == 0.0)
        ASSERT_EQ(got, 0.0) << "query " << query;
      else
        ASSERT_NEAR(got, expected, expected * 1e-6) << "query " << query;
      // The meter's own answer is carried on, so small differences do not add up over the queries.
      stored = got;
      ++query;
    }
    // The case name takes part in the check, so renaming a case can change what is expected. The
    // silent tails are long enough: 20000 samples in blocks of 256 give over 70 queries, while a
    // release from 1.0 needs 52 to reach zero.
    if (std::string(c.name).find("after") != std::string::npos && c.signal.back() * c.signal.back() == 0.0f)
      EXPECT_EQ(stored, 0.0) << "the tail is silent";
    else
      EXPECT_GT(stored, 0.0);
  }
}

TEST(Meter, RMSLeavesOutABlockTheFeedCouldNotWrite) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);  // RMS window 150 samples
  std::vector<float> quiet(200, 0.1f), loud(100, 1.0f);
  Feed(m, quiet);
  EXPECT_NEAR(m.GetRMSValue(), 0.1, 1e-7);
  {
    dsptest::LockHolder holder(m);
    ASSERT_EQ(m.Process(loud.data(), 100), 0);  // skipped: the ring is held
    EXPECT_TRUE(holder.release());
  }
  Feed(m, std::vector<float>(10, 0.1f));
  EXPECT_NEAR(m.GetRMSValue(), 0.1, 1e-7) << "the skipped block is not in the window";
  Feed(m, loud);
  // The newest sample is outside the window, so it holds 99 loud samples and 51 quiet ones, whose
  // square is 0.01.
  EXPECT_NEAR(m.GetRMSValue(), std::sqrt((99 + 51 * 0.01) / 150.0), 1e-6);
}

// The release goes by queries, not by time: no audio is fed during the loop, yet the value falls
// on each call. 0.8 to the 52nd power is about 0.0000091, so the 52nd query answers 0 and the rest
// stay there.
TEST(Meter, FullScaleReleasesByFourFifthsPerQueryOnceOutOfTheWindow) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);  // 1 sample per ms: peak window 50 samples
  std::vector<float> loud(20, 1.0f), quiet(100, 0.0f);
  Feed(m, loud);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 1.0);
  Feed(m, quiet);
  double expected = 1.0;
  for (int q = 0; q < 60; ++q) {
    expected *= 0.8;
    if (expected <= 0.00001) expected = 0.0;
    ASSERT_DOUBLE_EQ(m.GetPeakValue(1.0, nullptr), expected) << "query " << q;
  }
  EXPECT_EQ(expected, 0.0);
}

TEST(Meter, ClipsBetweenQueriesAreNotLost) {
  // One clipped sample, then more silence than the peak window, all fed
  // between two queries: the query still sees the clip.
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  std::vector<float> block(200, 0.1f);
  // Three full-scale samples in a row count as one run of 3, whatever their sign.
  block[10] = block[11] = -1.0f;
  block[12] = 1.0f;
  Feed(m, block, 64);
  uint32_t peaks = 0;
  EXPECT_EQ(m.GetPeakValue(1.0, &peaks), 1.0);
  EXPECT_EQ(peaks, 3u);
  // The next query does not count them again.
  std::vector<float> calm(60, 0.1f);
  Feed(m, calm);
  EXPECT_DOUBLE_EQ(m.GetPeakValue(1.0, &peaks), 0.8);
  EXPECT_EQ(peaks, 0u);
}

TEST(Meter, FullScaleRunsAcrossBlocksBetweenQueries) {
  // Blocks of 4, then more silence than the window: only the feed's count
  // since the last query holds the runs.
  struct Case {
    std::vector<float> s;
    uint32_t peaks;
  } cases[] = {
      {{0.1f, 0.1f, 1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 0.1f}, 4},
      {{0.1f, 0.1f, 1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 0.1f, 1.0f, 0.1f, 0.1f, 0.1f}, 2},
      {{0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, 1.0f}, 6},
      {{0.5f, 0.9f, 0.99f, 0.5f}, 0},
  };
  // The longest run counts, not the latest or the total. In the third case samples 3 to 8 form a
  // run of 6 over three blocks, and the later run of 2 does not replace it. 0.99 is not full
  // scale, so the last case gives 0.
  for (const Case& c : cases) {
    CMeter m;
    ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
    std::vector<float> s = c.s;
    s.resize(s.size() + 100, 0.0f);
    Feed(m, s, 4);
    uint32_t peaks = 99;
    m.GetPeakValue(1.0, &peaks);
    EXPECT_EQ(peaks, c.peaks) << c.s.size();
  }
}

// The threshold arrives with the query, after the feed, so runs such as 0.9, -0.95 must be counted
// from the ring. Its sign is ignored: -0.75 gives the same run of 2 as 0.75.
TEST(Meter, ConsecutivePeaksInsideTheWindow) {
  struct Case {
    std::vector<float> tail;
    double threshold;
    uint32_t peaks;
  } cases[] = {
      {{1.0f, 1.0f, 1.0f}, 1.0, 3},
      {{1.0f, 0.99f, 1.0f, 1.0f}, 1.0, 2},
      {{0.9f, -0.95f, 0.5f}, 0.75, 2},
      {{0.9f, -0.95f, 0.5f}, -0.75, 2},
  };
  for (const Case& c : cases) {
    CMeter m;
    ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
    std::vector<float> s(30, 0.0f);
    s.insert(s.end(), c.tail.begin(), c.tail.end());
    s.push_back(0.0f);  // the newest sample lies outside the window
    Feed(m, s);
    uint32_t peaks = 0;
    m.GetPeakValue(c.threshold, &peaks);
    EXPECT_EQ(peaks, c.peaks) << c.threshold;
  }
}

TEST(Meter, FailuresAnswerZeroAndAreReported) {
  SystemLogCapture log;
  CMeter none;
  float x[4] = {1, 1, 1, 1};
  EXPECT_EQ(none.Process(x, 4), kCXErrNilP);
  EXPECT_EQ(none.GetPeakValue(1.0, nullptr), 0.0);  // nothing new: the fast path
  ASSERT_EQ(none.ResetLevels(), 0);                 // marks new data
  EXPECT_EQ(none.GetPeakValue(1.0, nullptr), 0.0);
  EXPECT_EQ(none.GetRMSValue(), 0.0);

  CMeter m;
  ASSERT_EQ(m.Initialize(100.0f, 0), 0);
  std::vector<float> tooMany(101, 0.5f);
  EXPECT_EQ(m.Process(tooMany.data(), 101), -50);
  EXPECT_EQ(m.Process(nullptr, 1), -50);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.0);  // nothing stored, fast path
  EXPECT_EQ(m.SetPeakWindow(1001), -50);
  EXPECT_EQ(m.GetPeakWindow(), 50);
  EXPECT_EQ(m.SetSampleRate(0.0f), -50);
  EXPECT_EQ(m.GetSampleRate(), 100.0f);

  // A window longer than the ring: the RMS of 1000 ms at twice the rate.
  ASSERT_EQ(m.SetRMSWindow(1000), 0);
  // 1000 ms at 200 samples per second is 200 samples, more than the 100 the ring was set up for;
  // the query answers 0 and logs the error.
  ASSERT_EQ(m.SetSampleRate(200.0f), 0);
  ASSERT_EQ(m.Process(x, 4), 0);
  EXPECT_EQ(m.GetRMSValue(), 0.0);
  // A window of no samples.
  ASSERT_EQ(m.SetPeakWindow(0), 0);
  ASSERT_EQ(m.Process(x, 4), 0);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.0);

  const auto lines = log.lines();
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  EXPECT_TRUE(has("[CMeter::Process] failed - err:'nilP' - 1852402768"));
  EXPECT_TRUE(has("[CMeter::GetPeakValue] failed - err:'nilP' - 1852402768"));
  EXPECT_TRUE(has("[CMeter::GetRMSValue] failed - err:'nilP' - 1852402768"));
  // The Initialize call above succeeded, so this line comes from a later call that was refused.
  EXPECT_TRUE(has("[CMeter::Initialize] failed - err:'\xFF\xFF\xFF\xCE' - -50"));
  EXPECT_TRUE(has("[CMeter::GetRMSValue] failed - err:'iErr' - 1766158962"));
  EXPECT_TRUE(has("[CMeter::GetPeakValue] failed - err:'iErr' - 1766158962"));
}

TEST(Meter, RMSAboveTwoIsLoggedAndAnsweredAsZero) {
  SystemLogCapture log;
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  std::vector<float> s(300, 3.0f);
  Feed(m, s);
  EXPECT_EQ(m.GetRMSValue(), 0.0);
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[CMeter::GetRMSValue()] rmsValue  = 3.000000");
}

TEST(Meter, ResetKeepsShownLevelsToReleaseClearDropsThem) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  std::vector<float> s(300, 0.5f);
  Feed(m, s);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.5);
  EXPECT_NEAR(m.GetRMSValue(), 0.5, 1e-7);
  // The samples are gone but the shown 0.5 is not, so both queries release it to 0.4. After
  // ClearHistory there is nothing to release from, and they answer 0 at once.
  ASSERT_EQ(m.ResetLevels(), 0);
  EXPECT_DOUBLE_EQ(m.GetPeakValue(1.0, nullptr), 0.4);
  EXPECT_NEAR(m.GetRMSValue(), 0.4, 1e-7);
  ASSERT_EQ(m.ClearHistory(), 0);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.0);
  EXPECT_EQ(m.GetRMSValue(), 0.0);
}

TEST(Meter, PassesItsInputThrough) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  float in[3] = {0.25f, -0.5f, 0.75f}, out[3] = {1, 1, 1};
  ASSERT_EQ(m.Process(in, out, 3, true, nullptr), 0);
  EXPECT_EQ(out[0], 1.25f);
  EXPECT_EQ(out[1], 0.5f);
  // Without adding, the 1.75 left by the first call is replaced, not raised.
  ASSERT_EQ(m.Process(in, out, 3, false, nullptr), 0);
  EXPECT_EQ(out[2], 0.75f);
}

TEST(Meter, NeitherTheFeedNorAnIdleQueryWaitsForTheLock) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  {
    // A call that waited for the lock here would keep this thread from reaching release().
    dsptest::LockHolder holder(m);
    EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.0);  // idle: the fast path
    float loud[8] = {0, 0.7f, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(m.Process(loud, 8), 0);  // busy: skips the ring, keeps the peak
    EXPECT_TRUE(holder.release());
  }
  EXPECT_FLOAT_EQ(float(m.GetPeakValue(1.0, nullptr)), 0.7f);
}

TEST(Meter, FeedAndQueriesOnTwoThreads) {
  // The audio thread feeds while the main thread queries; every block holds
  // one clipped sample, so no query after the first block may read below 1.
  CMeter m;
  ASSERT_EQ(m.Initialize(48000.0f, 0), 0);
  std::atomic<bool> started{false}, done{false};
  std::atomic<int> queries{0};
  std::thread feeder([&] {
    std::vector<float> block(256, 0.1f);
    block[100] = 1.0f;
    // Runs until 2000 queries have been made; the block limit ends the loop if the querying thread
    // falls behind.
    for (int i = 0; i < 1000000 && queries < 2000; ++i) {
      ASSERT_EQ(m.Process(block.data(), 256), 0);
      started = true;
    }
    done = true;
  });
  while (!started) std::this_thread::yield();
  // Starts above any level the feed can give, so the final comparison with 1.0 also fails if no
  // query ran.
  double lowest = 2.0;
  while (!done) {
    lowest = std::min(lowest, m.GetPeakValue(1.0, nullptr));
    m.GetRMSValue();
    ++queries;
  }
  feeder.join();
  EXPECT_GT(queries, 0);
  // Whether a block reached the ring or only the since-query maximum, each
  // query sees a clip.
  EXPECT_EQ(lowest, 1.0);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 1.0);
}
