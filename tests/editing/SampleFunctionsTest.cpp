// The sample functions against sox doing the same to the same range: reverse,
// polarity, channel swap and channel copy on mono, stereo and six-channel
// files of 16-bit, 24-bit and float samples, over whole files and selections
// of one channel or all. Sox carries samples as 32-bit integers, which hold
// every sample of these sox-made fixtures exactly, so float results must be
// bit-identical; integer ones may differ by one step of their format.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "dsp/XEnvelopeStage.h"
#include "editing/XAudioFileProcessor.h"
#include "ProcessorFixtures.h"

using namespace proctest;

namespace {

// Renders one short file per sample format with sox, runs the editing functions over ranges of it,
// and compares what is read back with sox's output or with frames worked out from the source. The
// fixtures and their directory are static, made once before the first test, and every test adds
// its own files there, so file names must not collide. Destinations are released before they are
// read back. The last two tests need no sox reference: they check refused arguments, output
// lengths and the search for sign changes.
struct Fixture {
  const char* name;
  uint32_t channels;
  const char* format;  // sox output options
  // One step of the format on a full scale of 1.0, used as the largest difference allowed: 1/32768
  // for 16 bits. The float fixture has 0.0, which turns the less-or-equal check into a demand for
  // equal values.
  double lsb;
};

const Fixture kFixtures[] = {
    {"m16.wav", 1, "-b 16", 1.0 / 32768.0},
    {"s24.wav", 2, "-b 24", 1.0 / 8388608.0},
    {"h6f.wav", 6, "-e floating-point -b 32", 0.0},
};

class SampleFunctionsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new brevtest::TempDir();
    for (const Fixture& f : kFixtures) {
      std::string synth = "synth 1.6";
      // Each channel gets a different wave, so a swapped or wrongly copied channel cannot pass for
      // the right one. A fixture takes the first f.channels entries, so it may have six channels
      // at most.
      const char* waves[] = {"sine 300", "square 170", "sawtooth 410", "triangle 90", "sine 1234", "pinknoise"};
      for (uint32_t c = 0; c < f.channels; ++c) synth += std::string(" ") + waves[c];
      ASSERT_EQ(0, sox("-n -r 44100 -c " + std::to_string(f.channels) + " " + f.format + " " + path(f.name) + " " +
                       synth + " vol 0.7"));
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& n) { return dir_->file(n); }
  static brevtest::TempDir* dir_;
};
brevtest::TempDir* SampleFunctionsTest::dir_ = nullptr;

struct Op {
  const char* name;
  const char* soxEffect;  // applied to the trimmed range; %R is the remix list
  // Fixtures outside these bounds are skipped: swap runs on the stereo file alone, copy on the
  // stereo and the six-channel one.
  uint32_t minChannels, maxChannels;
  // False leaves out the ranges that name a single channel, so the operation runs only with code
  // -1.
  bool honoursCode;
  std::function<OSStatus(XPhysicalAudioFile*, XPhysicalAudioFile*, const XAudioSelection*)> run;
};

// Sox's remix takes one argument per output channel and counts inputs from 1, so two channels give
// "remix 1 1". This is the counterpart of copyChannel with source 0 and target -1.
std::string remixAllFromFirst(uint32_t channels) {
  std::string s = "remix";
  for (uint32_t c = 0; c < channels; ++c) s += " 1";
  return s;
}

