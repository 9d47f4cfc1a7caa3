// Edit modes with the reconfiguration of the tracks on the way back to
// Easy, positions relative to the track or region, and the checks before a
// file used by regions is closed or replaced.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::RecordingReceiver;
using layouttest::ScriptedAlerts;

// Three adjacent one-second regions in Advanced mode; the first track at
// the first region, a second one in the middle of the second region.
class LayoutModes : public ::testing::Test {
protected:
  // In frames: a two-second first pause and one second per region, which puts A at 88200, B at
  // 132300, C at 176400 and the end at 220500.
  static constexpr uint64_t kP = 88200, kL = 44100;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    // The default pause is 0 here, yet A still starts at 88200, as the positions expected in the
    // cases show.
    manager->setAudioCDPauseLength(0);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (const char* title : {"A", "B", "C"}) {
      auto sel = makeRef<XAudioSelection>(-1, 0, kL);
      // With false after the title, B and C get no track of their own. Only the first track exists
      // until the split below.
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 0, sel.get(),
                                                   CfString::fromUTF8(title), false, nullptr, nullptr));
    }
    // 88200 + 44100 + 22050 = 154350, the middle of B. A track that starts inside a region is an
    // arrangement Easy mode does not keep, which is what the reconfiguration is about.
    ASSERT_TRUE(layout->splitCDTrack(nullptr, kP + kL + kL / 2, 0, nullptr));
    ASSERT_EQ(layout->editMode(), 1);
    undo = layout->undoManager();
    // Closes the group holding the setup's changes, so that an undo in a case reverts only what
    // the case did.
    undo->endEventGroup();
    receiver = makeRef<RecordingReceiver>();
    // Added last, so no message from the setup reaches the receiver.
    layout->addReceiver(receiver);
  }
  void TearDown() override {
    layout->removeReceiver(receiver.get());
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The track starts in order, each followed by a space, which is why the expected strings end in
  // one.
  std::string starts() {
    std::string s;
    for (const auto& t : layout->cdTracksList()) s += std::to_string(t->cdTrackStart()) + " ";
    return s;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<UndoManager> undo;
  Ref<RecordingReceiver> receiver;
  std::string source;
  ScriptedAlerts alerts;
};

TEST_F(LayoutModes, BackToEasyGivesEveryRegionItsTrackInOneUndoStep) {
  ASSERT_TRUE(layout->switchingAdvancedToEasyEditModeNeedsToReconfigure());
  layout->setCursorMode(2);
  // The second button is Cancel: mode and tracks must both be as before. The first button,
  // scripted further down, accepts the reconfiguration.
  alerts.answers = {kAlertSecondButtonReturn};
  layout->setEditMode(0);
  EXPECT_EQ(layout->editMode(), 1) << "Cancel";
  EXPECT_EQ(starts(), "88200 154350 ");
  receiver->clear();
  alerts.answers = {kAlertFirstButtonReturn};
  layout->setEditMode(0);
  EXPECT_EQ(layout->editMode(), 0);
  EXPECT_EQ(layout->cursorMode(), 0) << "no CD-track cursor in Easy mode";
  // The track in the middle of B is gone, and tracks now start at the three region offsets.
  EXPECT_EQ(starts(), "88200 132300 176400 ");
  const auto& m = receiver->messages;
  // The search for the mode message begins at the rebuild message, so an earlier mode message
  // alone would not satisfy the check. Views must hear of the new tracks before they hear of the
  // new mode.
  const auto rebuild = std::find(m.begin(), m.end(), kXAudioCDLayoutMustRebuildCDTracks);
  ASSERT_NE(rebuild, m.end());
  EXPECT_NE(std::find(rebuild, m.end(), kXAudioCDLayoutEditModeChanged), m.end());
  EXPECT_FALSE(layout->switchingAdvancedToEasyEditModeNeedsToReconfigure());
  // Ends the group so that the undo below takes the whole switch. One step has to bring back both
  // the tracks and the mode.
  undo->endEventGroup();
  EXPECT_EQ(undo->undoActionName(), "Edit Mode Changes");
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(starts(), "88200 154350 ");
  EXPECT_EQ(layout->editMode(), 1);
}

TEST_F(LayoutModes, SwitchesThatNeedNoQuestion) {
  // The same mode only tells the views again.
  layout->setEditMode(1);
  // 5 is not a mode. It is handled like the current one: a message goes out and no question is
  // asked.
  layout->setEditMode(5);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutEditModeChanged), 2u);
  EXPECT_TRUE(alerts.shown.empty());
  // With one track per region the way back to Easy is silent.
  layout->removeCDTrack(1);
  // The splits at 132300 and 176400 are the starts of B and C, so that every region again has a
  // track at its own offset.
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kP + kL, 0, nullptr));
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kP + 2 * kL, 0, nullptr));
  // Forgets any alert shown while the tracks were edited, so the check below sees only the switch.
  alerts.shown.clear();
  EXPECT_FALSE(layout->switchingAdvancedToEasyEditModeNeedsToReconfigure());
  layout->setEditMode(0);
  EXPECT_EQ(layout->editMode(), 0);
  EXPECT_TRUE(alerts.shown.empty());
  // Easy to Advanced asks; the tracks stay.
  alerts.answers = {kAlertFirstButtonReturn};
  layout->setEditMode(1);
  EXPECT_EQ(layout->editMode(), 1);
  ASSERT_EQ(alerts.shown.size(), 1u);
  // rfind with position 0 looks only at the beginning, so this tests for a prefix and leaves the
  // rest of the text free.
  EXPECT_EQ(alerts.shown[0].rfind("Warning: To return back to Easy from Advanced mode", 0), 0u);
}

