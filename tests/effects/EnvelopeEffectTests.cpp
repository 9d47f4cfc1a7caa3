// The amplitude-envelope effect and the dual-envelope holder on real
// players: fades, gain changes and silences made through the effect play as
// sox's fade and vol of the pieces of the range, on a region player and on
// both playbacks of a dual player; plus the mode table, the channel, the
// remembered fades and an owner without such an envelope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "dsp/XAHDEnvelope.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectDualEnvFilePlayer.h"
#include "effects/XBREVEffectsManager.h"
#include "engine/SourceTestSupport.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XDualAudioFilePlayer.h"

using namespace playertest;

namespace {

// Writes a frame count the way sox takes an exact sample position: n(3000) gives "3000s". Without
// the suffix sox would read the number as seconds.
std::string n(uint64_t frames) { return std::to_string(frames) + "s"; }

// Every test gets its own framework manager, effects manager and tone file. Players and effects
// that pass through keep and keepEffect are disposed of in TearDown, while both managers still
// exist.
class EnvelopeEffect : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    tones = dir.file("tones.wav");
    // One second, 44100 frames, with 440 Hz on the left and 550 Hz on the right, so that mixed-up
    // channels would show in a comparison.
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + tones + " synth 1 sine 440 sine 550 vol 0.5"));
  }
  void TearDown() override {
    // Effects go before the players they were made on, and both go before the managers.
    for (auto& e : effects) e->dispose();
    for (auto& p : players) p->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Returns the concrete type it was given, so a test keeps the full interface while the vector
  // holds the base class. The player is also switched on here.
  template <class P>
  Ref<P> keep(const Ref<P>& p) {
    p->setIsON(true);
    players.push_back(p);
    return p;
  }
  template <class E>
  Ref<E> keepEffect(const Ref<E>& e) {
    effects.push_back(e);
    return e;
  }
  // sox's rendering of the range [start, start + a + h + d) of `source`
  // shaped as the mode shapes it: each of the three pieces by sox's own
  // linear fade and vol, joined end to end.
  std::string soxPieces(const std::string& source, uint64_t start, uint64_t a, uint64_t h, uint64_t d, int mode,
                        double gain) {
    // The file names are fixed, so each call overwrites the pieces and the result of the call
    // before. A caller must read or copy exp.wav before calling again.
    const std::string A = dir.file("a.wav"), H = dir.file("h.wav"), D = dir.file("d.wav"), out = dir.file("exp.wav");
    const std::string g = std::to_string(gain), rest = std::to_string(1.0 - gain);
    // Builds the arguments of an inner sox that writes the range as WAV to its standard output, to
    // be read by an outer sox through "|sox ...".
    auto trim = [&](uint64_t from, uint64_t len) { return source + " -t wav - trim " + n(from) + " " + n(len); };
    if (mode == XBREVEffectAHDEnvelope::kFadeInOut) {
      // The second fade argument is where the fade-out ends, here the whole length. With 3000,
      // 22000 and 5000 frames it ends at 30000 and so begins at 25000.
      EXPECT_EQ(0, sox(source + " " + out + " trim " + n(start) + " " + n(a + h + d) + " fade t " + n(a) + " " +
                       n(a + h + d) + " " + n(d)));
      return out;
    }
    if (mode == XBREVEffectAHDEnvelope::kSilence) {
      // A fade-in of no length and a fade-out as long as the piece: the gain runs from 1 to 0 over
      // the attack. The decay piece below is the reverse, a plain fade-in.
      EXPECT_EQ(0, sox(source + " " + A + " trim " + n(start) + " " + n(a) + " fade t 0 " + n(a) + " " + n(a)));
      EXPECT_EQ(0, sox(source + " " + H + " trim " + n(start + a) + " " + n(h) + " vol 0"));
      EXPECT_EQ(0, sox(source + " " + D + " trim " + n(start + a + h) + " " + n(d) + " fade t " + n(d)));
    } else {
      // From 1 down to the gain and back: the gain's share plus the rest faded.
      EXPECT_EQ(0, sox("-m -v " + g + " \"|sox " + trim(start, a) + "\" -v " + rest + " \"|sox " + trim(start, a) +
                       " fade t 0 " + n(a) + " " + n(a) + "\" " + A));
      // The hold joins the attack without a step. With a gain of 0.5 the attack mix starts at 0.5
      // + 0.5 = 1, passes 0.5 + 0.25 = 0.75 halfway and ends at 0.5 + 0 = 0.5. The explicit -v
      // values matter, since sox -m otherwise scales each input down by the number of inputs.
      EXPECT_EQ(0, sox(source + " " + H + " trim " + n(start + a) + " " + n(h) + " vol " + g));
      EXPECT_EQ(0, sox("-m -v " + g + " \"|sox " + trim(start + a + h, d) + "\" -v " + rest + " \"|sox " +
                       trim(start + a + h, d) + " fade t " + n(d) + "\" " + D));
    }
    // Given several inputs without -m, sox joins them in the order named, so the result is a + h +
    // d frames long.
    EXPECT_EQ(0, sox(A + " " + H + " " + D + " " + out));
    return out;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string tones;
  std::vector<Ref<XAudioFilePlayer>> players;
  std::vector<Ref<XBREVEffect>> effects;
};

// The gain goes to the sox rendering; the other three are what the effect must answer in that mode
// once it is set up.
struct ModeCase {
  int mode;
  float gain;
  float startGain, endGain, holdGain;
};

}  // namespace