TEST_F(SampleFunctionsTest, EqualSoxOverWholeFilesAndSelections) {
  const Op ops[] = {
      {"reverse", "reverse", 1, 6, true,
       [](auto* in, auto* out, auto* s) { return XAudioFileProcessor::reverse(in, out, s); }},
      {"invert", "vol -1", 1, 6, true,
       [](auto* in, auto* out, auto* s) { return XAudioFileProcessor::invert(in, out, s); }},
      {"swap", "remix 2 1", 2, 2, false,
       [](auto* in, auto* out, auto* s) { return XAudioFileProcessor::swapLRChannels(in, out, s); }},
      {"copy", "%R", 2, 6, false,
       [](auto* in, auto* out, auto* s) { return XAudioFileProcessor::copyChannel(in, out, s, 0, -1); }},
  };
  struct Range {
    uint64_t start, length;
    // -1 selects all channels; other values are a channel index counted from 0.
    int32_t code;
  };
  int n = 0;
  for (const Fixture& f : kFixtures) {
    Ref<XExtAFPhysicalFile> src = openSource(path(f.name));
    ASSERT_TRUE(src);
    const uint64_t frames = src->numOfFrames();
    const Frames source = readFrames(path(f.name));
    // The third range takes the last channel and an odd length. On the mono file that is index 0,
    // the only channel, so nothing is left to be kept; on the stereo file channel 0 must stay as
    // it was.
    std::vector<Range> ranges = {{0, frames, -1}, {1000, 20000, -1}, {3333, 30001, int32_t(f.channels) - 1}};
    // A middle channel leaves unselected neighbours on both sides, so a channel index that is off
    // by one shows up.
    if (f.channels > 2) ranges.push_back({8192, 16384, 1});
    for (const Op& op : ops) {
      if (f.channels < op.minChannels || f.channels > op.maxChannels) continue;
      for (const Range& r : ranges) {
        if (!op.honoursCode && r.code >= 0) continue;
        SCOPED_TRACE(std::string(op.name) + " on " + f.name + " from " + std::to_string(r.start) + " over " +
                     std::to_string(r.length) + " code " + std::to_string(r.code));
        const std::string outPath = path("out" + std::to_string(++n) + ".caf");
        Ref<XPhysicalAudioFile> out = newDestination(outPath, f.channels, 44100);
        ASSERT_TRUE(out);
        Ref<XAudioSelection> sel = makeRef<XAudioSelection>(r.code, r.start, r.length);
        ASSERT_EQ(0, op.run(src.get(), out.get(), sel.get()));
        // Drops the writer's reference before readFrames opens the same path.
        out = Ref<XPhysicalAudioFile>();

        std::string effect = op.soxEffect;
        if (effect == "%R") effect = remixAllFromFirst(f.channels);
        const std::string soxPath = path("sox" + std::to_string(n) + ".wav");
        // Trim comes first, so the effect sees the range alone: reverse turns round the 20000
        // frames from 1000 on, not the whole file. The s suffix counts in samples, and float
        // output spares the reference a rounding to integers.
        ASSERT_EQ(0, sox(path(f.name) + " -e floating-point -b 32 " + soxPath + " trim " + std::to_string(r.start) +
                         "s " + std::to_string(r.length) + "s " + effect));
        const Frames expected = readFrames(soxPath);
        const Frames got = readFrames(outPath);
        // The output holds just the selection, so its frame 0 is source frame r.start. Unselected
        // channels are compared with this slice.
        const Frames kept = slice(source, r.start, r.length);
        ASSERT_EQ(f.channels, got.size());
        for (uint32_t c = 0; c < f.channels; ++c) {
          ASSERT_EQ(r.length, got[c].size());
          if (r.code >= 0 && int32_t(c) != r.code) {
            EXPECT_EQ(kept[c], got[c]) << "channel " << c << " is not selected and must keep its frames";
          } else {
            EXPECT_LE(maxDifference(expected[c], got[c]), f.lsb) << "channel " << c;
          }
        }
      }
    }
  }
}

