// CD tracks laid over a layout's regions: lookups by frame and index,
// starts, pauses, locks and AUTO pregaps kept in order, splits and their
// refusals, CD-Text copies with the next ISRC, the disc's ID3 fields, and
// undo of track edits.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::RecordingReceiver;
using layouttest::ScriptedAlerts;

// Three one-second regions: [88200, 132300), [154350, 198450) and
// [220500, 264600); track 0 starts at 88200 (pause 88200), track 1 at the
// second region with the 22050-frame silence before it as its pause.
class LayoutTracks : public ::testing::Test {
protected:
  static constexpr uint64_t kA = 88200, kF = 132300, kS = 154350, kEnd = 264600;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    manager->setAudioCDPauseLength(2000);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 1 sine 440"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (int32_t pauseMs : {0, 500, 500}) {
      auto sel = makeRef<XAudioSelection>(-1, 0, 44100);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), pauseMs, sel.get(), {}, false,
                                                   nullptr, nullptr));
    }
    ASSERT_EQ(layout->audioCDLength(), kEnd);
    ASSERT_TRUE(layout->setupFirstCDTrack(nullptr, kA));
    ASSERT_TRUE(layout->splitCDTrack(nullptr, kS, kS - kF, nullptr));
    undo = layout->undoManager();
    undo->endEventGroup();
    receiver = makeRef<RecordingReceiver>();
    layout->addReceiver(receiver);
  }
  void TearDown() override {
    layout->removeReceiver(receiver.get());
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XAudioCDTrack> track(int64_t i) { return layout->cdTrackAtIndex(i); }
  size_t undoSteps() {
    undo->endEventGroup();
    return undo->undoCount();
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<UndoManager> undo;
  Ref<RecordingReceiver> receiver;
  std::string source;
  ScriptedAlerts alerts;
};

TEST_F(LayoutTracks, FramesBelongToTracksAndPauses) {
  struct Case {
    uint64_t frame;
    int64_t track;
    int64_t onPauseOf;  // -1: on no pause
  };
  const Case cases[] = {
      {0, 0, 0}, {kA - 1, 0, 0}, {kA, 0, -1}, {kF - 1, 0, -1}, {kF, 1, 1}, {kS - 1, 1, 1}, {kS, 1, -1}, {kEnd, 1, -1},
  };
  for (const Case& c : cases) {
    int64_t index = -1;
    EXPECT_EQ(layout->cdTrackAtFrame(c.frame, &index), track(c.track)) << c.frame;
    EXPECT_EQ(index, c.track) << c.frame;
    EXPECT_EQ(layout->cdTrackIndexAtFrame(c.frame), c.track) << c.frame;
    EXPECT_EQ(layout->isAFrameOnPreGap(c.frame), c.onPauseOf < 0 ? Ref<XAudioCDTrack>() : track(c.onPauseOf))
        << c.frame;
  }
  EXPECT_EQ(layout->cdTrackLength(0), kF - kA);
  EXPECT_EQ(layout->cdTrackLength(1), kEnd - kS);
  EXPECT_EQ(layout->cdTrackLength(2), 0u);
  EXPECT_EQ(layout->cdTrackStart(2), kEnd) << "no track: the disc's end";

  layout->setCurrentCDTrackIndex(99);
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutSetCurrentCDTrackIndex), 1u);
  layout->setCurrentCDTrackIndex(-1);
  layout->setCurrentCDTrackIndex(1);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutSetCurrentCDTrackIndex), 1u);
}

