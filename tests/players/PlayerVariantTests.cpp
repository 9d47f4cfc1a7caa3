// The player variants against sox: a region player plays sox's trim of its
// range, the attack-hold-decay one sox's linear fade of it, the dual player
// sox's mix of the two files, and the effect preview the source through a
// processor; plus the region's bookkeeping and the small variants.
#include <gtest/gtest.h>

#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "dsp/XAHDEnvelope.h"
#include "dsp/XOneStageEnvelope.h"
#include "engine/XAudioIOProcessor.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFileRegionPlayer.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XAudioFileRegionWFadeEnvPlayer.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "players/XMultiAudioFilePlayer.h"
#include "../engine/SourceTestSupport.h"

using namespace playertest;

namespace {

// Checks that the player variants give the audio that sox, or the source file itself, says they
// should. The fixture makes a one-second stereo tone and a default framework manager, and each
// test builds players over that file. Output is pulled in fixed-size buffers on a separate thread
// and compared frame by frame, in the sox comparisons from the second buffer on. Players passed
// through keep are switched on and disposed at teardown, before the manager goes; those made
// without it are disposed by the test.
class PlayerVariants : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    tones = dir.file("tones.wav");
    // Float samples let playback be compared for exact equality, and a different tone in each
    // channel makes swapped channels show.
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + tones + " synth 1 sine 440 sine 550 vol 0.5"));
  }
  void TearDown() override {
    // Players are disposed and released while the default manager is still set; it is withdrawn
    // last.
    for (auto& p : players) p->dispose();
    players.clear();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  template <class P>
  Ref<P> keep(const Ref<P>& p) {
    // Returns the same reference, so it can wrap a factory call. The reference must not be null,
    // because it is used at once.
    p->setIsON(true);
    players.push_back(p);
    return p;
  }
  Channels playAll(XAudioFilePlayer& p, uint32_t n = 256) { return playToTheEnd(p, n); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string tones;
  std::vector<Ref<XAudioFilePlayer>> players;
};

}  // namespace

TEST_F(PlayerVariants, ARegionPlayerPlaysSoxsTrimOfItsRange) {
  const std::string trimmed = dir.file("trim.wav");
  // Both numbers carry the s suffix and count frames: skip 1000, then keep 20000. This matches the
  // start and length given to setStart below.
  ASSERT_EQ(0, sox(tones + " " + trimmed + " trim 1000s 20000s"));
  Channels expected = readChannels(trimmed);
  auto p = keep(XAudioFileRegionPlayer::initByAudioFile(openFile(tones), 2, 0));
  // A fresh region player covers the whole file, named like the player.
  EXPECT_EQ(p->start(), 0u);
  EXPECT_EQ(p->length(), 44100u);
  EXPECT_EQ(p->regionTitle()->toUTF8(), p->title()->toUTF8());
  p->setStart(1000, 20000);
  EXPECT_EQ(p->audioFileFrameOffset(), 1000u);
  EXPECT_EQ(p->audioFileNumOfFrames(), 20000u);
  EXPECT_EQ(p->maxRegionEndValue(), 44100u);
  constexpr uint32_t n = 256;
  Channels out = playAll(*p, n);
  ASSERT_GE(out[0].size(), 20000u);
  // The file is float and nothing scales it, so the difference must be exactly zero.
  for (int c = 0; c < 2; ++c) EXPECT_EQ(maxDiff(out[c], n, 20000, expected[c], n), 0.0) << "channel " << c;
  // Output comes in whole buffers: 20000 frames need 79 of 256, which makes 20224, so there are
  // frames past the region to check.
  for (size_t i = 20000; i < out[0].size(); ++i) ASSERT_EQ(out[0][i], 0.0f) << "after the region's end";
}