TEST_F(EnvelopeEffect, FadeGainAndSilenceOnARegionPlayerEqualSoxsPiecesOfTheRange) {
  // The range is 30000 frames from 4000 to 34000, inside the 44100 of the file. Attack and decay
  // differ in length so that swapping them would be noticed.
  constexpr uint64_t kStart = 4000, kA = 3000, kH = 22000, kD = 5000;
  const ModeCase cases[] = {{XBREVEffectAHDEnvelope::kFadeInOut, 1.0f, 0, 0, 1},
                            {XBREVEffectAHDEnvelope::kGainChange, 0.5f, 1, 1, 0.5f},
                            {XBREVEffectAHDEnvelope::kSilence, 0.0f, 1, 1, 0}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
    p->setStart(kStart, kA + kH + kD);
    // The log is attached before the effect is made, because the mode set during construction is
    // one of the announcements counted below.
    auto log = makeRef<enginetest::MessageLog>();
    p->addReceiver(log);
    auto fx = keepEffect(makeRef<XBREVEffectAHDEnvelope>(2, p, c.mode));
    EXPECT_TRUE(fx->isON());
    // The effect works on the player's own envelope object, not on one of its own.
    EXPECT_EQ(fx->ahdEnvelope().get(), p->audioRegionEnvelope().get());
    fx->setFadeInLength(kA);
    fx->setFadeOutLength(kD);
    // Only this mode takes a gain from outside; the hold gains of 1 and 0 expected in the other
    // two come from the mode. The extra call is the sixth announcement.
    if (c.mode == XBREVEffectAHDEnvelope::kGainChange) fx->setEnvGain(c.gain);
    // A control point in the middle makes the curve a straight line, which is the shape of sox's
    // "fade t".
    fx->setFadeInCntrlPoint(0.5f, 0.5f);
    fx->setFadeOutCntrlPoint(0.5f, 0.5f);
    EXPECT_EQ(fx->envAttackStartGain(), c.startGain);
    EXPECT_EQ(fx->envDecayEndGain(), c.endGain);
    EXPECT_EQ(fx->envGain(), c.holdGain);
    EXPECT_EQ(fx->envStart(), 0u);
    EXPECT_EQ(fx->envLength(), kA + kH + kD);
    EXPECT_EQ(fx->fadeInLength(), kA);
    EXPECT_EQ(fx->fadeOutLength(), kD);
    // The mode, two lengths, (the gain) and two points, each announced by the owner.
    EXPECT_EQ(log->count(kXAudioGeneratorAmpEnvChanged), c.mode == XBREVEffectAHDEnvelope::kGainChange ? 6 : 5);
    p->removeReceiver(log.get());

    const Channels expected = readChannels(soxPieces(tones, kStart, kA, kH, kD, c.mode, c.gain));
    ASSERT_EQ(expected[0].size(), kA + kH + kD);
    // The first block is left out of the comparison on both sides, so frames 128 to 29999 are
    // compared.
    constexpr uint32_t kBlock = 128;
    const Channels out = playToTheEnd(*p, kBlock);
    ASSERT_GE(out[0].size(), kA + kH + kD);
    // Within the envelope's curve table, as the player's own fade.
    for (int ch = 0; ch < 2; ++ch)
      EXPECT_LT(maxDiff(out[ch], kBlock, kA + kH + kD, expected[ch], kBlock), 1e-3) << "channel " << ch;
  }
}

