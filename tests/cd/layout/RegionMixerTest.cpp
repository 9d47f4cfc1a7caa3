// The layout as a region mixer: ranges of files appended with pauses render
// to what sox splices from the same ranges, the appends it must refuse
// change nothing, an undo of an append takes the region out again, and a
// playing layout fades in, plays its regions and stops at its end.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// Interleaved float frames as libsndfile reads them.
std::vector<float> floatsOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> v(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, v.data(), info.frames);
  sf_close(f);
  return v;
}

int sox(const std::string& args) { return brevtest::RunCommand("sox -D " + args + " 2>/dev/null"); }

Ref<XAudioSelection> range(uint64_t from, uint64_t to) { return makeRef<XAudioSelection>(-1, from, to - from); }

class RegionMixer : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // Played to its end, the layout stops rather than cycle.
    manager->setTransportBarCycleON(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("source.wav");
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e floating-point -b 32 '" + source + "' synth 0.2 sine 300 sine 500"));
    layout = makeRef<XAudioCDLayout>(2, 1);
    layout->setUseCDTracks(false);
    layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  bool append(const std::string& path, uint64_t from, uint64_t to, int32_t preGapMs, Ref<XError>* error = nullptr) {
    return layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), preGapMs, range(from, to).get(), {}, false,
                                            nullptr, error);
  }
  // A float CAF at the rate, rendered from the whole layout; its path.
  std::string render(uint32_t rate, uint32_t channels) {
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, channels, rate, -32, &asbd);
    Ref<XExtAFPhysicalFile> out = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
    EXPECT_TRUE(out);
    if (!out) return {};
    Ref<XError> error;
    EXPECT_TRUE(layout->exportAsAudioFile(out.get(), nullptr, nullptr, 0, false, &error));
    const std::string path = out->sourceFileURL()->path();
    out = {};  // closes the file
    return path;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  std::string source;
};

TEST_F(RegionMixer, RangesAndPausesRenderAsSoxSplicesThem) {
  ASSERT_TRUE(append(source, 1000, 3000, -1)) << "the first region gets no pause here";
  ASSERT_TRUE(append(source, 5000, 6000, 500));
  ASSERT_TRUE(append(source, 0, 700, 0));
  const std::vector<Ref<XAudioCDAudioRegion>> regions = layout->audioCDRegionsList();
  ASSERT_EQ(regions.size(), 3u);
  // 500 ms at 44100 Hz is 22050 frames.
  EXPECT_EQ(regions[1]->offset(), 2000u + 22050u);
  EXPECT_EQ(regions[2]->offset(), 2000u + 22050u + 1000u);
  EXPECT_EQ(layout->audioCDLength(), 2000u + 22050u + 1000u + 700u);

  const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), c = dir.file("c.wav"), want = dir.file("w.wav");
  ASSERT_EQ(0, sox("'" + source + "' '" + a + "' trim 1000s =3000s"));
  ASSERT_EQ(0, sox("'" + source + "' '" + b + "' trim 5000s =6000s pad 22050s 0"));
  ASSERT_EQ(0, sox("'" + source + "' '" + c + "' trim 0s =700s"));
  ASSERT_EQ(0, sox("'" + a + "' '" + b + "' '" + c + "' '" + want + "'"));
  // libsndfile reads both (sox scales a float CAF on reading).
  EXPECT_TRUE(floatsOf(render(44100, 2)) == floatsOf(want)) << "bit for bit";

  // A mono destination takes the channels folded down.
  const std::string mono = render(44100, 1);
  EXPECT_EQ(brevtest::soxInfo("-c", mono), 1);
  EXPECT_EQ(brevtest::soxInfo("-s", mono), long(layout->audioCDLength()));
}

