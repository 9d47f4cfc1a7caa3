// The layout's transport on the disc and its commands: digit keys, the
// previous-track double press, marker searches with the CD-track markers,
// relative go-to, the Ctrl shortcuts and their enabling, the normalisation
// of every region and of the disc, and the commands that open dialogs.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::ScriptedAlerts;
using K = XKeyboardUtilities;

// Four one-second regions back to back after the first pause, one track
// each, in Advanced mode; a loud file and a quiet one alternate.
class LayoutCommands : public ::testing::Test {
protected:
  // Lengths in frames at 44100 per second: a two-second first pause and one-second regions. The
  // tracks therefore start at 88200, 132300, 176400 and 220500.
  static constexpr uint64_t kP = 88200, kL = 44100;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // The mode and the pause length are set before the layout is made and the files are appended,
    // so the regions lie without gaps between them.
    manager->setAudioCDEasyMode(false);
    manager->setAudioCDPauseLength(0);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    loud = dir.file("loud.wav");
    quiet = dir.file("quiet.wav");
    // The peaks are chosen for easy gains: 0.8 needs 1 / 0.8 = 1.25 to reach full scale, and 0.25
    // needs 4.
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + loud + "' synth 1 sine 440 vol 0.8"));
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + quiet + "' synth 1 sine 440 vol 0.25"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (const std::string* f : {&loud, &quiet, &loud, &quiet})
      ASSERT_TRUE(
          layout->appendAudioCDRegionByURL(CfURL::fromFilePath(*f).get(), 0, nullptr, {}, true, nullptr, nullptr));
    ASSERT_EQ(layout->numOfCDTracks(), 4);
    undo = layout->undoManager();
    // Forgets the steps made by appending, so the counts in the tests start from zero.
    undo->removeAllActions();
  }
  void TearDown() override {
    // The dialog slots are shared by the whole process and may hold lambdas that refer to a test's
    // local variables, so they are emptied before the next test can call them.
    XAudioCDLayoutDialogs::shared() = {};
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  bool key(const std::string& characters, uint64_t flags = 0) {
    return layout->keyDown({}, XKeyEvent{characters, flags});
  }
  // Closes the open event group before counting, so that edits still being gathered are included
  // as a step.
  size_t steps() {
    undo->endEventGroup();
    return undo->undoCount();
  }
  uint64_t at() const { return layout->currentPosition(); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<UndoManager> undo;
  std::string loud, quiet;
  // Stands in for the user: answers holds the buttons to press, and shown collects each alert as
  // its message and its detail joined by "|".
  ScriptedAlerts alerts;
};

TEST_F(LayoutCommands, DigitsAndTrackStepsMoveTheCursor) {
  EXPECT_TRUE(key("3"));
  // Digits count from zero: 88200 + 3 * 44100 = 220500.
  EXPECT_EQ(at(), kP + 3 * kL) << "\"3\" is the fourth track";
  EXPECT_EQ(layout->lastStartPlayPosition(), at());
  EXPECT_EQ(layout->currentCDTrackIndex(), 3) << "the track at the cursor is current";
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 3);
  // The key still counts as handled although there is no such track and the cursor stays.
  EXPECT_TRUE(key("5"));
  EXPECT_EQ(at(), kP + 3 * kL) << "no sixth track: nothing";
  EXPECT_TRUE(key("0"));
  // "0" goes to the very beginning of the disc, not to the first track's start at 88200.
  EXPECT_EQ(at(), 0u);

  struct Case {
    uint64_t from;
    bool doublePress;
    uint64_t to;
  };
  const uint64_t third = kP + 2 * kL;
  // A double press steps back a track only near the start of the current one: 13230 frames in, it
  // goes to the second track, but 30870 frames in, it returns to the third's own start. A single
  // press goes to the own start even when early.
  const Case cases[] = {
      {third + kL * 3 / 10, true, kP + kL},  // early in the third: the second
      {third + kL * 7 / 10, true, third},    // later: its own start
      {third + kL * 3 / 10, false, third},
      {kP + 100, true, kP},  // the first track stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    layout->doGoTo(c.from);
    layout->goToPrevCDTrack(at(), c.doublePress);
    EXPECT_EQ(at(), c.to);
    EXPECT_EQ(layout->lastStartPlayPosition(), c.to);
  }
  layout->doGoTo(kP + 3 * kL + 10);
  layout->goToNextCDTrack(at());
  EXPECT_EQ(at(), layout->audioCDLength()) << "after the last track: the end";
  layout->doGoTo(kP + kL + 5);
  // Stepping by region has no double-press rule here: five frames into the second region, it goes
  // back to that region's start.
  layout->doGoToPrevAudioCDRegion();
  EXPECT_EQ(at(), kP + kL);
  layout->doGoToNextAudioCDRegion();
  EXPECT_EQ(at(), kP + 2 * kL);
}