TEST_F(EnvelopeEffect, TheChannelToProcessLeavesTheOtherChannelAsItIs) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
  p->setStart(1000, 20000);
  // No fade lengths are set, so there are no ramps and the silence covers the whole region.
  auto fx = keepEffect(makeRef<XBREVEffectAHDEnvelope>(2, p, XBREVEffectAHDEnvelope::kSilence));
  fx->setChannelToProcessID(1);
  EXPECT_EQ(p->ampEnvelopeChannelCode(), 1);
  const Channels out = playToTheEnd(*p, 256);
  const Channels file = readChannels(tones);
  ASSERT_GE(out[0].size(), 20000u);
  // Output frame i is file frame 1000 + i, hence the offset of 1256 for output frame 256. The
  // difference must be exactly 0: the channel left out is not even rescaled.
  EXPECT_EQ(maxDiff(out[0], 256, 20000, file[0], 1000 + 256), 0.0) << "the left plays as it is";
  for (size_t i = 256; i < 20000; ++i) ASSERT_EQ(out[1][i], 0.0f) << "the right is silenced at " << i;
  fx->setChannelToProcessID(-1);
  EXPECT_EQ(p->ampEnvelopeChannelCode(), -1);
}

TEST_F(EnvelopeEffect, RemembersTheFadesOfTheRunAndIgnoresOwnersWithoutTheEnvelope) {
  auto p = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
  auto fx = keepEffect(makeRef<XBREVEffectAHDEnvelope>(2, p, XBREVEffectAHDEnvelope::kFadeInOut));
  fx->setFadeInLength(1234);
  fx->setFadeOutLength(4321);
  fx->setFadeInCurveType(1);
  fx->setFadeInCntrlPoint(0.3f, 0.7f);
  fx->setFadeOutCntrlPoint(0.2f, 0.1f);
  fx->setChannelToProcessID(0);
  // What is saved here outlives this effect: a second effect on another player loads it below.
  fx->saveDefaults();
  auto q = keep(XAudioFileRegionWAHDEnvPlayer::initByAudioFile(openFile(tones), 2, 0));
  auto next = keepEffect(makeRef<XBREVEffectAHDEnvelope>(2, q, XBREVEffectAHDEnvelope::kFadeInOut));
  // A new effect starts with its own values and takes the remembered ones only when loadDefaults
  // is called.
  EXPECT_EQ(next->fadeInLength(), 0u);
  next->loadDefaults();
  EXPECT_EQ(next->fadeInLength(), 1234u);
  EXPECT_EQ(next->fadeOutLength(), 4321u);
  EXPECT_EQ(next->fadeInCurveType(), 1);
  // Only the fade-in's curve type was set to 1, so a 0 here shows that the two types are
  // remembered separately.
  EXPECT_EQ(next->fadeOutCurveType(), 0);
  float x = 0, y = 0;
  next->fadeOutCntrlPoint(&x, &y);
  EXPECT_FLOAT_EQ(x, 0.2f);
  EXPECT_FLOAT_EQ(y, 0.1f);
  EXPECT_EQ(q->ampEnvelopeChannelCode(), 0) << "the remembered channel reaches the owner";
  // Saves once more with the channel back at -1, so that channel 0 does not stay the remembered
  // one.
  next->setChannelToProcessID(-1);
  next->saveDefaults();

  // An owner whose envelope is of another kind (or none): nothing changes, everything answers 0.
  auto plain = keep(XAudioFilePlayer::initByAudioFile(openFile(tones), 2, 0));
  // The effect can be made on such an owner, but ahdEnvelope() is null: the setters do nothing and
  // the getters answer 0, even for the gain just set to 0.3. The frame count still comes from the
  // owner.
  auto none = keepEffect(makeRef<XBREVEffectAHDEnvelope>(2, plain, XBREVEffectAHDEnvelope::kSilence));
  none->setFadeInLength(100);
  none->setEnvGain(0.3f);
  EXPECT_FALSE(none->ahdEnvelope());
  EXPECT_EQ(none->fadeInLength(), 0u);
  EXPECT_EQ(none->envGain(), 0.0f);
  EXPECT_EQ(none->envStart(), 0u);
  EXPECT_EQ(none->numOfFrames(), plain->numOfFrames());
  // The effect passes audio through while on and silences it while off.
  std::vector<float> l(64, 0.5f), r(64, 0.5f);
  float* at[2] = {l.data(), r.data()};
  EXPECT_EQ(none->processAudioBuffersSelf(at, 2, 64, 32, 64), 0u) << "frames in and out differ";
  EXPECT_EQ(none->processAudioBuffersSelf(at, 2, 64, 64, 64), 64u);
  EXPECT_EQ(l[10], 0.5f);
  none->setIsON(false);
  // While off, the effect still answers the full 64 frames and fills them with zeros.
  EXPECT_EQ(none->processAudioBuffersSelf(at, 2, 64, 64, 64), 64u);
  EXPECT_EQ(l[10], 0.0f);
}

