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
  uint32_t peaks = 99;
  EXPECT_NEAR(m.GetPeakValue(1.0, &peaks), 0.5, 1e-4);
  EXPECT_EQ(peaks, 0u);
  EXPECT_NEAR(m.GetRMSValue(), 0.5 / std::sqrt(2.0), 1e-4);
}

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
  ASSERT_EQ(none.ResetLevels(), 0);                  // marks new data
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
  ASSERT_EQ(m.SetSampleRate(200.0f), 0);
  ASSERT_EQ(m.Process(x, 4), 0);
  EXPECT_EQ(m.GetRMSValue(), 0.0);
  // A window of no samples.
  ASSERT_EQ(m.SetPeakWindow(0), 0);
  ASSERT_EQ(m.Process(x, 4), 0);
  EXPECT_EQ(m.GetPeakValue(1.0, nullptr), 0.0);

  const auto lines = log.lines();
  auto has = [&](const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) != lines.end();
  };
  EXPECT_TRUE(has("[CMeter::Process] failed - err:'nilP' - 1852402768"));
  EXPECT_TRUE(has("[CMeter::GetPeakValue] failed - err:'nilP' - 1852402768"));
  EXPECT_TRUE(has("[CMeter::GetRMSValue] failed - err:'nilP' - 1852402768"));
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
  ASSERT_EQ(m.Process(in, out, 3, false, nullptr), 0);
  EXPECT_EQ(out[2], 0.75f);
}

TEST(Meter, NeitherTheFeedNorAnIdleQueryWaitsForTheLock) {
  CMeter m;
  ASSERT_EQ(m.Initialize(1000.0f, 0), 0);
  {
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
    for (int i = 0; i < 1000000 && queries < 2000; ++i) {
      ASSERT_EQ(m.Process(block.data(), 256), 0);
      started = true;
    }
    done = true;
  });
  while (!started) std::this_thread::yield();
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