TEST_F(LayoutTracks, AdvancedStartsAndPausesKeepTheTracksInOrder) {
  struct Case {
    const char* what;
    bool locked;
    int op;  // 0 start, 1 pause, 2 pause at
    uint64_t value;
    uint64_t start, pause;
  };
  const Case cases[] = {
      {"a start into the previous track shortens the pause", false, 0, 100000, 100000, 100000 - kA - 1},
      {"a locked pause moves the start instead", true, 0, 100000, kA + (kS - kF) + 1, kS - kF},
      {"a start at or before the previous one is raised", false, 0, 50000, kA + 1, 0},
      {"a start past the end stops before it", false, 0, kEnd + 5000, kEnd - 1, kS - kF},
      {"a pause into the previous track ends at its start", false, 1, 100000, kS, kS - kA},
      {"a locked pause stays", true, 1, 1000, kS, kS - kF},
      {"a pause begun after the start is none", false, 2, kS + 10, kS, 0},
      {"a locked pause begun earlier moves the track", true, 2, kF - 100, kS - 100, kS - kF},
  };
  for (const Case& c : cases) {
    track(1)->setCdTrackStart(kS, kS - kF);
    track(1)->setCdTrackPauseLocked(c.locked);
    if (c.op == 0) layout->setCdTrackStart(1, c.value);
    if (c.op == 1) layout->setCdTrackPause(1, c.value);
    if (c.op == 2) layout->setCdTrackPauseAt(1, c.value);
    EXPECT_EQ(track(1)->cdTrackStart(), c.start) << c.what;
    EXPECT_EQ(track(1)->cdTrackPause(), c.pause) << c.what;
    EXPECT_EQ(track(1)->cdTrackPauseMarker()->position(), c.start - c.pause) << c.what;
  }
  EXPECT_EQ(layout->setCdTrackStart(0, 1000), kA) << "the first track does not move";
  EXPECT_FALSE(layout->willSetCdTrackStart(0));
  EXPECT_NE(alerts.shown.back().find("[ ErrorID= "), std::string::npos);
  EXPECT_TRUE(layout->willSetCdTrackStart(1));
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track Start");
}

TEST_F(LayoutTracks, AutoPregapsFollowTheSilenceBeforeTheRegion) {
  Ref<XAudioCDAudioRegion> second = layout->audioCDRegionAtIndex(1);
  layout->shiftAudioCDRegion(second->uniqueID(), 7950);
  EXPECT_EQ(track(1)->cdTrackStart(), kS + 7950) << "the track moves with its region";
  track(1)->setCdTrackPauseLocked(true);
  alerts.answers = {kAlertFirstButtonReturn};  // unlock it
  layout->setCdTrackPreGapMode(1, XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeAuto);
  EXPECT_FALSE(track(1)->cdTrackPauseLocked());
  EXPECT_EQ(track(1)->cdTrackPause(), 30000u);
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track PreGap Mode");

  // Touching the previous region leaves no pause.
  layout->shiftAudioCDRegion(second->uniqueID(), -30000);
  EXPECT_EQ(second->offset(), kF);
  EXPECT_EQ(track(1)->cdTrackStart(), kF);
  EXPECT_EQ(track(1)->cdTrackPause(), 0u);

  // Locking an AUTO pause asks first; Cancel changes nothing but is told.
  receiver->clear();
  alerts.answers = {kAlertSecondButtonReturn};
  const size_t steps = undoSteps();
  layout->setCdTrackPauseLocked(1, true);
  EXPECT_FALSE(track(1)->cdTrackPauseLocked());
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackLockChanged), 1u);
  EXPECT_EQ(undoSteps(), steps) << "a refusal opens no step";
  alerts.answers = {kAlertFirstButtonReturn};
  layout->setCdTrackPauseLocked(1, true);
  EXPECT_TRUE(track(1)->cdTrackPauseLocked());
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeManual);
  EXPECT_EQ(undoSteps(), steps + 1);

  // The first track takes no mode.
  layout->setCdTrackPreGapMode(0, XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(track(0)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeManual);
}