TEST_F(SampleFunctionsTest, FadeFollowsTheEnvelopeAndRemoveDCLeavesNoOffset) {
  const std::string dc = path("dc.wav");
  // A level of 0.6 plus the shift of 0.05 peaks at 0.65, so nothing clips. 440 Hz over 1.2 s makes
  // 528 whole periods, so the mean of channel 0 is the shift itself.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + dc + " synth 1.2 sine 440 sine 97 vol 0.6 dcshift 0.05"));
  Ref<XExtAFPhysicalFile> src = openSource(dc);
  ASSERT_TRUE(src);
  const Frames source = readFrames(dc);

  // A linear fade-in over a selection of channel 1 only.
  {
    const uint64_t start = 5000, length = 30000;
    // The ramp is placed in frames of the file, with the same start as the selection, not relative
    // to it.
    Ref<XEnvelopeStage> ramp = makeRef<XEnvelopeStage>(0.0f, 1.0f, start, length);
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(1, start, length);
    Ref<XPhysicalAudioFile> out = newDestination(path("fade.caf"), 2, 44100);
    ASSERT_EQ(0, XAudioFileProcessor::fade(src.get(), out.get(), sel.get(), ramp.get()));
    out = Ref<XPhysicalAudioFile>();
    const Frames got = readFrames(path("fade.caf"));
    ASSERT_EQ(length, got[1].size());
    double worst = 0;
    for (uint64_t i = 0; i < length; ++i) {
      // The gain is 0 at the first selected frame, 0.5 at i = 15000 and 29999/30000 at the last,
      // so it never quite reaches 1.
      const double g = double(i) / double(length);
      worst = std::max(worst, std::fabs(double(got[1][i]) - g * double(source[1][start + i])));
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(slice(source, start, length)[0], got[0]);
  }

  // Remove DC over the whole file: sox stats sees no offset beyond one step.
  {
    Ref<XPhysicalAudioFile> out = newDestination(path("nodc.caf"), 2, 44100);
    ASSERT_EQ(0, XAudioFileProcessor::removeDC(src.get(), out.get(), nullptr));
    out = Ref<XPhysicalAudioFile>();
    std::string stats;
    // The stats effect prints to stderr, hence the redirection; remix 1 narrows the report to the
    // first channel.
    ASSERT_EQ(0, brevtest::RunCommand("sox " + path("nodc.caf") + " -n remix 1 stats 2>&1", &stats));
    double offset = 1;
    ASSERT_EQ(1, std::sscanf(stats.substr(stats.find("DC offset")).c_str(), "DC offset %lf", &offset)) << stats;
    EXPECT_LE(std::fabs(offset), 1.0 / 32768.0);
    std::string before;
    brevtest::RunCommand("sox " + dc + " -n remix 1 stats 2>&1", &before);
    // Shows that the source did have the offset; otherwise a removeDC that changed nothing would
    // pass the check above.
    EXPECT_NE(std::string::npos, before.find("DC offset   0.05")) << before;
  }

  // Remove DC on one channel changes that channel only.
  {
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(0, 0, src->numOfFrames());
    Ref<XPhysicalAudioFile> out = newDestination(path("nodc0.caf"), 2, 44100);
    ASSERT_EQ(0, XAudioFileProcessor::removeDC(src.get(), out.get(), sel.get()));
    out = Ref<XPhysicalAudioFile>();
    const Frames got = readFrames(path("nodc0.caf"));
    EXPECT_EQ(source[1], got[1]);
    // The shift taken away is about 0.05, so a difference above 0.04 shows that channel 0 really
    // changed.
    EXPECT_GT(maxDifference(source[0], got[0]), 0.04);
  }
}

TEST_F(SampleFunctionsTest, ArgumentChecksAndTheSilenceFill) {
  Ref<XExtAFPhysicalFile> mono = openSource(path("m16.wav"));
  Ref<XExtAFPhysicalFile> six = openSource(path("h6f.wav"));
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, 1000);
  Ref<XAudioSelection> badCode = makeRef<XAudioSelection>(3, 0, 1000);
  // Both destinations go through refused calls first and are filled with silence further down, so
  // a refusal must leave them usable.
  Ref<XPhysicalAudioFile> out1 = newDestination(path("chk1.caf"), 1, 44100);
  Ref<XPhysicalAudioFile> out6 = newDestination(path("chk6.caf"), 6, 44100);
  // Swapping needs exactly two channels, so one and six are both refused.
  EXPECT_EQ(-50, XAudioFileProcessor::swapLRChannels(mono.get(), out1.get(), all.get()));
  EXPECT_EQ(-50, XAudioFileProcessor::swapLRChannels(six.get(), out6.get(), all.get()));
  // Code 3 names a fourth channel, which the mono file lacks.
  EXPECT_EQ(-50, XAudioFileProcessor::invert(mono.get(), out1.get(), badCode.get()));
  // Source and destination must agree in their number of channels.
  EXPECT_EQ(-50, XAudioFileProcessor::reverse(six.get(), out1.get(), all.get()));
  EXPECT_EQ(-50, XAudioFileProcessor::invert(nullptr, out1.get(), all.get()));

  // A selection past the file's end: only the frames the file has.
  {
    const uint64_t frames = mono->numOfFrames();
    // The 1.6 s fixture has 70560 frames: the selection starts at 69560 and asks for 5000, of
    // which 1000 exist.
    Ref<XAudioSelection> tail = makeRef<XAudioSelection>(-1, frames - 1000, 5000);
    Ref<XPhysicalAudioFile> out = newDestination(path("tail.caf"), 1, 44100);
    ASSERT_EQ(0, XAudioFileProcessor::invert(mono.get(), out.get(), tail.get()));
    out = Ref<XPhysicalAudioFile>();
    EXPECT_EQ(1000u, readFrames(path("tail.caf"))[0].size());
  }

  // Silence: 20000 zero frames, and 0 frames completes an empty file.
  EXPECT_EQ(0, XAudioFileProcessor::fillDummyAudioFile(out6.get(), 20000));
  out6 = Ref<XPhysicalAudioFile>();
  const Frames silence = readFrames(path("chk6.caf"));
  ASSERT_EQ(6u, silence.size());
  EXPECT_EQ(std::vector<float>(20000, 0.0f), silence[5]);
  EXPECT_EQ(0, XAudioFileProcessor::fillDummyAudioFile(out1.get(), 0));
  out1 = Ref<XPhysicalAudioFile>();
  EXPECT_EQ(0u, readFrames(path("chk1.caf"))[0].size());
}