TEST_F(LayoutModes, PositionsRelativeToTrackAndRegion) {
  // The kind selects the reference: 0 the whole layout, 1 the region, 2 the CD track under the
  // position.
  struct Case {
    uint64_t position;
    int32_t kind;
    int64_t result, start, end;
    const char* name;
  };
  // At 132400 the region answer is 100 into B, but the track answer is 44200, since the first
  // track runs from 88200 to 154350. The third row lies in the second track, at 176400 - 154350 =
  // 22050, and its name is empty. Position 100 is before the first region: the position comes back
  // unchanged, with -1 for both bounds and a dash as name.
  const Case cases[] = {
      {kP + kL + 100, 1, 100, int64_t(kP + kL), int64_t(kP + 2 * kL), "B"},
      {kP + kL + 100, 2, int64_t(kL + 100), int64_t(kP), int64_t(kP + kL + kL / 2), "A"},
      {kP + 2 * kL, 2, int64_t(kL / 2), int64_t(kP + kL + kL / 2), int64_t(kP + 3 * kL), ""},
      {100, 1, 100, -1, -1, "-"},
      {kP + 10, 0, int64_t(kP + 10), 0, int64_t(kP + 3 * kL), "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " kind " + std::to_string(c.kind));
    layout->doGoTo(c.position);
    std::string name;
    // 7 is expected in no row, so an output that the call leaves unwritten is noticed.
    int64_t start = 7, end = 7;
    EXPECT_EQ(layout->playbackPositionRelativeTo(c.kind, &name, &start, &end), c.result);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(LayoutModes, ClosingAndReplacingChecksOverOtherFiles) {
  const std::string unused = dir.file("unused.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + unused + "' synth 0.1 sine 440"));
  auto url = [](const std::string& p) { return CfURL::fromFilePath(p); };
  EXPECT_TRUE(layout->canClose(url(unused).get(), {}));
  EXPECT_TRUE(alerts.shown.empty()) << "no region plays it: not asked";
  // One answer for each of the two calls below: the second button refuses the closing, the first
  // allows it.
  alerts.answers = {kAlertSecondButtonReturn, kAlertFirstButtonReturn};
  EXPECT_FALSE(layout->canClose(url(source).get(), {}));
  EXPECT_TRUE(layout->canClose(url(source).get(), {}));
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[0].rfind("There are 3 AudioCDRegions using that audio file.", 0), 0u);

  struct Case {
    const char* sox;
    OSStatus status;
  };
  // The regions use frames 0 to 44100 of the file. One second fits exactly, even in mono; half a
  // second has 22050 frames and is too short. The 48000 Hz file is long enough and is refused for
  // its rate.
  const Case cases[] = {
      {"-r 44100 -c 2 %s synth 2 sine 440", 0},
      {"-r 44100 -c 1 %s synth 1 sine 440", 0},  // exactly the regions' end
      {"-r 44100 -c 2 %s synth 0.5 sine 440", kXAudioCDLayoutErrLocv},
      {"-r 48000 -c 2 %s synth 2 sine 440", kXAudioCDLayoutErrLocu},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sox);
    const std::string path = dir.file("new" + std::to_string(n++) + ".wav");
    std::string args = c.sox;
    args.replace(args.find("%s"), 2, "'" + path + "'");
    ASSERT_EQ(0, layouttest::sox("-n " + args));
    EXPECT_EQ(layout->checkForReplacingURL(url(source).get(), url(path).get()), c.status);
    // This check looks at length alone, so it also accepts the 48000 Hz file. Only the half-second
    // file fails it.
    EXPECT_EQ(layout->checkAudioCDRegionLengthForReplacingURL(url(source).get(), url(path).get()),
              c.status != kXAudioCDLayoutErrLocv);
  }
  EXPECT_EQ(layout->checkForReplacingURL(nullptr, url(source).get()), kCXErrNilP);
  auto empty = makeRef<XAudioCDLayout>(2, 0);
  // With no region using the file nothing can fail to fit, so even the 0.1 s file is accepted.
  EXPECT_EQ(empty->checkForReplacingURL(url(source).get(), url(unused).get()), 0);
  empty->dispose();
}

}  // namespace

namespace {

// A file shortened in the editor: the regions that play it are re-fitted,
// or removed when nothing of them is left.
TEST(LayoutFileEdits, RegionsFollowAShortenedFile) {
  struct Case {
    uint64_t newLength;
    int64_t regions;
    uint64_t secondLength;
  };
  // The second region covers 88200 to 132300. Cut to 132300, the file still holds all of it; at
  // 110250 there remain 110250 - 88200 = 22050 frames; at 66150 the file ends before the region
  // starts, so the region goes. The 0 in that row is not compared.
  const Case cases[] = {{132300, 2, 44100}, {110250, 2, 22050}, {66150, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newLength);
    brevtest::TempDir dir;
    auto manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    const std::string source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    auto layout = makeRef<XAudioCDLayout>(2, 0);
    for (uint64_t start : {0u, 88200u}) {
      auto sel = makeRef<XAudioSelection>(-1, start, 44100);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 0, sel.get(), {}, true, nullptr,
                                                   nullptr));
    }
    // The file is taken from the region's own player, so the cut below changes the object the
    // layout plays and not a second one opened from the same path.
    auto* file =
        dynamic_cast<XEditableAudioFile*>(layout->audioCDRegionAtIndex(1)->audioCDRegionPlayer()->audioFile().get());
    ASSERT_TRUE(file);
    // Removes everything from the new length to the end: for 110250 that is 132300 - 110250 =
    // 22050 frames.
    auto cut = makeRef<XAudioSelection>(-1, c.newLength, file->numOfFrames() - c.newLength);
    ASSERT_EQ(file->cut(cut.get(), false), 0);
    ASSERT_EQ(file->numOfFrames(), c.newLength);
    Ref<CfDictionary> info = CfDictionary::make(true);
    info->setObject("url", CfURL::fromFilePath(source));
    // Posted by hand once the cut is done, because the regions are fitted to the length the file
    // has when this arrives. The url entry tells which file was edited.
    NotificationCenter::defaultCenter().post(kXAudioFilePlayerEditingDone, info);
    EXPECT_EQ(layout->numOfAudioCDRegions(), c.regions);
    // The first region ends at 44100, below the shortest new length of 66150, so it stays whole in
    // every row.
    EXPECT_EQ(layout->audioCDRegionAtIndex(0)->length(), 44100u);
    // With one region left there is no index 1 to ask for.
    if (c.regions == 2) {
      EXPECT_EQ(layout->audioCDRegionAtIndex(1)->length(), c.secondLength);
    }
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
}

}  // namespace
