// The envelope sheet in its four entries and the clipboard mix, answered by
// script: linear fades, gain changes and silences equal sox's fade and vol
// on the selection, a channel code touches only its channel, the mix equals
// a numpy mix of the selection and the clipboard under their envelopes, and
// Cancel or a refused clipboard changes nothing.
#include "audiofile/XAudioSelection.h"
#include "editing/XAudioFileClipboard.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectDualEnvFilePlayer.h"
#include "players/PlayerEditTestSupport.h"
#include "players/PlayerSheetTestSupport.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"

using namespace playertest;

namespace {

// In the tests that open a sheet, the order matters: start an entry on a player, fetch the open
// sheet, set its envelope, press OK or Cancel, call endEvent, and only then check that the player
// has let the sheet go.
class PlayerEnvelopeSheets : public PlayerSheetFixture {
protected:
  using Sheet = ScriptedWaveform<XAudioFilePlayerProcessorAHDFadeDLG>;
  // The cast gives null both when no sheet is open and when the sheet is not the scripted kind, so
  // callers assert on it first. The raw pointer holds no reference and must not be used after the
  // player drops the sheet.
  Sheet* sheet(XAudioFilePlayer& p) { return dynamic_cast<Sheet*>(p.audioFilePlayerProcessorAHDFadeDLG().get()); }
  // Fills the clipboard with the whole of a file.
  void copyToClipboard(const std::string& path) {
    Ref<XAudioFilePlayer> source = playerOn(path);
    ASSERT_TRUE(source);
    source->copy(nullptr);
    // The clipboard is a single shared object, which is how a copy made through this short-lived
    // player reaches the player under test.
    ASSERT_FALSE(XAudioFileClipboard::commonAudioFileClipboard()->isClipboardEmpty());
  }
};

struct EnvelopeCase {
  const char* name;
  // A member pointer lets one loop drive all three menu entries through the same steps.
  OSStatus (XAudioFilePlayer::*entry)();
  int32_t mode;
  // Lengths in frames of the ramps at the start and the end of the selection. In kSilence the
  // first ramp falls and the second rises: with 3000 and 5000, sound fades out over [4000, 7000),
  // is silent to 29000 and fades back in by 34000.
  uint64_t fadeIn, fadeOut;
  // Handed to the effect only in kGainChange; the other two modes never read it.
  float gain;
  // The selected range [4000, 34000) as sox shapes it.
  std::vector<Piece> reference;
  // Fades run through the envelope's 4096-point curve table (1e-3 of full
  // scale); a gain alone is exact but for the rounding.
  double maxLSB;
};

TEST_F(PlayerEnvelopeSheets, LinearModesEqualSoxFadeAndVolOnTheSelection) {
  const std::string path = makeFile("tones.wav", "-c 2 -b 16", "1 sine 440 sine 550 vol 0.5");
  const EnvelopeCase cases[] = {
      {"fade in/out",
       &XAudioFilePlayer::fadeInOutEditor,
       XBREVEffectAHDEnvelope::kFadeInOut,
       3000,
       5000,
       1.0f,
       {{4000, 34000, "fade t 3000s 30000s 5000s"}},
       33.0},
      {"change gain",
       &XAudioFilePlayer::changeGainEditor,
       XBREVEffectAHDEnvelope::kGainChange,
       0,
       0,
       0.5f,
       {{4000, 34000, "vol 0.5"}},
       1.0},
      {"fade out/in",
       &XAudioFilePlayer::silenceEditor,
       XBREVEffectAHDEnvelope::kSilence,
       3000,
       5000,
       0.0f,
       {{4000, 7000, "fade t 0 3000s 3000s"}, {7000, 29000, "vol 0"}, {29000, 34000, "fade t 5000s"}},
       33.0},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<XAudioFilePlayer> p = playerOn(path);
    ASSERT_TRUE(p);
    // Channel code -1 takes in both channels. The other arguments are start and length, not start
    // and end: 4000 + 30000 gives the exclusive end 34000 used in the references.
    p->setAudioSelection(makeRef<XAudioSelection>(-1, 4000, 30000).get());
    const Channels before = playerSamples(*p);
    ASSERT_EQ(((*p).*c.entry)(), 0);
    Sheet* d = sheet(*p);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->canResizeDLG());
    EXPECT_TRUE(d->stereoProcessing());
    EXPECT_EQ(d->zoomedOut, 1);
    Ref<XBREVEffectAHDEnvelope> fx = d->envelopeEffect();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->envMode(), c.mode);
    fx->setFadeInLength(c.fadeIn);
    fx->setFadeOutLength(c.fadeOut);
    // The point (0.5, 0.5) lies on the straight line between a ramp's ends, so the curve becomes
    // linear and can be compared with sox's linear "t" fade.
    fx->setFadeInCntrlPoint(0.5f, 0.5f);
    fx->setFadeOutCntrlPoint(0.5f, 0.5f);
    if (c.mode == XBREVEffectAHDEnvelope::kGainChange) fx->setEnvGain(c.gain);
    d->okButton();
    endEvent(*p);
    EXPECT_FALSE(p->audioFilePlayerProcessorAHDFadeDLG());

