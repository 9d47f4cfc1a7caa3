// The sheets that change the file's length, answered by script: insert
// silence against sox's pad, the repeat against sox's repeat and a numpy
// model of its cross-faded joints, the loop cross-fade against a numpy
// cross-fade with its marker moves and its Cancel.
#include <sndfile.h>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "audiofile/XAudioSelection.h"
#include "engine/SourceTestSupport.h"
#include "players/PlayerEditTestSupport.h"
#include "players/PlayerSheetTestSupport.h"

using namespace playertest;

namespace {

// Holds the steps that the repeat tests share. Opening a sheet changes nothing yet; the edit
// follows from the scripted answer and the end of the event.
class PlayerLengthSheets : public PlayerSheetFixture {
protected:
  // Opens the repeat sheet over [start, start + length) and answers it.
  void answerRepeat(XAudioFilePlayer& p, uint64_t start, uint64_t length, uint32_t cycles, bool xFade,
                    uint64_t xFadeLength, bool ok) {
    // This selection is built from start and length, not start and end. A failing ASSERT leaves
    // only this helper, so the calling test carries on with its own checks.
    ASSERT_EQ(p.repeat(makeRef<XAudioSelection>(-1, start, length).get()), 0);
    // A plain pointer into the player's sheet slot. The slot is empty once the event has ended, so
    // d is not used after that.
    auto* d = scripted(p.audioFileEditFuncRepeatDLG());
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->xFadeLooper());
    EXPECT_EQ(d->xFadeLooper()->loopStart(), start) << "the preview loops over the selection";
    // The loop's end is the frame after its last one: start 10000 with length 20000 gives 30000.
    EXPECT_EQ(d->xFadeLooper()->loopEnd(), start + length);
    d->xFadeLooper()->setXFadeLength(xFadeLength);
    d->setNumOfCycles(cycles);
    d->setApplyXFade(xFade);
    ok ? d->okButton() : d->cancelButton();
    // The button alone does not finish the sheet. The slot is checked only after the event has
    // ended, for OK and Cancel alike.
    endEvent(p);
    EXPECT_FALSE(p.audioFileEditFuncRepeatDLG());
  }
};

// One player gets three answers in a row: Cancel, OK with 0 frames, OK with 44100. The undo count
// must read 0, 0 and 1, so the first two leave no step behind.
TEST_F(PlayerLengthSheets, InsertSilenceEqualsSoxPadAtThePositionAndSelectsIt) {
  const std::string path = makeFile("tone.wav", "-c 2 -b 16", "1 sine 440 sine 660 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels before = playerSamples(*p);
  // Counts the end-of-editing messages, which tell Cancel (none) from an OK that has nothing to
  // insert (one).
  auto log = makeRef<enginetest::MessageLog>();
  p->addReceiver(log);

  // Cancel: nothing changes, the slot empties.
  ASSERT_EQ(p->insertSilence(1000), 0);
  auto* d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shown, 1);
  EXPECT_EQ(d->audioFilePlayer().get(), p.get());
  // A real length is entered before Cancel, to show that Cancel discards it.
  d->setNumOfFrames(44100);
  d->cancelButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerInsertSilenceDLG());
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(log->count(kXAudioFilePlayerEndEditing), 0);

  // 0 frames: nothing changes, and the end of editing is still posted.
  p->insertSilence(1000);
  d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  d->setNumOfFrames(0);
  d->okButton();
  endEvent(*p);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(log->count(kXAudioFilePlayerEndEditing), 1);

  p->insertSilence(1000);
  // Every call opens a new sheet, so the pointer has to be fetched again each time.
  d = scripted(p->audioFilePlayerInsertSilenceDLG());
  ASSERT_TRUE(d);
  d->setNumOfFrames(44100);
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerInsertSilenceDLG());
  const std::string expected = dir.file("padded.wav");
  // sox's pad takes length@position, both in samples here. -D switches dithering off; its noise
  // would spoil the exact comparison below.
  ASSERT_EQ(0, sox("-D '" + path + "' '" + expected + "' pad 44100s@1000s"));
  const Channels after = playerSamples(*p);
  ASSERT_EQ(after[0].size(), before[0].size() + 44100);
  EXPECT_EQ(maxDiffLSB16(after, readChannels(expected)), 0.0);
  ASSERT_TRUE(p->isThereAudioSelection());
  // The new selection covers just the silence, frames 1000 up to 45100.
  EXPECT_EQ(p->audioSelection()->start(), 1000u);
  EXPECT_EQ(p->audioSelection()->length(), 44100u);
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Insert Silence");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_TRUE(playerSamples(*p) == before);
  p->removeReceiver(log.get());
}