TEST_F(PlayerVariants, TheRegionIsFollowedAndAnnounced) {
  auto p = keep(XAudioFileRegionPlayer::initByAudioFile(openFile(tones), 2, 0));
  auto log = makeRef<enginetest::MessageLog>();
  p->addReceiver(log);
  // A change on the held region itself counts as much as one through the player.
  p->region()->setStart(2000);
  EXPECT_EQ(p->audioFileFrameOffset(), 2000u);
  p->setLength(5000);
  // One message for the start set on the region itself and one for the length set through the
  // player.
  EXPECT_EQ(log->count(kXAudioFileRegionPlayerRegionChanged), 2);
  // The start is 2000, so an end of 100 must give length 0 and not a wrapped unsigned difference.
  p->setEnd(100);
  EXPECT_EQ(p->length(), 0u) << "an end before the start";
  // A region given from outside is copied: later changes of the original do nothing.
  Ref<XAudioRegion> outside = makeRef<XAudioRegion>(-1, 300, 400, CfString::fromUTF8("r"));
  p->setRegion(outside.get());
  outside->setStart(10);
  EXPECT_EQ(p->start(), 300u);
  // A project entry without the player's dictionary is refused.
  Ref<CfDictionary> empty = CfDictionary::make();
  Ref<XError> error;
  // A refused restore returns false and fills in the error.
  EXPECT_FALSE(p->projectRestore(*empty, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  // Round trip of the project state.
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(p->prepareProjectRestore(*state, nullptr));
  // Moves the region away from the saved state, so that finding 300 again proves the restore did
  // the work.
  p->setStart(0, 10);
  ASSERT_TRUE(p->projectRestore(*state, nullptr));
  EXPECT_EQ(p->start(), 300u);
  EXPECT_EQ(p->audioFileFrameOffset(), 300u);
  p->removeReceiver(log.get());
}

TEST_F(PlayerVariants, TheAttackHoldDecayPlayerWithLinearCurvesEqualsSoxsFade) {
  const std::string faded = dir.file("faded.wav");
  // Trims 30000 frames from 4000, then fades in over 3000 and out over the last 5000, that is from
  // frame 25000 of the trimmed part.
  ASSERT_EQ(0, sox(tones + " " + faded + " trim 4000s 30000s fade t 3000s 30000s 5000s"));
  Channels expected = readChannels(faded);
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
  p->setStart(4000, 30000);
  Ref<XAHDEnvelope> env = p->audioRegionEnvelope();
  ASSERT_TRUE(env);
  // The envelope counts in file frames while envStart is relative to the region, hence 4000 here
  // and 0 below.
  EXPECT_EQ(env->attackFrameOffset(), 4000u);
  EXPECT_EQ(p->envStart(), 0u);
  EXPECT_EQ(p->envLength(), 30000u);
  EXPECT_FALSE(p->isCycleON());
  p->setEnvAttackLength(3000);
  p->setEnvDecayLength(5000);
  EXPECT_EQ(p->envLength(), 30000u) << "attack and decay take from the hold";
  // 30000 - 3000 - 5000 = 22000: the total length stays and the hold gives way.
  EXPECT_EQ(env->envelopeHoldLength(), 22000);
  // A control point in the middle makes the stage a straight line, which the comparison with sox's
  // linear fade needs.
  p->setEnvAttackCntrlPoint(0.5f, 0.5f);
  p->setEnvDecayCntrlPoint(0.5f, 0.5f);
  constexpr uint32_t n = 128;
  Channels out = playAll(*p, n);
  ASSERT_GE(out[0].size(), 30000u);
  // sox's linear fade and the envelope's straight stages agree within the
  // envelope's curve table (a few parts in ten thousand of full scale).
  for (int c = 0; c < 2; ++c) EXPECT_LT(maxDiff(out[c], n, 30000, expected[c], n), 1e-3) << "channel " << c;
  // Moving the region moves the envelope with it.
  p->setStart(2000);
  // The offset in the file follows the region, while the start relative to the region stays 0.
  EXPECT_EQ(env->attackFrameOffset(), 2000u);
  EXPECT_EQ(p->envStart(), 0u);
}

TEST_F(PlayerVariants, TheFadeRegionPlayerAndTheMultiFilePlayerStartAsTheirPartSays) {
  auto p = makeRef<XAudioFileRegionWFadeEnvPlayer>(2, 0);
  p->setAudioFile(openFile(tones));
  Ref<XAudioRegion> r = makeRef<XAudioRegion>(-1, 500, 1000, CfString::fromUTF8("r"));
  p->setRegion(r.get());
  Ref<XAudioFileRegionWFadeEnvPlayer> made =
      keep(XAudioFileRegionWFadeEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
  made->setStart(500, 1000);
  // The envelope is made over the region at creation.
  Ref<XAudioFileRegionWFadeEnvPlayer> q = makeRef<XAudioFileRegionWFadeEnvPlayer>(2, 0);
  q->setAudioFile(openFile(tones));
  q->setRegion(r.get());
  // The envelope takes its range from the player, so the region has to be set first; that gives
  // offset 500 and length 1000.
  q->setAmpEnvelope(makeRef<XOneStageEnvelope>(q->start(), q->length()));
  Ref<XOneStageEnvelope> fade = q->fadeEnvelope();
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->frameOffset(), 500u);
  EXPECT_EQ(fade->envelopeLength(), 1000u);
  EXPECT_FALSE(made->isCycleON());
  ASSERT_TRUE(made->fadeEnvelope());
  EXPECT_TRUE(made->ampEnvelopeOn());
  // fadeEnvelope answers only for a one-stage envelope, so another kind in the same slot reads as
  // null.
  q->setAmpEnvelope(makeRef<XAHDEnvelope>());
  EXPECT_FALSE(q->fadeEnvelope()) << "an envelope of another class";
  // These two did not go through keep, so teardown does not know them.
  p->dispose();
  q->dispose();
  auto multi = makeRef<XMultiAudioFilePlayer>(2);
  EXPECT_EQ(multi->audioFilePlayersList()->count(), 0u);
  multi->dispose();
}

TEST_F(PlayerVariants, TheDualPlayerEqualsSoxsMixOfTheFileAndThePaddedAuxiliary) {
  const std::string aux = dir.file("aux.wav"), padded = dir.file("padded.wav"), mixed = dir.file("mixed.wav");
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + aux + " synth 0.3 sine 1200 vol 0.25"));
  constexpr int64_t kOffset = 7000;
  // Puts 7000 frames of silence before the auxiliary, the counterpart of the start offset set on
  // the dual player.
  ASSERT_EQ(0, sox(aux + " " + padded + " pad " + std::to_string(kOffset) + "s"));
  // Explicit volumes of 1 keep sox from scaling down the inputs of a mix. The peaks of 0.5 and
  // 0.25 add to at most 0.75, so nothing clips.
  ASSERT_EQ(0, sox("-m -v 1 " + tones + " -v 1 " + padded + " " + mixed));
  Channels expected = readChannels(mixed);
  auto dual = keep(XDualAudioFilePlayer::initByAudioFile(openFile(tones), 2, 0));
  auto log = makeRef<enginetest::MessageLog>();
  dual->addReceiver(log);
  auto auxPlayer = keep(XAudioFilePlayer::initByAudioFile(openFile(aux), 2, 0));
  dual->setAuxAudioFilePlayer(auxPlayer);
  dual->setAuxAudioFileStartOffset(kOffset);
  EXPECT_EQ(log->count(kDualAudioFilePlayerAuxStartOffsetChanged), 1);
  dual->removeReceiver(log.get());
  // Without this the player could cycle and never reach the end that playAll waits for.
  dual->setCycleON(false);
  constexpr uint32_t n = 256;
  Channels out = playAll(*dual, n);
  ASSERT_GE(out[0].size(), 44100u);
  // The tolerance leaves room for float rounding in the sum.
  for (int c = 0; c < 2; ++c) EXPECT_LT(maxDiff(out[c], n, 44100, expected[c], n), 1e-6) << "channel " << c;

  // The offline read past the main end with canRenderAll: only the auxiliary, then the end.
  dual->setAuxAudioFileStartOffset(40000);
  dual->setCanRenderAll(true);
  const uint64_t auxFrames = auxPlayer->numOfFrames();
  // The auxiliary has 13230 frames, so the length grows from 44100 to 53230.
  EXPECT_EQ(dual->audioFileNumOfFrames(), 40000 + auxFrames);
  std::vector<float> l(512), r(512);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 0;
  // Frame 44200 is past the main file's 44100 and falls on auxiliary frame 44200 - 40000 = 4200.
  EXPECT_EQ(dual->read(at, 2, 512, &got, 44200, false, 1, false, true), 0);
  Channels auxFile = readChannels(aux);
  EXPECT_EQ(maxDiff(l, 0, 512, auxFile[0], 4200), 0.0);
  // Ten frames past the combined end the read must report an error code.
  EXPECT_NE(dual->read(at, 2, 512, &got, 40000 + auxFrames + 10, false, 1, false, true), 0);
}