TEST_F(LayoutCommands, MarkerSearchesAndRelativeGoTo) {
  // The tracks' markers: pause then start; with pause 0 both sit at a start.
  EXPECT_EQ(layout->nextMarkerPosition(kP + 10, false), kP + kL);
  EXPECT_EQ(layout->prevMarkerPosition(kP + kL + 10, false), kP + kL);
  EXPECT_EQ(layout->nextMarkerPosition(kP + 3 * kL + 10, false), layout->numOfFrames())
      << "after the last marker: the end";
  EXPECT_EQ(layout->prevMarkerPosition(kP - 10, false), 0u);

  layout->doGoTo(kP + 2 * kL + 100);
  // The second argument picks the origin: 2 the current track's start, 1 the current region's
  // offset, 0 the disc's start. The first two depend on where the cursor already is, so the order
  // of these calls matters: 176400 + 50, then 176400 + 7.
  layout->doGoTo(50, 2);
  EXPECT_EQ(at(), kP + 2 * kL + 50) << "from the track's start";
  layout->doGoTo(7, 1);
  EXPECT_EQ(at(), kP + 2 * kL + 7) << "from the region's offset";
  layout->doGoTo(1234, 0);
  EXPECT_EQ(at(), 1234u);
  layout->doGoTo(10, 1);
  EXPECT_EQ(at(), 1234u) << "no region in the first pause: stays";
}

TEST_F(LayoutCommands, ShortcutsRunEnabledCommandsOnly) {
  // The middle of the first region, 110250, so the cut has material on both sides and turns four
  // regions into five.
  layout->doGoTo(kP + kL / 2);
  EXPECT_TRUE(key("t", K::kCommandKeyFlag));
  EXPECT_EQ(layout->numOfAudioCDRegions(), 5) << "Ctrl+T cuts at the cursor";
  EXPECT_EQ(undo->undoActionName(), "Cut AudioCDRegion");
  const size_t afterCut = steps();
  // Any alert from here on is answered with its first button, so a count still at five after the
  // next key does not come from a declined question.
  alerts.answers = {kAlertFirstButtonReturn};
  EXPECT_FALSE(key(std::string(1, char(127)), K::kCommandKeyFlag | K::kShiftKeyFlag | K::kControlKeyFlag))
      << "two modifiers go to the base";
  EXPECT_EQ(layout->numOfAudioCDRegions(), 5);
  EXPECT_EQ(steps(), afterCut);
  EXPECT_TRUE(key(std::string(1, char(8)), K::kCommandKeyFlag | K::kShiftKeyFlag));
  EXPECT_EQ(layout->numOfAudioCDRegions(), 0) << "Ctrl+Shift+Backspace removes every region";
  const size_t afterRemoval = steps();
  // A disabled shortcut returns false and leaves no undo step, which the unchanged count below
  // confirms.
  EXPECT_FALSE(key("t", K::kCommandKeyFlag)) << "disabled on an empty layout";
  EXPECT_FALSE(key("x", K::kCommandKeyFlag));
  EXPECT_EQ(steps(), afterRemoval);
  for (const char* a : {"remAudioRegionButton:", "audioRegionNormalizeAll:", "cdTrackRemove:", "audioCDExportCueList:"})
    EXPECT_FALSE(layout->validateAction(a)) << a;
  EXPECT_TRUE(layout->validateAction("audioCDExportAsDDP:"));
  EXPECT_TRUE(layout->validateAction("editModeToEasy:"));

  // Empty: the cue list and the exports say so, the exports with a stop.
  alerts.shown.clear();
  EXPECT_TRUE(key("e", K::kCommandKeyFlag));
  // performAction does not ask validateAction first: the cue list command, just reported as
  // disabled, still runs and shows its alert.
  layout->performAction("audioCDExportCueList:", {});
  ASSERT_EQ(alerts.shown.size(), 2u);
  // The two texts differ only in the full stop, which tells the Ctrl+E alert, shown first, from
  // the cue list's.
  EXPECT_EQ(alerts.shown[0], "Sorry, the AudioCD Layout is empty.|");
  EXPECT_EQ(alerts.shown[1], "Sorry, the AudioCD Layout is empty|");
  layout->doPlay(1);
  EXPECT_FALSE(layout->isPlaying());
}

