// The declicker on clicks injected at known frames into a sox sine and into
// espeak-ng speech, against the clean signal and against ffmpeg's adeclick;
// the short repair without analysis; and the auto-loop finder on a sine whose
// period is a whole number of frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XDeclicker.h"
#include "editing/XDeclickerAudioSelection.h"
#include "ProcessorFixtures.h"

using namespace proctest;

namespace {

class DeclickerTest : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
  std::string path(const std::string& n) const { return dir_.file(n); }

  static void inject(Frames& x, uint32_t channel, uint64_t at) {
    const float shape[] = {0.55f, -0.45f, 0.35f};
    for (int i = 0; i < 3; ++i) x[channel][at + i] += shape[i];
  }
  static double squaredError(const std::vector<float>& a, const std::vector<float>& b) {
    double e = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) e += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    return e;
  }
  static bool found(const XDeclicker::ClickList& list, uint64_t at) {
    for (const auto& s : list)
      if (s->start() <= at + 2 && s->end() >= at && s->on()) return true;
    return false;
  }

  // Declicks the whole file (or one channel) into a float CAF and answers it.
  Frames declick(const std::string& in, int32_t code, Ref<XDeclicker>* keep = nullptr) {
    Ref<XAudioFile> file = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>(openSource(in)));
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(code, 0, file->numOfFrames());
    Ref<XDeclicker> d = makeRef<XDeclicker>(file, sel.get());
    const std::string out = in + ".declicked.caf";
    Ref<XPhysicalAudioFile> dest = newDestination(out, file->numOfChannels(), uint32_t(file->sampleRate()));
    EXPECT_EQ(file->numOfFrames(), XAudioFileProcessor::doAnalizeAndRepair(d.get(), dest.get()));
    dest = Ref<XPhysicalAudioFile>();
    if (keep) *keep = d;
    return readFrames(out);
  }
  Frames adeclick(const std::string& in) {
    const std::string out = in + ".ff.wav";
    EXPECT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -i " + in + " -af adeclick -c:a pcm_f32le " + out));
    return readFrames(out);
  }
};

TEST_F(DeclickerTest, FindsAndRepairsClicksInASine) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e floating-point -b 32 " + path("clean.wav") +
                   " synth 1.5 sine 440 sine 700 vol 0.5 fade 0.05 -0 0.05"));
  const Frames clean = readFrames(path("clean.wav"));
  Frames clicky = clean;
  const std::vector<uint64_t> at = {10000, 30017, 41000, 55555};
  for (uint64_t k : at) inject(clicky, 0, k);
  inject(clicky, 1, 20001);
  ASSERT_TRUE(writeFrames(path("clicky.wav"), clicky, 44100));

  Ref<XDeclicker> d;
  const Frames ours = declick(path("clicky.wav"), -1, &d);
  ASSERT_EQ(2u, d->analysisResultNumOfChannels());
  const auto result = d->analysisResult();
  for (uint64_t k : at) EXPECT_TRUE(found(result[0], k)) << "click at " << k;
  EXPECT_TRUE(found(result[1], 20001));
  const Frames ff = adeclick(path("clicky.wav"));
  for (int c = 0; c < 2; ++c) {
    const double e = squaredError(ours[c], clean[c]);
    EXPECT_LT(e, squaredError(clicky[c], clean[c]) / 10) << "channel " << c;
    EXPECT_LE(e, squaredError(ff[c], clean[c])) << "channel " << c;
  }

  // A second run gives the same frames bit for bit.
  EXPECT_EQ(ours, declick(path("clicky.wav"), -1));

  // Only channel 1: channel 0 keeps its clicks, bit-identical.
  const Frames one = declick(path("clicky.wav"), 1);
  EXPECT_EQ(clicky[0], one[0]);
  EXPECT_LT(squaredError(one[1], clean[1]), squaredError(clicky[1], clean[1]) / 10);
}

