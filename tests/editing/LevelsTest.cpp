// Statistics against `sox stats`, normalisation against `sox --norm`, and
// the clip count of runs in one channel and in both against numpy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XAudioSelection.h"
#include "editing/XAudioFileProcessor.h"
#include "ProcessorFixtures.h"

using namespace proctest;

namespace {

// The first value of a `sox stats` row ("Overall" with several channels).
double statsValue(const std::string& stats, const std::string& row) {
  const size_t at = stats.find(row);
  // NAN makes EXPECT_NEAR fail, so a missing row cannot pass as a level of 0. The same holds when
  // no number follows the row name.
  if (at == std::string::npos) return NAN;
  double v = NAN;
  std::sscanf(stats.c_str() + at + row.size(), "%lf", &v);
  return v;
}

// Gives each test its own temporary directory, so the fixed file names used below cannot clash
// between tests.
class LevelsTest : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
  std::string path(const std::string& n) const { return dir_.file(n); }
};

// Each case makes a file, measures it with the processor and lets sox measure the same channels of
// the same file.
TEST_F(LevelsTest, StatisticsAgreeWithSoxStats) {
  struct Case {
    const char* make;
    int32_t code;
    // Picks for sox the channel that code picks for the processor. Sox counts channels from 1 and
    // the selection from 0, so code 1 goes with "remix 2"; -1 takes all channels and needs no
    // remix.
    const char* soxRemix;
  } cases[] = {
      {"-c 2 -b 24 %s synth 1.3 sine 440 pinknoise vol 0.8", -1, ""},
      {"-c 2 -b 24 %s synth 1.3 sine 440 pinknoise vol 0.8", 1, "remix 2"},
      {"-c 1 -e floating-point -b 32 %s synth 0.7 square 220 vol 0.3", -1, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = path("st" + std::to_string(++n) + ".wav");
    char make[256];
    std::snprintf(make, sizeof make, c.make, file.c_str());
    ASSERT_EQ(0, sox("-n -r 44100 " + std::string(make)));
    Ref<XExtAFPhysicalFile> f = openSource(file);
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(c.code, 0, f->numOfFrames());
    Ref<XAudioFileStatistcs> st = makeRef<XAudioFileStatistcs>();
    ASSERT_EQ(0, XAudioFileProcessor::statistics(f.get(), sel.get(), st.get()));
    std::string stats;
    // Sox writes its statistics to standard error, so they have to be redirected to be captured.
    ASSERT_EQ(0, brevtest::RunCommand("sox " + file + " -n " + c.soxRemix + " stats 2>&1", &stats));
    SCOPED_TRACE(stats);
    // The peak keeps its sign, so its magnitude is taken before the logarithm: -0.5 gives about
    // -6.02 dB. The tolerance matches the two decimals sox prints.
    EXPECT_NEAR(statsValue(stats, "Pk lev dB"), 20 * std::log10(std::fabs(st->firstPeakValue())), 0.01);
    EXPECT_NEAR(statsValue(stats, "RMS lev dB"), 20 * std::log10(st->rms()), 0.01);
    // The peak's frame holds the peak value.
    const Frames x = readFrames(file);
    const uint32_t ch = c.code >= 0 ? uint32_t(c.code) : 0;
    bool found = false;
    // With all channels selected the peak may lie in any of them, so all are searched at that
    // frame; with one selected, the loop runs for that channel alone.
    for (uint32_t k = (c.code >= 0 ? ch : 0); k < (c.code >= 0 ? ch + 1 : x.size()); ++k)
      found = found || x[k][st->firstPeakValuePosition()] == float(st->firstPeakValue());
    EXPECT_TRUE(found);
  }
}

TEST_F(LevelsTest, NormalisationMatchesSoxNorm) {
  const std::string file = path("quiet.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e floating-point -b 32 " + file + " synth 1.5 sine 330 sine 120 vol 0.3"));
  ASSERT_EQ(0, sox("--norm " + file + " -e floating-point -b 32 " + path("norm-sox.wav")));
  Ref<XExtAFPhysicalFile> f = openSource(file);
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, f->numOfFrames());
  Ref<XPhysicalAudioFile> out = newDestination(path("norm.caf"), 2, 48000);
  ASSERT_EQ(0, XAudioFileProcessor::normalize(f.get(), out.get(), all.get()));
  // Gives up the reference to the destination before the file is read back by its path.
  out = Ref<XPhysicalAudioFile>();
  const Frames got = readFrames(path("norm.caf"));
  const Frames want = readFrames(path("norm-sox.wav"));
  for (int c = 0; c < 2; ++c) EXPECT_LT(maxDifference(want[c], got[c]), 1e-6) << "channel " << c;

  const float factor = XAudioFileProcessor::normFactor(f.get(), all.get());
  // Sines at volume 0.3 peak at about 0.3, so reaching full scale takes a factor of about 3.333.
  EXPECT_NEAR(1.0 / 0.3, factor, 1e-3);

  // One channel is scaled by its own peak; the other keeps its frames.
  Ref<XAudioSelection> right = makeRef<XAudioSelection>(1, 0, f->numOfFrames());
  out = newDestination(path("norm1.caf"), 2, 48000);
  ASSERT_EQ(0, XAudioFileProcessor::normalizeTo(f.get(), out.get(), right.get(), 0.5));
  out = Ref<XPhysicalAudioFile>();
  const Frames one = readFrames(path("norm1.caf"));
  const Frames src = readFrames(file);
  // Compared exactly, without a tolerance: the channel outside the selection must not pass through
  // any scaling.
  EXPECT_EQ(src[0], one[0]);
  float peak = 0;
  for (float v : one[1]) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(0.5, peak, 1e-6);

  // Silence: 1000, the destination untouched; factor 0.
  ASSERT_EQ(0, sox("-n -r 48000 -c 1 -e floating-point -b 32 " + path("zero.wav") + " trim 0 1000s"));
  Ref<XExtAFPhysicalFile> z = openSource(path("zero.wav"));
  Ref<XAudioSelection> zs = makeRef<XAudioSelection>(-1, 0, 1000);
  out = newDestination(path("zero.caf"), 1, 48000);
  // This 1000 is a status, not the frame count, which happens to be the same number here. A peak
  // of 0 has no finite factor that would bring it to full scale.
  EXPECT_EQ(1000, XAudioFileProcessor::normalize(z.get(), out.get(), zs.get()));
  EXPECT_EQ(0.0f, XAudioFileProcessor::normFactor(z.get(), zs.get()));
}

