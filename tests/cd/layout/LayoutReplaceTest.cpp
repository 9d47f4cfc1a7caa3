// Replacing the file of a region: by a longer and a shorter file with and
// without keeping the length, keeping or taking the CD-Text, the refusals
// (another rate, too short for the overlaps, no region), the panel and sheet
// paths through scripted dialogs, and undo back to the first state.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "support/TempDir.h"

namespace {

using layouttest::ScriptedAlerts;

// Three one-second regions A, B, C of a three-second file back to back from
// the first-track pause, one CD track each; B is the one replaced.
class LayoutReplace : public ::testing::TestWithParam<bool> {
protected:
  // With these A starts at 88200, B at 132300 and C at 176400, and the layout ends at 220500.
  static constexpr uint64_t kP = 88200, kL = 44100;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // Here true means Advanced, the reverse of the parameter in LayoutRandomEdits.
    manager->setAudioCDEasyMode(!GetParam());
    manager->setAudioCDPauseLength(0);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    // Against the 44100 frames of a region the files last 88200, 22050 and 4410 frames; the fourth
    // is as long as the first in time but has a sample rate the layout does not take.
    for (auto [name, args] : {std::pair{"longer", "-r 44100 -c 2 %s synth 2 sine 660"},
                              std::pair{"shorter", "-r 44100 -c 2 %s synth 0.5 sine 660"},
                              std::pair{"tiny", "-r 44100 -c 2 %s synth 0.1 sine 660"},
                              std::pair{"otherRate", "-r 48000 -c 2 %s synth 2 sine 660"}}) {
      const std::string path = dir.file(std::string(name) + ".wav");
      std::string a = args;
      // The path is put in quotes for the shell and replaces the two characters of the
      // placeholder.
      a.replace(a.find("%s"), 2, "'" + path + "'");
      ASSERT_EQ(0, layouttest::sox("-n " + a));
      files[name] = path;
    }
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (const char* title : {"A", "B", "C"}) {
      auto sel = makeRef<XAudioSelection>(-1, 0, kL);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 0, sel.get(),
                                                   CfString::fromUTF8(title), true, nullptr, nullptr));
    }
    // No track is set up by hand, as the appends above, called with true, bring one for each
    // region. The titles given here show later whether a replacement kept the CD-Text.
    for (int64_t i = 0; i < 3; ++i) layout->setCdTrackTitle(i, std::string("Track ") + char('A' + i));
    undo = layout->undoManager();
    // The group is closed and the state recorded only after the titles are set, so that undoing a
    // replacement leads back to this point and no further.
    undo->endEventGroup();
    first = state();
    firstSteps = steps();
  }
  void TearDown() override {
    // The dialogs are shared by the whole program, and the handlers a test installs refer to its
    // local variables, so they must not outlive it.
    XAudioCDLayoutDialogs::shared() = {};
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Closes the open event group first, so that edits just made are counted as a step. Calling it
  // therefore also ends any grouping in progress.
  size_t steps() {
    undo->endEventGroup();
    return undo->undoCount();
  }
  // Regions as title@offset+length, tracks as start/pause:title.
  std::string state() {
    // Leaves out the file paths and unique IDs, so a test that cares which file is played has to
    // check the path as well.
    std::ostringstream s;
    for (const auto& r : layout->audioCDRegionsList())
      s << r->title() << "@" << r->offset() << "+" << r->length() << " ";
    s << "|";
    for (const auto& t : layout->cdTracksList())
      s << " " << t->cdTrackStart() << "/" << t->cdTrackPause() << ":"
        << t->audioCDTextRecord()->cdTextTitle()->toUTF8();
    return s.str();
  }
  // The name must be one of those filled in by SetUp, because looking up another would add an
  // empty path to the map.
  Ref<CfURL> url(const char* name) { return CfURL::fromFilePath(files[name]); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<UndoManager> undo;
  std::string source, first;
  std::map<std::string, std::string> files;
  size_t firstSteps = 0;
  ScriptedAlerts alerts;
};

// Runs each case from the same first state: replace B, check the outcome, then undo, redo and undo
// again, so that the next case finds A, B and C as they were.
TEST_P(LayoutReplace, ByLongerAndShorterFilesWithEachKeepOption) {
  struct Case {
    const char* file;
    bool keepLen, keepCDTexts;
    uint64_t length, nextOffset;
  };
  // For the longer file in full, B takes 88200 frames from 132300 on and C moves to 220500. For
  // the shorter one C either stays at 176400, with a gap of 22050 before it, or moves up to
  // 154350.
  const Case cases[] = {
      {"longer", true, true, kL, kP + 2 * kL},             // the length stays, C stays
      {"longer", false, false, 2 * kL, kP + 3 * kL},       // the whole file, C follows the end
      {"shorter", true, false, kL / 2, kP + 2 * kL},       // a gap opens before C
      {"shorter", false, true, kL / 2, kP + kL + kL / 2},  // C closes up
  };
  auto receiver = makeRef<layouttest::RecordingReceiver>();
  layout->addReceiver(receiver);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.keepLen ? " keepLen" : "") + (c.keepCDTexts ? " keepCDTexts" : ""));
    receiver->clear();
    // Kept to show that a replacement puts in a new region with an ID of its own; an ID held from
    // before no longer names B.
    const uint64_t oldID = layout->audioCDRegionAtIndex(1)->uniqueID();
    layout->replaceAudioCDRegion(1, url(c.file).get(), c.keepLen, c.keepCDTexts, true);
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
    Ref<XAudioCDAudioRegion> b = layout->audioCDRegionAtIndex(1);
    EXPECT_NE(b->uniqueID(), oldID);
    EXPECT_EQ(b->fileURL()->path(), files[c.file]);
    EXPECT_EQ(b->title(), c.file) << "the old region's settings with the new file's title";
    EXPECT_EQ(b->offset(), kP + kL);
    EXPECT_EQ(b->length(), c.length);
    EXPECT_EQ(layout->audioCDRegionAtIndex(2)->offset(), c.nextOffset);
    // C is the last region, so the layout ends one region length after C's offset.
    EXPECT_EQ(layout->audioCDLength(), c.nextOffset + kL);
    const std::string trackTitle = layout->cdTrackAtIndex(1)->audioCDTextRecord()->cdTextTitle()->toUTF8();
    // The track's title comes either from before or from the record of the new file, and only the
    // second case sends the CD-Text notification counted below.
    if (c.keepCDTexts)
      EXPECT_EQ(trackTitle, "Track B");
    else
      EXPECT_EQ(trackTitle, b->audioCDRegionPlayer()->audioCDTextRecord()->cdTextTitle()->toUTF8());
    EXPECT_EQ(receiver->count(kXAudioCDLayoutReplaceAudioCDRegion), 1u);
    EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), c.keepCDTexts ? 0u : 1u);
    EXPECT_EQ(layout->currentPosition(), kP + kL) << "the cursor goes to the region";
    // Region, neighbours, track text and cursor all change in one command, which has to be undone
    // in one step.
    EXPECT_EQ(steps(), firstSteps + 1);
    EXPECT_EQ(undo->undoActionName(), "Replace AudioRegion");
    undo->undo();
    EXPECT_EQ(state(), first);
    // The path is checked on its own because the state string does not show which file B plays.
    EXPECT_EQ(layout->audioCDRegionAtIndex(1)->fileURL()->path(), source);
    undo->redo();
    EXPECT_EQ(layout->audioCDRegionAtIndex(1)->length(), c.length) << "redo brings the replacement back";
    undo->undo();
    EXPECT_EQ(state(), first);
    // Drops the undone replacement as well, which could otherwise still be redone, and takes the
    // new base count for the next case.
    undo->removeAllActions();
    firstSteps = steps();
  }
}