namespace {

// Pulls the frames from its feeder and scales them.
class ScalingProcessor : public XAudioIOProcessor {
public:
  explicit ScalingProcessor(float k) : XAudioIOProcessor(2), k_(k) {}
  // Fills the caller's buffers from the feeder and scales them in place, touching only the frames
  // that arrived. Without a feeder it gives 0 frames.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position,
                            bool async) override {
    CfRef feeder = sampleGiver();
    XSampleGiver* g = asSampleGiver(feeder);
    if (!g) return 0;
    const uint32_t got = g->XSampleGiverGive(this, buffers, channels, frames, position, async);
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < got; ++i) buffers[c][i] *= k_;
    setXSampleGiverLastNumOfFramesIGot(got);
    // Records the position after the last frame received, so a short read moves it by what was
    // obtained and not by what was asked.
    setXSampleGiverLastOffsetValue(position + got);
    return got;
  }

private:
  float k_;
};

}  // namespace

TEST_F(PlayerVariants, TheEffectPreviewGivesTheSourceScaledInStepWithIt) {
  Channels file = readChannels(tones);
  auto source = keep(XAudioFilePlayer::initByAudioFile(openFile(tones), 2, 0));
  auto proc = makeRef<ScalingProcessor>(0.5f);
  // Start and length, so the selection ends at frame 30000.
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 10000, 20000);
  auto preview = keep(XEffectPreviewAudioFilePlayer::init(source, sel.get(), proc));
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->supportsDeferredStop());
  EXPECT_EQ(source->audioSelectionStart(), 10000u) << "the selection goes to the source too";
  EXPECT_EQ(preview->currentPosition(), 10000u);
  EXPECT_EQ(source->currentPosition(), 10000u);
  preview->doPlay(1);
  constexpr uint32_t n = 256;
  Channels out;
  // 40 buffers of 256 are 10240 frames, which stays inside the selection of 20000.
  onAudioThread([&] { Renderer(2, n).render(*preview, 44100.0f, 40, out); });
  // Compared from the very first frame and for equality: halving a float of this size is exact.
  for (int c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < 40 * n; ++i) ASSERT_EQ(out[c][i], 0.5f * file[c][10000 + i]) << c << " " << i;
  EXPECT_EQ(preview->currentPosition(), 10000u + 40 * n);
  EXPECT_EQ(source->currentPosition(), 10000u + 40 * n) << "the source's cursor follows";
  preview->doStop(false);
  EXPECT_EQ(preview->playingState(), kXAudioTransportUserStopped) << "no deferred stop";

  // At the selection's end without the cycle the preview stops in the
  // real-time state only; from then on it gives silence and keeps its place.
  preview->setCycleON(false);
  // Leaves 1000 frames before the selection's end. The 12 buffers ask for 3072, so the end falls
  // in the fourth.
  preview->doGoTo(29000);
  preview->doPlay(1);
  Channels tail;
  onAudioThread([&] { Renderer(2, n).render(*preview, 44100.0f, 12, tail); });
  EXPECT_EQ(preview->currentPlayingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(preview->playingState(), kXAudioTransportUserPlaying) << "the tick adopts it";
  // The selection's end is at output frame 1000; the check starts one buffer later.
  for (size_t i = 1000 + n; i < tail[0].size(); ++i) ASSERT_EQ(tail[0][i], 0.0f) << i;
  EXPECT_EQ(preview->currentPosition(), 30000u);
  // The poll carries the stop from the real-time state over to the state the player reports.
  preview->doTimePoll(0);
  EXPECT_EQ(preview->playingState(), kXAudioTransportUserStopped);

  // A region source: positions are file frames, the region start added.
  auto region = keep(XAudioFileRegionPlayer::initByAudioFile(openFile(tones), 2, 0));
  region->setStart(5000, 10000);
  auto onRegion = keep(XEffectPreviewAudioFilePlayer::init(region, nullptr, makeRef<ScalingProcessor>(1.0f)));
  EXPECT_EQ(onRegion->audioFileRegionPlayer().get(), region.get());
  region->setCurrentPosition(100);
  // Region start 5000 plus region position 100.
  EXPECT_EQ(onRegion->currentPosition(), 5100u);
  onRegion->setCurrentPosition(3000);
  EXPECT_EQ(region->currentPosition(), 0u) << "before the region start";
  onRegion->setCurrentPosition(6000);
  // The way back subtracts the region start: 6000 - 5000 = 1000.
  EXPECT_EQ(region->currentPosition(), 1000u);
}