TEST_F(RegionMixer, RefusedAppendsLeaveTheLayoutAsItWas) {
  const std::string other = dir.file("48k.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e floating-point -b 32 '" + other + "' synth 0.1 sine 300"));
  ASSERT_TRUE(append(source, 0, 1000, 0));

  Ref<XError> error;
  EXPECT_FALSE(append(other, 0, 1000, 0, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocu) << "another sample rate";

  error = {};
  EXPECT_FALSE(append(dir.file("missing.wav"), 0, 1000, 0, &error));
  EXPECT_FALSE(error) << "a file that is not on disk gives no error";
  EXPECT_EQ(layout->numOfAudioCDRegions(), 1);
  EXPECT_EQ(layout->audioCDLength(), 1000u);

  // The project's layout, which keeps CD tracks, takes regions too.
  Ref<XAudioCDLayout> project = makeRef<XAudioCDLayout>(2, 0);
  error = {};
  EXPECT_TRUE(project->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 0, range(0, 10).get(), {}, true,
                                                nullptr, &error));
  EXPECT_FALSE(error);
  EXPECT_EQ(project->numOfAudioCDRegions(), 1);
  EXPECT_EQ(project->audioCDLength(), 88200u + 10u) << "after the first-track pause";
  project->dispose();
}

TEST_F(RegionMixer, UndoTakesAnAppendBackAndRedoBringsItAgain) {
  Ref<UndoManager> undo = layout->undoManager();
  ASSERT_TRUE(undo);
  ASSERT_TRUE(append(source, 0, 1000, 0));
  undo->endEventGroup();
  const Ref<XAudioCDAudioRegion> first = layout->audioCDRegionAtIndex(0);
  ASSERT_TRUE(append(source, 2000, 2500, 0));
  undo->endEventGroup();
  EXPECT_EQ(undo->undoActionName(), "Insert AudioCDRegion");

  ASSERT_TRUE(undo->undo());
  ASSERT_EQ(layout->numOfAudioCDRegions(), 1);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0), first) << "the region that stays is the same object";
  EXPECT_EQ(layout->audioCDLength(), 1000u);

  ASSERT_TRUE(undo->redo());
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2);
  const Ref<XAudioCDAudioRegion> back = layout->audioCDRegionAtIndex(1);
  EXPECT_EQ(back->start(), 2000u);
  EXPECT_EQ(back->length(), 500u);
  EXPECT_EQ(back->offset(), 1000u);
  EXPECT_EQ(layout->audioCDLength(), 1500u);
}

TEST_F(RegionMixer, PlayingFadesInPlaysTheRegionsAndStopsAtTheEnd) {
  ASSERT_TRUE(append(source, 0, 800, 0));
  // Interleaved: frame i of channel c at 2 i + c.
  const std::vector<float> src = floatsOf(source);
  layout->setIsON(true);
  layout->doGoTo(0);
  layout->doPlay(1);
  ASSERT_NE(layout->currentPlayingState(), kXAudioTransportUserStopped);
  constexpr uint32_t n = 512;
  uint64_t cycle = 1;

  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  float* const* out = layout->outputAudioBuffers();
  for (uint32_t i = 0; i < n; i += 37)
    ASSERT_FLOAT_EQ(out[1][i], src[2 * i + 1] * float(i) / float(n)) << "the first block fades in, frame " << i;
  EXPECT_EQ(layout->currentPosition(), uint64_t(n));

  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  for (uint32_t i = 0; i < 800 - n; ++i) ASSERT_EQ(out[0][i], src[2 * (n + i)]) << i;
  for (uint32_t i = 800 - n; i < n; ++i) ASSERT_EQ(out[0][i], 0.0f) << "past the end is silence";
  EXPECT_EQ(layout->currentPlayingState(), kXAudioTransportUserStopped) << "the end stops the transport";
  EXPECT_EQ(layout->currentPosition(), 800u);

  // Stopped: one block ramps from the last sample to zero, the next is silent.
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(out[0][i], 0.0f);

  // Backward from the end: the frames before the position, last first.
  layout->doGoTo(800);
  layout->doPlay(-1);
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  for (uint32_t i = 1; i < n; i += 37)
    ASSERT_FLOAT_EQ(out[0][i], src[2 * (799 - i)] * float(i) / float(n)) << "frame " << i;
  EXPECT_EQ(layout->currentPosition(), 800u - n);
  layout->doStop(false);
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 44100.0f), n);

  // At 48 kHz each output frame takes 44100 / 48000 layout frames: about
  // 470 for 512, the resampler's phase deciding the last one.
  layout->doGoTo(0);
  layout->doPlay(1);
  ASSERT_EQ(layout->fillOutputAudioBuffers(cycle++ * n, n, 48000.0f), n);
  EXPECT_NEAR(double(layout->currentPosition()), 470.0, 1.0);
  layout->doStop(false);
}

}  // namespace