TEST_P(LayoutReplace, RefusalsAreToldAndChangeNothing) {
  layout->replaceAudioCDRegion(1, url("otherRate").get(), false, false, false);
  // Passed over silently, so the three calls show only two alerts.
  layout->replaceAudioCDRegion(7, url("longer").get(), false, false, false);  // no region there: nothing
  layout->replaceAudioCDRegion(1, CfURL::fromFilePath(dir.file("missing.wav")).get(), false, false, false);
  ASSERT_EQ(alerts.shown.size(), 2u);
  // rfind with position 0 matches only at the very start, so this compares the beginning of the
  // message and leaves the rest open.
  EXPECT_EQ(alerts.shown[0].rfind("Sorry, the AudioCD Layout does not support audio files having different sample "
                                  "rates",
                                  0),
            0u);
  EXPECT_EQ(alerts.shown[1].rfind("Sorry, it was not possible to complete the operation", 0), 0u);
  EXPECT_EQ(state(), first);
  EXPECT_EQ(steps(), firstSteps);

  // C laid over the end of B by more than a tiny file lasts.
  if (GetParam()) {
    const uint64_t c = layout->audioCDRegionAtIndex(2)->uniqueID();
    // B ends at 176400, so C now starts at 168400 and covers its last 8000 frames. The tiny file
    // has only 4410 and cannot fill that overlap.
    layout->setAudioCDRegionOffset(c, kP + 2 * kL - 8000);
    ASSERT_EQ(layout->prevRegionOverlappingLength(2), 8000u);
    // Forgets the move of C, so that any step counted at the end could only come from the refused
    // replacement.
    undo->removeAllActions();
    const std::string overlapped = state();
    layout->replaceAudioCDRegion(1, url("tiny").get(), false, false, false);
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[2],
              "Sorry, it is not possible to complete the operation, the replacing AudioFile is too short. It causes a "
              "conflict with the overlapping regions on the current AudioCD Layout|Reduce the overlapping regions "
              "with the previous and next Audio Regions.\n\n[ ErrorID= 1282368385 ]");
    EXPECT_EQ(state(), overlapped);
    EXPECT_EQ(steps(), 0u);
  }
}