TEST_F(LevelsTest, ClipRunsAreCountedPerChannelAsNumpyDoes) {
  // Runs in the left channel alone, in the right alone and in both at once;
  // interleaved order would count the lone runs as nothing and the shared
  // ones as runs across channels.
  const std::string file = path("clips.wav");
  // Writes the file and counts the clips independently. A sample counts when it and the one before
  // it in the same channel are both at full scale, so a run of n adds n - 1 and the lone sample at
  // 28000 adds nothing. The sine peaks at 0.4 and never counts.
  const std::string script =
      "import numpy as np, scipy.io.wavfile as w\n"
      "n = 30000\n"
      "x = (0.4 * np.sin(np.arange(n) * 0.01)).astype(np.float32)\n"
      "d = np.stack([x, x], axis=1)\n"
      "d[1000:1005, 0] = 1.0\n"
      "d[9000:9002, 0] = -1.0\n"
      "d[20000:20007, 1] = 1.0\n"
      "d[25000:25010, :] = -1.0\n"
      "d[28000, 1] = 1.0\n"
      "w.write('" +
      file +
      "', 44100, d)\n"
      "c = np.abs(d) >= 1.0\n"
      "print(int((c[1:] & c[:-1]).sum()))\n";
  std::string out;
  // The script is passed inside double quotes, so its own strings have to use single ones.
  ASSERT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"" + script + "\"", &out));
  const uint64_t numpyCount = std::stoull(out);
  // Checks numpy's count against the runs first: 5, 2 and 7 samples give 4, 1 and 6, and the 10
  // frames in both channels give 9 twice, 29 in all.
  ASSERT_EQ(4u + 1u + 6u + 18u, numpyCount);
  Ref<XExtAFPhysicalFile> f = openSource(file);
  ASSERT_TRUE(f);
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, f->numOfFrames());
  Ref<XAudioFileStatistcs> st = makeRef<XAudioFileStatistcs>();
  ASSERT_EQ(0, XAudioFileProcessor::statistics(f.get(), all.get(), st.get()));
  EXPECT_EQ(numpyCount, st->numOfClips());
  // The ratio is taken over samples, not frames: 29 / 60000.
  EXPECT_DOUBLE_EQ(double(numpyCount) / (30000.0 * 2), st->clipsRatio());
  // Equal extremes: the maximum wins, at its first frame.
  EXPECT_EQ(1.0, st->firstPeakValue());
  EXPECT_EQ(1000u, st->firstPeakValuePosition());

  Ref<XAudioSelection> left = makeRef<XAudioSelection>(0, 0, f->numOfFrames());
  // Reuses the statistics object, so a call must replace the earlier results: 14 is expected here,
  // not 14 on top of 29.
  ASSERT_EQ(0, XAudioFileProcessor::statistics(f.get(), left.get(), st.get()));
  EXPECT_EQ(4u + 1u + 9u, st->numOfClips());

  // Empty selection: first peak -1.0 at its start, RMS 0.
  Ref<XAudioSelection> none = makeRef<XAudioSelection>(-1, 500, 0);
  // An empty selection counts as success, and its RMS must come out as 0 rather than as a division
  // by zero frames.
  ASSERT_EQ(0, XAudioFileProcessor::statistics(f.get(), none.get(), st.get()));
  EXPECT_EQ(-1.0, st->firstPeakValue());
  EXPECT_EQ(500u, st->firstPeakValuePosition());
  EXPECT_EQ(0.0, st->rms());
}

}  // namespace