    // The reference spans the whole file, adding the head before 4000 and the tail from 34000, so
    // a change that leaks outside the selection also fails the comparison.
    std::vector<Piece> pieces{{0, 4000, ""}};
    pieces.insert(pieces.end(), c.reference.begin(), c.reference.end());
    pieces.push_back({34000, -1, ""});
    const std::string expected = dir.file("expected.wav");
    ASSERT_TRUE(soxReference(dir, path, pieces, expected));
    const Channels after = playerSamples(*p);
    ASSERT_EQ(after[0].size(), before[0].size());
    // The bound is in 16-bit steps: 1e-3 of full scale is 0.001 * 32768, about 33, while a plain
    // gain may differ by one step of rounding.
    EXPECT_LE(maxDiffLSB16(after, readChannels(expected)), c.maxLSB);
    EXPECT_EQ(p->undoManager()->undoActionName(), "Process Audio Effect");
    ASSERT_TRUE(p->isThereAudioSelection());
    EXPECT_EQ(p->audioSelection()->start(), 4000u);
    EXPECT_EQ(p->audioSelection()->length(), 30000u);
    ASSERT_TRUE(p->undoManager()->undo());
    // Undo has no tolerance: the samples must come back exactly as they were.
    EXPECT_TRUE(playerSamples(*p) == before);
  }
}

TEST_F(PlayerEnvelopeSheets, AChannelCodeShapesOnlyThatChannelAndSilenceUsesTheFixedSheet) {
  const std::string path = makeFile("two.wav", "-c 2 -b 16", "0.5 sine 440 sine 550 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  p->setAudioSelection(makeRef<XAudioSelection>(1, 2000, 10000).get());
  // Passing a selection to silence() opens the fixed-size sheet, whereas silenceEditor() in the
  // test above opens a resizable one in the same envelope mode.
  ASSERT_EQ(p->silence(p->audioSelectionToProcess().get()), 0);
  Sheet* d = sheet(*p);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->canResizeDLG()) << "the silence sheet keeps its size";
  Ref<XBREVEffectAHDEnvelope> fx = d->envelopeEffect();
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->envMode(), XBREVEffectAHDEnvelope::kSilence);
  Ref<XAudioFileRegionPlayer> region = d->effectPreviewAudioFilePlayer()->audioFileRegionPlayer();
  ASSERT_TRUE(region);
  EXPECT_EQ(region->ampEnvelopeChannelCode(), 1);
  EXPECT_EQ(region->start(), 2000u);
  EXPECT_EQ(region->length(), 10000u);
  d->okButton();
  endEvent(*p);
  const Channels after = playerSamples(*p);
  EXPECT_TRUE(after[0] == before[0]) << "the left channel is untouched";
  // No ramp lengths are set here, so the whole range must be exactly zero: frames 2000 and 11999
  // are silent, while 1999 and 12000 keep their old values.
  for (size_t i = 0; i < after[1].size(); ++i) {
    const bool inside = i >= 2000 && i < 12000;
    ASSERT_EQ(after[1][i], inside ? 0.0f : before[1][i]) << "right channel at " << i;
  }
}

TEST_F(PlayerEnvelopeSheets, CancelChangesNothingAndReleasesTheSecondInstance) {
  const std::string path = makeFile("cancel.wav", "-c 1 -b 16", "0.5 sine 440");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  ASSERT_EQ(p->fadeInOutEditor(), 0);
  Sheet* d = sheet(*p);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->stereoProcessing());
  // A weak reference is needed because a strong one would itself keep the region player alive and
  // make the release check below fail.
  WeakRef<XAudioFileRegionPlayer> region(d->effectPreviewAudioFilePlayer()->audioFileRegionPlayer());
  ASSERT_TRUE(region.lock());
  // Changing a setting first makes sure that Cancel has an edit to discard.
  d->envelopeEffect()->setFadeInLength(2000);
  d->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorAHDFadeDLG());
  EXPECT_FALSE(region.lock()) << "the region player on the second instance is gone";
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