TEST_F(PlayerLengthSheets, RepeatWithoutCrossFadesEqualsSoxRepeatAndKeepsTheLoop) {
  const std::string path = makeFile("repeat.wav", "-c 2 -b 16", "1 sine 440 sine 660 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // The loop ends at frame 2000, ahead of the selection at 10000, so the repetitions must not move
  // it.
  p->setAudioLoop(true, 500, 1500);
  p->addGenericMarkerAt(40000);
  const Channels before = playerSamples(*p);

  // Cancel: the samples and the file's loop, which the preview borrowed, stay.
  answerRepeat(*p, 10000, 20000, 3, false, 0, false);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->audioLoopStart(), 500u);
  EXPECT_EQ(p->audioLoopLength(), 1500u);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);

  // Three cycles: the selection and two repetitions, sox's repeat 2.
  answerRepeat(*p, 10000, 20000, 3, false, 0, true);
  const std::string expected = dir.file("repeated.wav");
  // The reference is joined from three pieces, each with start, end and effect. Only the middle
  // one is repeated, and -1 runs to the end of the file.
  ASSERT_TRUE(soxReference(dir, path, {{0, 10000, ""}, {10000, 30000, "repeat 2"}, {30000, -1, ""}}, expected));
  EXPECT_EQ(maxDiffLSB16(playerSamples(*p), readChannels(expected)), 0.0);
  EXPECT_EQ(p->audioLoopStart(), 500u) << "a loop before the selection stays";
  EXPECT_EQ(p->audioLoopLength(), 1500u);
  ASSERT_EQ(p->numOfGenericMarkers(), 1);
  // Two repetitions of 20000 frames are added in front of it: 40000 + 2 * 20000 = 80000.
  EXPECT_EQ(p->genericMarkerBySortedIndex(0)->position(), 80000u) << "a marker behind moves by the repetitions";
  EXPECT_EQ(p->undoManager()->undoCount(), 1u);
  EXPECT_EQ(p->undoManager()->undoActionName(), "Repeat");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_TRUE(playerSamples(*p) == before);

  // One cycle is the selection as it is: nothing to do, no undo step.
  answerRepeat(*p, 10000, 20000, 1, false, 0, true);
  EXPECT_TRUE(playerSamples(*p) == before);
  // The undo above took back the only step, so 0 here means that the single cycle recorded
  // nothing.
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

TEST_F(PlayerLengthSheets, RepeatCrossFadesEachJointAsTheLoopDoesAndLeavesTheLastCycleAsItIs) {
  // Float samples keep 16-bit rounding out of the comparison with the model.
  const std::string path = makeFile("repeat x.wav", "-c 2 -e float -b 32", "1 sine 300 sine 450 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  const Channels x = playerSamples(*p);
  // The same values are written out in the Python text below, where E is 8000 + 12000 = 20000;
  // change both together. The fade also reads the kL frames before kS, so kS must not be smaller
  // than kL.
  constexpr uint64_t kS = 8000, kLen = 12000, kL = 2000;
  answerRepeat(*p, kS, kLen, 3, true, kL, true);
  // In the repeated cycle c, the last L frames fade from the selection's own end into the L frames
  // before its start, so the next cycle's first frame follows on smoothly. The last cycle is the
  // untouched selection, because it runs into x[E:] as it did before the edit.
  const Channels model = numpyModel(dir, {{"x", x}}, R"(
S, E, L = 8000, 20000, 2000
t = (np.arange(L) / L)[:, None]
c = x[S:E].copy()
c[-L:] = x[E - L:E] * (1 - t) + x[S - L:S] * t
out = np.concatenate([x[:S], c, c, x[S:E], x[E:]]))");
  const Channels after = playerSamples(*p);
  ASSERT_EQ(after[0].size(), x[0].size() + 2 * kLen);
  // Within the fades' 4096-point curve tables; a frame off would be 0.02.
  EXPECT_LT(maxDiff(after, model), 1e-3);
}

TEST_F(PlayerLengthSheets, LoopCrossFadeJoinEqualsANumpyCrossFadeAndMovesTheMarkersBehindTheLoop) {
  const std::string path = makeFile("xfade.wav", "-c 2 -e float -b 32", "1 sine 300 sine 450 vol 0.5");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  constexpr uint64_t kS = 10000, kE = 30000, kL = 3000;
  p->setAudioLoop(true, kS, kE - kS);
  // One marker lies before the loop and one behind it; only the second may move.
  p->addGenericMarkerAt(5000);
  p->addGenericMarkerAt(35000);
  // Unlocked here and locked later through the sheet's player, so that the check after OK can tell
  // that the lock came from the sheet.
  p->setLockAudioLoopLength(false);
  const Channels x = playerSamples(*p);

  // A refusal returns 0 too, as the Cancel test shows, so only the sheet in the slot proves that
  // it opened.
  ASSERT_EQ(p->xFadeLoopEditor(), 0);
  auto* d = dynamic_cast<ScriptedWaveform<XAudioFilePlayerProcessorXFadeLoopDLG>*>(
      p->audioFilePlayerProcessorXFadeLoopDLG().get());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->stereoProcessing());
  EXPECT_EQ(d->zoomedOut, 1);
  EXPECT_EQ(d->slaveTransportUser().get(), p.get());
  Ref<XBREVEffectXFadeLooper> looper = d->xFadeLooper();
  ASSERT_TRUE(looper);
  looper->setXFadeLength(kL);
  // Curve type 0 is the one held against the straight ramps t and 1 - t of the model.
  looper->setXFadeCurveType(0);
  Ref<XAudioFilePlayer> dual = d->effectPreviewAudioFilePlayer()->sourceAudioFilePlayer();
  ASSERT_TRUE(dual);
  dual->setLockAudioLoopLength(true);
  d->okButton();
  endEvent(*p);
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());

  // The loop is written out twice. The first pass ends in the join, which fades into the L frames
  // before S; the original then follows from S on. That makes the file E - S = 20000 frames
  // longer.
  const Channels model = numpyModel(dir, {{"x", x}}, R"(
S, E, L = 10000, 30000, 3000
t = (np.arange(L) / L)[:, None]
join = x[E - L:E] * (1 - t) + x[S - L:S] * t
out = np.concatenate([x[:E - L], join, x[S:]]))");
  const Channels after = playerSamples(*p);
  ASSERT_EQ(after[0].size(), x[0].size() + (kE - kS));
  // Within the fades' 4096-point curve tables; a frame off would be 0.02.
  EXPECT_LT(maxDiff(after, model), 1e-3);
  // The loop keeps its frames and so now covers the first pass, the one with the faded end.
  EXPECT_EQ(p->audioLoopStart(), kS);
  EXPECT_EQ(p->audioLoopEnd(), kE);
  ASSERT_EQ(p->numOfGenericMarkers(), 2);
  EXPECT_EQ(p->genericMarkerBySortedIndex(0)->position(), 5000u);
  // The marker behind the loop moves by the added pass: 35000 + 20000 = 55000.
  EXPECT_EQ(p->genericMarkerBySortedIndex(1)->position(), 35000u + (kE - kS));
  EXPECT_TRUE(p->isAudioLoopLengthLocked()) << "the locks set in the sheet come back";
  EXPECT_FALSE(p->isThereAudioSelection());
  EXPECT_EQ(p->undoManager()->undoActionName(), "XFade Looping");
  ASSERT_TRUE(p->undoManager()->undo());
  EXPECT_TRUE(playerSamples(*p) == x);
}