TEST_F(LayoutTracks, SplitsAndTheirRefusals) {
  Ref<XError> error;
  EXPECT_FALSE(layout->splitCDTrack(nullptr, kS, 0, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocBar);
  EXPECT_EQ(error->localizedDescription(), "ERROR: you cannot split the CDTrack on its pregap.");
  error = {};
  EXPECT_FALSE(layout->splitCDTrack(nullptr, 200000, 100000, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "ERROR: preGap value too high.");
  error = {};
  EXPECT_FALSE(layout->splitCDTrack(nullptr, kEnd, 0, &error)) << "past the end";
  ASSERT_TRUE(error);
  EXPECT_EQ(layout->numOfCDTracks(), 2);

  // On a pause, and too near a start for the default pause: 0 s if asked.
  alerts.shown.clear();
  layout->splitCDTrackAt(kF + 10);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].rfind("Sorry, it is not possible to split a CDTrack on a PreGap.", 0), 0u);
  alerts.answers = {kAlertFirstButtonReturn};
  layout->splitCDTrackAt(kS + 1000);
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  EXPECT_EQ(track(2)->cdTrackStart(), kS + 1000);
  EXPECT_EQ(track(2)->cdTrackPause(), 0u);
  EXPECT_EQ(undo->undoActionName(), "New CD-Track");
  layout->splitCDTrackAt(kS + 88200 + 5000);
  ASSERT_EQ(layout->numOfCDTracks(), 4);
  EXPECT_EQ(track(3)->cdTrackPause(), 88200u) << "the default pause";
  EXPECT_TRUE(track(3)->cdTrackPauseLocked() == XAudioCDLayout::defaultCdTrackPreGapIsLocked());

  // Easy mode splits no track by hand.
  manager->setAudioCDEasyMode(true);
  auto easy = makeRef<XAudioCDLayout>(2, 0);
  alerts.shown.clear();
  easy->splitCDTrackAt(1000);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].rfind("Sorry, CDTracks cannot be split manually on EasyMode.", 0), 0u);
}

TEST_F(LayoutTracks, TitlesAndTheNextIsrc) {
  layout->setCdTrackTitle(0, "Song");
  layout->setCdTrackTitle(1, "song - 1");
  EXPECT_EQ(layout->newCDTrackTitle("Song"), "Song - 2");
  EXPECT_EQ(layout->newCDTrackTitle("Other"), "Other");

  struct Case {
    const char* isrc;
    const char* next;
  };
  const Case cases[] = {
      {"USABC2400007", "USABC2400008"},
      {"USABC0500001", "USABC0500002"},
      {"USABC2409999", "USABC2410000"},
      {"USABC2499999", "USABC2499999"},  // the year stays: no next code
      {"", ""},
      {"bad", "bad"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XAudioCDLayout::nextIsrcCode(c.isrc), c.next) << c.isrc;
    layout->setCdTrackIsrcCode(0, c.isrc);
    layout->copyCDTextToNext(0);
    EXPECT_EQ(track(1)->audioCDTextRecord()->cdTextISRCCode()->toUTF8(), c.next) << c.isrc;
    EXPECT_EQ(track(1)->cdTrackTitle(), "song - 1") << "the next track keeps its title";
  }
  EXPECT_NE(track(1)->audioCDTextRecord().get(), track(0)->audioCDTextRecord().get());
  receiver->clear();
  track(1)->setCdTrackTitle("Heard");
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), 1u) << "the copied record is observed";
}

TEST_F(LayoutTracks, TheDiscsId3FieldsReachEveryTrackInTheDiscEditsStep) {
  const size_t steps = undoSteps();
  receiver->clear();
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Disc"));
  EXPECT_EQ(undoSteps(), steps) << "equal fields are not set again";
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), 0u);
  layout->audioCDTextRecord()->setId3Album(CfString::fromUTF8("Album"));
  EXPECT_EQ(undoSteps(), steps) << "the sync opens no step of its own";
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), 2u);
  for (int64_t i = 0; i < 2; ++i) EXPECT_EQ(track(i)->audioCDTextRecord()->id3Album()->toUTF8(), "Album");
}

TEST_F(LayoutTracks, UndoBringsTrackEditsBack) {
  layout->setCdTrackComment(1, "first");
  undo->endEventGroup();
  const Ref<XAudioCDTrack> second = track(1);
  ASSERT_TRUE(layout->willSetCdTrackPause(1));
  layout->setCdTrackPause(1, 1000);
  layout->setCdTrackPause(1, 2000);
  undo->endEventGroup();
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track Pause");
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(track(1), second) << "the same track object";
  EXPECT_EQ(track(1)->cdTrackPause(), kS - kF);
  EXPECT_EQ(track(1)->comment(), "first");

  alerts.answers = {kAlertFirstButtonReturn};
  layout->splitCDTrackAt(kS + 88200 + 5000);
  undo->endEventGroup();
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(layout->numOfCDTracks(), 2);
  ASSERT_TRUE(undo->redo());
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  EXPECT_EQ(track(2)->cdTrackStart(), kS + 88200 + 5000);
}

}  // namespace