TEST_F(PlayerEnvelopeSheets, MixEqualsANumpyMixOfSelectionAndClipboardUnderTheirEnvelopes) {
  const std::string path = makeFile("main.wav", "-c 2 -e float -b 32", "1 sine 300 sine 450 vol 0.5");
  // The clip's 12000 frames are shorter than the 20000 selected, so the test also covers the part
  // of the selection that the clipboard does not reach.
  const std::string clip = makeFile("clip.wav", "-c 2 -e float -b 32", "12000s sine 700 sine 900 vol 0.4");
  copyToClipboard(clip);
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels x = playerSamples(*p);
  p->setAudioSelection(makeRef<XAudioSelection>(-1, 5000, 20000).get());

  // Cancel: nothing changes and the dual player on the second instance goes.
  ASSERT_EQ(p->mixClipboard({}), 0);
  auto* d = scripted(p->audioFilePlayerProcessorMixDLG());
  ASSERT_TRUE(d);
  WeakRef<XAudioFilePlayer> dual(d->effectPreviewAudioFilePlayer()->sourceAudioFilePlayer());
  ASSERT_TRUE(dual.lock());
  d->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorMixDLG());
  EXPECT_FALSE(dual.lock());
  EXPECT_TRUE(playerSamples(*p) == x);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  // The same player opens the mix again, which shows that a cancelled sheet leaves it ready for
  // another.
  ASSERT_EQ(p->mixClipboard({}), 0);
  d = scripted(p->audioFilePlayerProcessorMixDLG());
  ASSERT_TRUE(d);
  Ref<XBREVEffectDualEnvFilePlayer> fx = d->dualEnvelopeEffect();
  ASSERT_TRUE(fx);
  ASSERT_TRUE(fx->auxAudioFilePlayerAHDEnvelope());
  fx->mainAudioFilePlayerAHDEnvelope()->setEnvGain(0.5f);
  // The clipboard's envelope starts from zero and climbs in a straight line over 4000 frames, so
  // its frame 2000 is mixed at half level.
  fx->auxAudioFilePlayerAHDEnvelope()->setEnvAttackStartGain(0.0f);
  fx->auxAudioFilePlayerAHDEnvelope()->setFadeInCntrlPoint(0.5f, 0.5f);
  fx->auxAudioFilePlayerAHDEnvelope()->setFadeInLength(4000);
  EXPECT_EQ(fx->mainAudioFilePlayer()->auxAudioFileStartOffset(), 5000) << "the clipboard starts with the selection";
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorMixDLG());

  // The model halves the whole selection and adds the ramped clip to its first 12000 frames. File
  // frame 7000 becomes 0.5 * x[7000] + 0.5 * c[2000]; from 17000 to 25000 only the halved main
  // sound remains.
  const Channels model = numpyModel(dir, {{"x", x}, {"c", readChannels(clip)}}, R"(
s, n = 5000, 20000
g = np.minimum(np.arange(len(c)) / 4000.0, 1.0)[:, None]
mix = 0.5 * x[s:s + n]
mix[:len(c)] += c * g
out = np.concatenate([x[:s], mix, x[s + n:]]))");
  const Channels after = playerSamples(*p);
  ASSERT_EQ(after[0].size(), x[0].size());
  // Within the envelopes' 4096-point curve tables; a frame off would be 0.02.
  EXPECT_LT(maxDiff(after, model), 1e-3);
  // One entry, not two: the cancelled mix earlier in this test added nothing to the undo stack.
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Mix Clipboard");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_TRUE(playerSamples(*p) == x);
}

TEST_F(PlayerEnvelopeSheets, MixRefusesAClipboardOfAnotherRateAndOpensNothing) {
  const std::string other = dir.file("48k.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -b 16 '" + other + "' synth 0.2 sine 440"));
  copyToClipboard(other);
  Ref<XAudioFilePlayer> p = playerOn(makeFile("44k.wav", "-c 2 -b 16", "0.5 sine 440"));
  ASSERT_TRUE(p);
  // The refusal comes back as a four-character status from the call itself, so there is no sheet
  // to answer and no endEvent to run.
  EXPECT_EQ(p->mixSelectionWClipboard(p->audioSelectionToProcess().get()), FourCharCode("Locp"));
  EXPECT_FALSE(p->audioFilePlayerProcessorMixDLG());
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

}  // namespace