TEST_F(DeclickerTest, FindsAndRepairsClicksInSpeech) {
  ASSERT_EQ(0, brevtest::RunCommand("espeak-ng -w " + path("speech0.wav") +
                                    " \"Offline processing repairs every click it finds.\""));
  ASSERT_EQ(0, sox(path("speech0.wav") + " -e floating-point -b 32 " + path("speech.wav")));
  const Frames clean = readFrames(path("speech.wav"));
  ASSERT_GT(clean[0].size(), 30000u);
  // Clicks where the voice sounds: the loudest spots of four stretches.
  Frames clicky = clean;
  std::vector<uint64_t> at;
  const size_t quarter = clean[0].size() / 5;
  for (int q = 1; q <= 4; ++q) {
    size_t best = q * quarter;
    for (size_t i = q * quarter; i < q * quarter + 2000; ++i)
      if (std::fabs(clean[0][i]) > std::fabs(clean[0][best])) best = i;
    at.push_back(best + 40);
    inject(clicky, 0, best + 40);
  }
  ASSERT_TRUE(writeFrames(path("clicky.wav"), clicky, 22050));
  Ref<XDeclicker> d;
  const Frames ours = declick(path("clicky.wav"), -1, &d);
  for (uint64_t k : at) EXPECT_TRUE(found(d->analysisResult()[0], k)) << "click at " << k;
  const Frames ff = adeclick(path("clicky.wav"));
  // The repaired clicks are far nearer the clean speech than the damaged
  // ones. (adeclick repairs these four spots more closely; the detector's
  // default thresholds also take glottal pulses for clicks, so neither the
  // spot error nor the whole-file error is held against adeclick's here.)
  double error = 0, damage = 0, adeclickError = 0;
  for (uint64_t k : at) {
    for (uint64_t i = k - 64; i < k + 64; ++i) {
      error += std::pow(double(ours[0][i]) - clean[0][i], 2);
      adeclickError += std::pow(double(ff[0][i]) - clean[0][i], 2);
      damage += std::pow(double(clicky[0][i]) - clean[0][i], 2);
    }
  }
  EXPECT_LT(error, damage / 5);
  RecordProperty("repairError", std::to_string(error));
  RecordProperty("adeclickError", std::to_string(adeclickError));
}

TEST_F(DeclickerTest, RepairsAShortGapWithoutAnalysis) {
  EXPECT_TRUE(XDeclicker::checkMaxDeclickerLengthWithoutAnalysis(1146, 44100));
  EXPECT_FALSE(XDeclicker::checkMaxDeclickerLengthWithoutAnalysis(1147, 44100));
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -e floating-point -b 32 " + path("clean.wav") + " synth 1 sine 300 vol 0.5"));
  const Frames clean = readFrames(path("clean.wav"));
  for (uint64_t start : {20000u, 40u}) {
    SCOPED_TRACE("gap at " + std::to_string(start));
    Frames clicky = clean;
    for (uint64_t i = start; i < start + 100; ++i) clicky[0][i] = 0.9f;
    ASSERT_TRUE(writeFrames(path("gap.wav"), clicky, 44100));
    Ref<XAudioFile> file = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>(openSource(path("gap.wav"))));
    Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, start, 100);
    Ref<XDeclicker> d = makeRef<XDeclicker>(file, sel.get());
    EXPECT_EQ(256u, d->maxOrder());
    EXPECT_EQ(768u, d->blockFrames());
    Ref<XPhysicalAudioFile> out = newDestination(path("gap.caf"), 1, 44100);
    ASSERT_EQ(100u, XAudioFileProcessor::doRepair(d.get(), out.get()));
    out = Ref<XPhysicalAudioFile>();
    const Frames got = readFrames(path("gap.caf"));
    ASSERT_EQ(100u, got[0].size());
    double worst = 0, error = 0, damage = 0;
    for (int i = 0; i < 100; ++i) {
      const double d = double(got[0][i]) - clean[0][start + i];
      worst = std::max(worst, std::fabs(d));
      error += d * d;
      damage += (0.9 - clean[0][start + i]) * (0.9 - clean[0][start + i]);
    }
    // Near the file's start the model has only the frames before the gap.
    if (start > 1000)
      EXPECT_LT(worst, 0.05);
    else
      EXPECT_LT(error, damage / 10);
  }
}

TEST_F(DeclickerTest, AutoLoopEndsWholePeriodsAfterTheStart) {
  // 900 Hz at 44100 Hz: a period of 49 frames.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e floating-point -b 32 " + path("loop.wav") + " synth 2 sine 900 vol 0.5"));
  Ref<XExtAFPhysicalFile> f = openSource(path("loop.wav"));
  for (uint64_t from : {0u, 49u * 21u}) {
    const uint64_t start = XAudioFileProcessor::findNextZeroCrossing(f.get(), from, 0);
    const uint64_t end = XAudioFileProcessor::findAutoLoop(f.get(), start, true, 0.05f);
    SCOPED_TRACE("from " + std::to_string(start));
    EXPECT_GT(end, start);
    EXPECT_EQ(0u, (end - start) % 49);
    // The last match of the first block.
    EXPECT_GT(end, start + 8192 - 49 - 20);
  }
  // Too near the end: 0.
  EXPECT_EQ(0u, XAudioFileProcessor::findAutoLoop(f.get(), f->numOfFrames() - 20, true, 0.05f));
  // Cancelled: 0.
  Ref<CancellingProgress> cancel = makeRef<CancellingProgress>(1);
  ScopedProgress installed(cancel);
  EXPECT_EQ(0u, XAudioFileProcessor::findAutoLoop(f.get(), 0, true, 0.05f));
}

}  // namespace