TEST_P(LayoutReplace, PanelAndSheetHandTheirChoicesOn) {
  // Without dialogs the commands are told so.
  layout->replaceAudioCDRegion(1);
  EXPECT_EQ(layout->replaceAudioCDRegion(1, url("longer").get()), kCXErrIErr);
  EXPECT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(state(), first);

  // Options, answer and chosen are captured by reference, so changing them further down changes
  // what the same two handlers give back.
  XAudioCDReplaceOptions options;
  options.keepLength = false;
  int64_t answer = 0;
  std::string message;
  Ref<CfURL> chosen = url("shorter");
  XAudioCDLayoutDialogs::shared().replaceByFilePanel = [&](const std::string& m,
                                                           XAudioCDLayoutDialogs::ReplaceCompletion done) {
    message = m;
    // The completion is called before the panel returns, so the result can be checked right after
    // the command.
    done(answer, chosen, options);
  };
  XAudioCDLayoutDialogs::shared().replaceByURLSheet =
      [&](const Ref<CfURL>& u, XAudioCDLayoutDialogs::ReplaceCompletion done) { done(answer, u, options); };
  layout->replaceAudioCDRegion(1);  // Cancel
  EXPECT_EQ(message, "Choose the Audio File:");
  answer = 1001;
  // The sheet gives up on 1001 and still returns 0: the return value says that the sheet was
  // shown, not that anything was replaced.
  EXPECT_EQ(layout->replaceAudioCDRegion(1, url("longer").get()), 0);
  EXPECT_EQ(state(), first);
  EXPECT_EQ(steps(), firstSteps);

  // The panel goes ahead on 1, while the sheet further down goes ahead on 1000.
  answer = 1;
  layout->performAction("replaceAudioRegionButton:", {});  // the current region: C, the last appended
  EXPECT_EQ(layout->audioCDRegionAtIndex(2)->fileURL()->path(), files["shorter"]);
  // keepLength is still false here, so C takes the whole half-second file.
  EXPECT_EQ(layout->audioCDRegionAtIndex(2)->length(), kL / 2);
  answer = 1000;
  options.keepLength = true;
  EXPECT_EQ(layout->replaceAudioCDRegion(0, url("longer").get()), 0);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->fileURL()->path(), files["longer"]);
  // With keepLength on, A stays at one second although the file lasts two.
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->length(), kL);
  // Still the two alerts from before the dialogs were installed, so neither a cancelled nor a
  // finished choice shows one.
  EXPECT_EQ(alerts.shown.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EasyAndAdvanced, LayoutReplace, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Advanced" : "Easy"; });

}  // namespace
