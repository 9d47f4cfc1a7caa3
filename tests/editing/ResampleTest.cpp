// Whole-file rate conversion against `sox rate -v`, and the export of a
// selection with markers into a file of another rate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <sndfile.h>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "platform/corefoundation/CfString.h"
#include "editing/XAudioFileProcessor.h"
#include "ProcessorFixtures.h"

using namespace proctest;

namespace {

class ResampleTest : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
  std::string path(const std::string& n) const { return dir_.file(n); }
};

TEST_F(ResampleTest, SweepsMatchSoxWithinEachQualitysStopBand) {
  struct Way {
    uint32_t from, to;
    int top;  // Hz
  } ways[] = {{44100, 48000, 15000},
              {48000, 44100, 15000},
              // Rates sharing no divisor: the best quality's strips are
              // interpolated. 15 kHz would lie where sox's filter for
              // 32663 Hz starts to fall.
              {44100, 32663, 14000}};
  for (const Way& w : ways) {
    const std::string src = path("sweep" + std::to_string(w.from) + "-" + std::to_string(w.to) + ".wav");
    // Inside every quality's pass band at both rates.
    const std::string top = std::to_string(w.top);
    ASSERT_EQ(0, sox("-n -r " + std::to_string(w.from) + " -c 2 -e floating-point -b 32 " + src +
                     " synth 1.5 sine 50:" + top + " sine " + top + ":50 vol 0.5"));
    const std::string ref = path("ref" + std::to_string(w.to) + ".wav");
    ASSERT_EQ(0, sox(src + " -e floating-point -b 32 " + ref + " rate -v " + std::to_string(w.to)));
    const Frames want = readFrames(ref);
    Ref<XExtAFPhysicalFile> in = openSource(src);
    const uint64_t n = in->numOfFrames();
    for (int64_t quality : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::to_string(w.from) + " to " + std::to_string(w.to) + " quality " + std::to_string(quality));
      const std::string outPath = path("out" + std::to_string(w.to) + "q" + std::to_string(quality) + ".caf");
      Ref<XPhysicalAudioFile> out = newDestination(outPath, 2, w.to);
      ASSERT_EQ(0, XAudioFileProcessor::resample(in.get(), out.get(), quality));
      out = Ref<XPhysicalAudioFile>();
      int rate = 0;
      const Frames got = readFrames(outPath, &rate);
      EXPECT_EQ(int(w.to), rate);
      // The converter runs until its output reaches the end of the input.
      const double exact = double(n) * w.to / w.from;
      ASSERT_NEAR(exact, double(got[0].size()), 1.0);
      float attenuation = 0;
      XAudioFileProcessor::resampleQuality(quality, &attenuation, nullptr);
      const double level = std::pow(10.0, -attenuation / 20.0);
      for (int c = 0; c < 2; ++c) {
        double worst = 0;
        const size_t edge = 2048;
        for (size_t i = edge; i + edge < std::min(got[c].size(), want[c].size()); ++i)
          worst = std::max(worst, std::fabs(double(got[c][i]) - double(want[c][i])));
        EXPECT_LT(worst, level) << "channel " << c;
      }
    }
  }
}

TEST_F(ResampleTest, DitherAndCDFramePaddingAndMonoMix) {
  const std::string src = path("short.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -b 16 " + src + " synth 44101s sine 1000 sine 1000 vol 0.5"));
  Ref<XExtAFPhysicalFile> in = openSource(src);
  // 48000 to 48000 passes the filter; 44101 frames grow to 44688.
  Ref<XPhysicalAudioFile> out = newDestination(path("cd.wav"), 1, 48000, 16, kXAudioFileTypeWAVE);
  ASSERT_EQ(0, XAudioFileProcessor::resample(in.get(), out.get(), 3, 0, 0.0f, true, true));
  out = Ref<XPhysicalAudioFile>();
  const Frames got = readFrames(path("cd.wav"));
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(44688u, got[0].size());
  // The mono mix averages the two equal channels: the tone keeps its level.
  float peak = 0;
  for (size_t i = 1000; i < 43000; ++i) peak = std::max(peak, std::fabs(got[0][i]));
  EXPECT_NEAR(0.5, peak, 0.01);
  // The padding is dithered silence: within a few steps of zero.
  for (size_t i = 44101 + 50; i < 44688; ++i) EXPECT_LE(std::fabs(got[0][i]), 4.0f / 32768.0f) << i;
}

TEST_F(ResampleTest, ExportOfASelectionWithMarkersToAnotherRateMapsTheCues) {
  const std::string src = path("marked.wav");
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + src + " synth 5 sine 440 sine 220 vol 0.5"));
  Ref<XExtAFPhysicalFile> in = openSource(src);
  ASSERT_TRUE(in);
  for (uint64_t p : {10000u, 50000u, 90000u, 200000u})
    ASSERT_TRUE(in->addGenericMarker(makeRef<XAudioMarker>(p, CfString::fromUTF8("m" + std::to_string(p)), -1, 0)));
  Ref<XPhysicalAudioFile> out = newDestination(path("exported.wav"), 2, 48000, 16, kXAudioFileTypeWAVE);
  ASSERT_TRUE(out);
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 44100, 88200);
  ASSERT_EQ(0, in->exportToAudioFile(out.get(), sel.get()));
  out = Ref<XPhysicalAudioFile>();

  SF_INFO info{};
  SNDFILE* f = sf_open(path("exported.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  EXPECT_EQ(48000, info.samplerate);
  EXPECT_EQ(96000, info.frames);
  SF_CUES cues{};
  const bool haveCues = sf_command(f, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE;
  sf_close(f);
  ASSERT_TRUE(haveCues);
  ASSERT_EQ(2u, cues.cue_count);
  // (p - start) x 48000 / 44100, truncated.
  EXPECT_EQ(6421u, cues.cue_points[0].sample_offset);
  EXPECT_EQ(49959u, cues.cue_points[1].sample_offset);

  // The converted audio is the selection at the new rate.
  const std::string ref = path("exported-sox.wav");
  ASSERT_EQ(0, sox(src + " -e floating-point -b 32 " + ref + " trim 44100s 88200s rate -v 48000"));
  const Frames want = readFrames(ref);
  const Frames got = readFrames(path("exported.wav"));
  double worst = 0;
  for (size_t i = 2048; i + 2048 < want[0].size(); ++i)
    worst = std::max(worst, std::fabs(double(want[0][i]) - double(got[0][i])));
  EXPECT_LT(worst, 3.0 / 32768.0 + std::pow(10.0, -90.0 / 20.0) * 4);
}

}  // namespace