TEST_F(LayoutCommands, NormalisingEveryRegionAndTheDisc) {
  layout->performAction("audioRegionNormalizeAll:", {});
  EXPECT_EQ(undo->undoActionName(), "Normalize All AudioCDRegion Gains");
  // Four gains change, but one undo takes them all back.
  EXPECT_EQ(steps(), 1u);
  // Each region gets the gain for its own peak: 1.25 for the loud ones at even indexes, 4 for the
  // quiet ones at odd indexes.
  for (int64_t i = 0; i < 4; ++i) EXPECT_NEAR(layout->audioCDRegionAtIndex(i)->gain(), i % 2 ? 4.0 : 1.25, 1e-3) << i;
  undo->undo();
  // The undo above put the old gains back first, so these results do not build on the per-region
  // ones. The smallest gain needed wins: 4 on the loud file would give 0.8 * 4 = 3.2, far over
  // full scale.
  layout->performAction("audioRegionNormalizeAudioCD:", {});
  EXPECT_EQ(undo->undoActionName(), "Normalize AudioCD");
  for (int64_t i = 0; i < 4; ++i)
    EXPECT_NEAR(layout->audioCDRegionAtIndex(i)->gain(), 1.25, 1e-3) << "one gain: the loudest region's";

  // A silent region: no change and no step.
  const std::string silent = dir.file("silent.wav");
  // Silence has a peak of zero, for which no finite gain reaches full scale.
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + silent + "' trim 0 0.5"));
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(silent).get(), 0, nullptr, {}, true, nullptr, nullptr));
  // Drops the step made by appending, so a step counted afterwards could come only from the
  // normalisation.
  undo->removeAllActions();
  layout->performAction("audioRegionNormalizeAudioCD:", {});
  EXPECT_EQ(steps(), 0u);
  EXPECT_NEAR(layout->audioCDRegionAtIndex(1)->gain(), 1.25, 1e-3);
}

TEST_F(LayoutCommands, DialogCommandsUseTheirSlots) {
  layout->performAction("setAllCdTracksPauseLength:", {});
  ASSERT_EQ(alerts.shown.size(), 1u) << "no sheet installed: told";
  int64_t answer = 1001;
  // The lambda reads answer by reference, so one installed sheet plays both the cancelled run with
  // 1001 and the confirmed run with 1000.
  XAudioCDLayoutDialogs::shared().setAllPausesSheet = [&](XAudioCDLayout& l,
                                                          XAudioCDLayoutDialogs::PauseCompletion done) {
    EXPECT_EQ(&l, layout.get());
    done(answer, XAudioCDPauseChoice{22050, true, true});
  };
  layout->performAction("setAllCdTracksPauseLength:", {});
  EXPECT_EQ(layout->cdTrackPause(1), 0u) << "cancelled";
  answer = 1000;
  layout->performAction("setAllCdTracksPauseLength:", {});
  // Begins at index 1 because the command leaves out the first track, whose pause is fixed. 22050
  // frames are half a second.
  for (int64_t i = 1; i < 4; ++i) EXPECT_EQ(layout->cdTrackPause(i), 22050u) << i;

  std::vector<bool> switches;
  int sheets = 0;
  XAudioCDLayoutDialogs::shared().trackSheet = [&](XAudioCDLayout&) { ++sheets; };
  XAudioCDLayoutDialogs::shared().disableTransportBarKeys = [&](bool off) {
    switches.push_back(off);
    return false;
  };
  // With tracks on the disc, the command that only showed an alert on the empty layout now opens
  // the track sheet.
  layout->performAction("audioCDExportCueList:", {});
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(switches, (std::vector<bool>{true, false})) << "keys off around the sheet, on again after";

  // One track left: the Red Book alert.
  layout->doRemoveAllCDTracks();
  // Removes the alert from the start of this test, so the count below covers only the next
  // command.
  alerts.shown.clear();
  // The pause sheet is still installed, so the alert comes from the number of tracks and not from
  // an empty slot.
  layout->performAction("setAllCdTracksPauseLength:", {});
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0],
            "Sorry, it is not possible to set the length of the pause of the first CD-Track.|According to the "
            "redbook standard, the pause of the first CD-Track is fixed to 2 secs.");
}

}  // namespace

namespace {

// Restoring a stored state brings the tracks' texts back without opening
// an undo step of its own for each track.
TEST_F(LayoutCommands, RestoringAStateRecordsNoStep) {
  Ref<CfDictionary> before = CfDictionary::make(true);
  ASSERT_TRUE(layout->prepareUndoState(*before, nullptr, nullptr));
  // Gives the restore a text to put back on every track; restoring identical texts would prove
  // nothing.
  for (int64_t i = 0; i < 4; ++i) layout->setCdTrackComment(i, "changed");
  // Cleared after the edits and before the restore, so any step counted below was recorded by the
  // restore itself.
  undo->removeAllActions();
  ASSERT_TRUE(layout->doUndoState(*before, nullptr, nullptr));
  EXPECT_EQ(steps(), 0u);
  for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(layout->cdTrackComment(i), "") << i;
}

}  // namespace