TEST_F(EnvelopeEffect, TheDualEnvelopesShapeEachPlaybackAsSoxsPiecesAndTheirMix) {
  const std::string aux = dir.file("aux.wav");
  // Half a second, 22050 frames, peaking at 0.25. Added to the tones at 0.5 the sum stays within
  // 0.75, so the mix cannot clip.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + aux + " synth 0.5 sine 1200 vol 0.25"));
  auto dual = keep(XDualAudioFilePlayer::initByAudioFile(openFile(tones), 2, 0));
  auto auxPlayer = keep(XAudioFilePlayer::initByAudioFile(openFile(aux), 2, 0));
  // The second player is attached before the holder is made, since the holder's second envelope
  // belongs to that player.
  dual->setAuxAudioFilePlayer(auxPlayer);
  dual->setAudioLoop(true, 10000, 7000);
  dual->setCycleON(false);
  auto mix = keepEffect(makeRef<XBREVEffectDualEnvFilePlayer>(2, dual));
  EXPECT_TRUE(mix->isON());
  EXPECT_EQ(dual->auxAudioFileStartOffset(), 7000) << "the loop's length";
  // With the loop off, the main file plays straight through its 44100 frames, while the second
  // playback still starts 7000 frames in, as the padding below expects.
  dual->setAudioLoopOn(false);
  Ref<XBREVEffectAHDEnvelope> mainEnv = mix->mainAudioFilePlayerAHDEnvelope(),
                              auxEnv = mix->auxAudioFilePlayerAHDEnvelope();
  ASSERT_TRUE(mainEnv && auxEnv);
  EXPECT_EQ(mainEnv->envOwner().get(), dual.get());
  EXPECT_EQ(auxEnv->envOwner().get(), auxPlayer.get());
  EXPECT_EQ(mainEnv->envLength(), 44100u);
  EXPECT_EQ(auxEnv->envLength(), 22050u);
  // Untouched, the envelopes leave both playbacks at full gain.
  EXPECT_EQ(mainEnv->envGain(), 1.0f);
  EXPECT_EQ(mainEnv->envAttackStartGain(), 1.0f);

  // The main file fades in and out; the clipboard drops to half between its fades.
  mainEnv->setEnvMode(XBREVEffectAHDEnvelope::kFadeInOut);
  mainEnv->setFadeInLength(4000);
  mainEnv->setFadeOutLength(6000);
  // No mode is set on this envelope: as the holder made it, it already runs from 1 to the set gain
  // and back, which is the gain-change shape rendered for it below.
  auxEnv->setFadeInLength(2000);
  auxEnv->setFadeOutLength(3050);
  auxEnv->setEnvGain(0.5f);
  for (auto& e : {mainEnv, auxEnv}) {
    e->setFadeInCntrlPoint(0.5f, 0.5f);
    e->setFadeOutCntrlPoint(0.5f, 0.5f);
  }
  const std::string mainShaped = dir.file("main.wav"), auxShaped = dir.file("auxs.wav");
  // Copied to a file of its own because the next soxPieces call overwrites exp.wav. The pieces add
  // up to the file: 4000 + 34100 + 6000 = 44100.
  ASSERT_EQ(0, sox(soxPieces(tones, 0, 4000, 44100 - 10000, 6000, XBREVEffectAHDEnvelope::kFadeInOut, 1.0) + " " +
                   mainShaped));
  // Here 2000 + 17000 + 3050 = 22050 frames, delayed by 7000. They end at 29050, inside the main
  // file, so the mix stays 44100 frames long.
  ASSERT_EQ(0, sox(soxPieces(aux, 0, 2000, 22050 - 5050, 3050, XBREVEffectAHDEnvelope::kGainChange, 0.5) + " " +
                   auxShaped + " pad 7000s"));
  const std::string mixed = dir.file("mixed.wav");
  ASSERT_EQ(0, sox("-m -v 1 " + mainShaped + " -v 1 " + auxShaped + " " + mixed));
  const Channels expected = readChannels(mixed);
  constexpr uint32_t kBlock = 256;
  const Channels out = playToTheEnd(*dual, kBlock);
  ASSERT_GE(out[0].size(), 44100u);
  for (int ch = 0; ch < 2; ++ch)
    EXPECT_LT(maxDiff(out[ch], kBlock, 44100, expected[ch], kBlock), 1e-3) << "channel " << ch;
}