TEST_F(PlayerLengthSheets, LoopCrossFadeCancelPutsTheLoopBackAndRefusesALoopOffOrEmpty) {
  const std::string path = makeFile("xfade cancel.wav", "-c 1 -b 16", "0.5 sine 300");
  Ref<XAudioFilePlayer> p = playerOn(path);
  ASSERT_TRUE(p);
  // No loop has been switched on yet, so the call raises an alert and opens nothing, though it
  // still returns 0.
  EXPECT_EQ(p->xFadeLoopEditor(), 0);
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], "Sorry, the loop must be ON to do XFade Looping.");
  // Switched on but empty: the second refusal has its own message. The alerts add up, hence the
  // count of 2.
  p->setAudioLoop(true, 4000, 0);
  EXPECT_EQ(p->xFadeLoopEditor(), 0);
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
  ASSERT_EQ(alerts.messages.size(), 2u);
  EXPECT_EQ(alerts.messages[1], "Sorry, the loop must have a length greater than zero to do XFade Looping.");

  p->setAudioLoop(true, 4000, 8000);
  const Channels before = playerSamples(*p);
  ASSERT_EQ(p->xFadeLoopEditor(), 0);
  auto* d = scripted(p->audioFilePlayerProcessorXFadeLoopDLG());
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->stereoProcessing());
  Ref<XAudioFilePlayer> dual = d->effectPreviewAudioFilePlayer()->sourceAudioFilePlayer();
  // The change reaches the file's loop at once, before any OK, so Cancel has to put the old loop
  // back rather than just close the sheet.
  dual->setAudioLoopStart(6000, false);
  EXPECT_EQ(p->audioLoopStart(), 6000u) << "the sheet moves the file's own loop";
  EXPECT_EQ(p->currentKeyDownResponder(), static_cast<XKeyDownResponder*>(d->effectPreviewAudioFilePlayer().get()))
      << "the preview takes the keys while the sheet is open";
  d->cancelButton();
  endEvent(*p);
  EXPECT_EQ(p->currentKeyDownResponder(), static_cast<XKeyDownResponder*>(p.get()));
  EXPECT_FALSE(p->audioFilePlayerProcessorXFadeLoopDLG());
  EXPECT_EQ(p->audioLoopStart(), 4000u);
  // Start and end both return to the loop set before the sheet opened: 4000 + 8000 = 12000.
  EXPECT_EQ(p->audioLoopEnd(), 12000u);
  EXPECT_TRUE(playerSamples(*p) == before);
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
}

}  // namespace