TEST_F(SampleFunctionsTest, ZeroCrossings) {
  // A 441 Hz sine that starts on exactly 0.0 and crosses every 50 frames.
  Frames x(2, std::vector<float>(44100));
  for (size_t i = 0; i < 44100; ++i) x[0][i] = x[1][i] = float(0.5 * std::sin(2 * M_PI * 441.0 * double(i) / 44100.0));
  x[0][0] = x[1][0] = 0.0f;
  ASSERT_TRUE(writeFrames(path("zc.wav"), x, 44100));
  Ref<XExtAFPhysicalFile> f = openSource(path("zc.wav"));
  // Frame 0 holds exactly 0.0 and counts as a crossing, so the search returns its own starting
  // position.
  EXPECT_EQ(0u, XAudioFileProcessor::findNextZeroCrossing(f.get(), 0, -1));
  const uint64_t next = XAudioFileProcessor::findNextZeroCrossing(f.get(), 10010, 0);
  ASSERT_GT(next, 10010u);
  // The wave changes sign near 10000 and 10050, so from 10010 the next crossing lies within half a
  // period.
  EXPECT_LE(next, 10010u + 50);
  // The frame returned is the first one with the new sign, which is why it is compared with the
  // frame before it.
  EXPECT_NE(std::signbit(x[0][next]), std::signbit(x[0][next - 1]));
  const uint64_t previous = XAudioFileProcessor::findPreviousZeroCrossing(f.get(), 10010, -1);
  EXPECT_LT(previous, 10010u);
  EXPECT_GE(previous, 10010u - 51);
  EXPECT_NE(std::signbit(x[0][previous]), std::signbit(x[0][previous - 1]));
  // There is no earlier frame, so the search stays at 0.
  EXPECT_EQ(0u, XAudioFileProcessor::findPreviousZeroCrossing(f.get(), 0, -1));
  // Past the end, or a channel the file lacks: the given position.
  EXPECT_EQ(99999999u, XAudioFileProcessor::findNextZeroCrossing(f.get(), 99999999, -1));
  EXPECT_EQ(500u, XAudioFileProcessor::findNextZeroCrossing(f.get(), 500, 4));
}

}  // namespace
