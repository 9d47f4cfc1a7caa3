// CD tracks laid over a layout's regions: lookups by frame and index,
// starts, pauses, locks and AUTO pregaps kept in order, splits and their
// refusals, CD-Text copies with the next ISRC, the disc's ID3 fields, and
// undo of track edits.
#include <gtest/gtest.h>

#include <functional>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioRegion.h"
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
  // At 44,100 frames a second, kA is two seconds in, where the first region starts; kF is the
  // frame just past its end; kS is the second region's start and kEnd the frame just past the
  // third region. kS - kF is thus the 22,050-frame silence that many expectations use as the pause
  // of track 1.
  static constexpr uint64_t kA = 88200, kF = 132300, kS = 154350, kEnd = 264600;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    manager->setAudioCDPauseLength(2000);
    // The test's own manager becomes the default before any layout is made, so the pause length of
    // 2000 ms and the Easy mode set here hold for the layouts built below. TearDown has to clear
    // it again, or later tests would inherit it.
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 1 sine 440"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    // The pauses are in milliseconds: 500 ms is 22050 frames. The first region gets 0 here and
    // still begins at 88200, which the length check confirms: 88200 + 3 x 44100 + 2 x 22050 =
    // 264600.
    for (int32_t pauseMs : {0, 500, 500}) {
      auto sel = makeRef<XAudioSelection>(-1, 0, 44100);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), pauseMs, sel.get(), {}, false,
                                                   nullptr, nullptr));
    }
    ASSERT_EQ(layout->audioCDLength(), kEnd);
    // The first track has to exist before the split, since a split divides a track that is already
    // there.
    ASSERT_TRUE(layout->setupFirstCDTrack(nullptr, kA));
    ASSERT_TRUE(layout->splitCDTrack(nullptr, kS, kS - kF, nullptr));
    undo = layout->undoManager();
    // Closes the undo group that the setup edits may have left open, so that a test's first edit
    // does not merge into it.
    undo->endEventGroup();
    receiver = makeRef<RecordingReceiver>();
    // The receiver joins last, so messages sent while the layout was being built do not enter the
    // counts.
    layout->addReceiver(receiver);
  }
  void TearDown() override {
    layout->removeReceiver(receiver.get());
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XAudioCDTrack> track(int64_t i) { return layout->cdTrackAtIndex(i); }
  // Counts the undo steps after closing the open group, so calling it has an effect of its own:
  // edits before the call and edits after it never share a step. Tests take a baseline with it,
  // act, and call it again.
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
  // Its constructor installs it as the alert presenter and its destructor puts the former one
  // back. Being the last member, it is the first to be destroyed.
  ScriptedAlerts alerts;
};

// The boundary frames on both sides of each edge: a pause belongs to the track that follows it, so
// kF is already track 1, and the disc's end frame still answers the last track.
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
  // A track's length stops where the next track's pause begins, so track 0 gives 132300 - 88200 =
  // 44100. The last track runs to the disc's end and includes the silence between the second and
  // third regions: 264600 - 154350 = 110250.
  EXPECT_EQ(layout->cdTrackLength(0), kF - kA);
  EXPECT_EQ(layout->cdTrackLength(1), kEnd - kS);
  EXPECT_EQ(layout->cdTrackLength(2), 0u);
  EXPECT_EQ(layout->cdTrackStart(2), kEnd) << "no track: the disc's end";

  // An index past the last track is brought down to the last one. The single message counted here
  // is still the only one after the calls with -1 and with the index already current, so neither
  // of those notifies receivers.
  layout->setCurrentCDTrackIndex(99);
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutSetCurrentCDTrackIndex), 1u);
  layout->setCurrentCDTrackIndex(-1);
  layout->setCurrentCDTrackIndex(1);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutSetCurrentCDTrackIndex), 1u);
}

// Each row edits track 1 from the same position and checks how start, pause and lock give way to
// each other. An unlocked pause shrinks to make room, while a locked one keeps its length and
// pushes the start. For a start of 100000 the unlocked pause becomes 100000 - 88200 - 1 = 11799;
// with the lock the start becomes 88200 + 22050 + 1 = 110251. Either way the pause begins at
// 88201, one frame after track 0 starts.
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
    // Goes to the track itself and not through the layout, so the reset is not subject to the
    // ordering rules under test and each row starts from the same place.
    track(1)->setCdTrackStart(kS, kS - kF);
    track(1)->setCdTrackPauseLocked(c.locked);
    // The limits differ by operation. Moving the start leaves at least one frame to the previous
    // track, but setting the pause may reach back to that track's very start: 100000 is cut to
    // 154350 - 88200 = 66150.
    if (c.op == 0) layout->setCdTrackStart(1, c.value);
    if (c.op == 1) layout->setCdTrackPause(1, c.value);
    // Here the value is the frame where the pause begins, not a length. With the lock on, 132200
    // plus the kept 22050 frames gives a start of 154250, which is kS - 100.
    if (c.op == 2) layout->setCdTrackPauseAt(1, c.value);
    EXPECT_EQ(track(1)->cdTrackStart(), c.start) << c.what;
    EXPECT_EQ(track(1)->cdTrackPause(), c.pause) << c.what;
    // The pause marker is a position of its own and has to stay in step with start and length,
    // whichever of them changed.
    EXPECT_EQ(track(1)->cdTrackPauseMarker()->position(), c.start - c.pause) << c.what;
  }
  // The setter returns the start now in force, so a refused move shows as the old value.
  EXPECT_EQ(layout->setCdTrackStart(0, 1000), kA) << "the first track does not move";
  EXPECT_FALSE(layout->willSetCdTrackStart(0));
  EXPECT_NE(alerts.shown.back().find("[ ErrorID= "), std::string::npos);
  // The willSet call is both the permission check and what names the undo step, so callers make it
  // before the edit.
  EXPECT_TRUE(layout->willSetCdTrackStart(1));
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track Start");
}

TEST_F(LayoutTracks, AutoPregapsFollowTheSilenceBeforeTheRegion) {
  Ref<XAudioCDAudioRegion> second = layout->audioCDRegionAtIndex(1);
  layout->shiftAudioCDRegion(second->uniqueID(), 7950);
  // The second region now starts at 162300. The silence before it has grown to 162300 - 132300 =
  // 30000 frames, the pause that AUTO mode takes over below.
  EXPECT_EQ(track(1)->cdTrackStart(), kS + 7950) << "the track moves with its region";
  // The lock is what makes the change to AUTO ask a question. AUTO has to be free to change the
  // pause, so the two states exclude each other, and accepting clears the lock.
  track(1)->setCdTrackPauseLocked(true);
  alerts.answers = {kAlertFirstButtonReturn};  // unlock it
  layout->setCdTrackPreGapMode(1, XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeAuto);
  EXPECT_FALSE(track(1)->cdTrackPauseLocked());
  EXPECT_EQ(track(1)->cdTrackPause(), 30000u);
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track PreGap Mode");

  // Touching the previous region leaves no pause.
  layout->shiftAudioCDRegion(second->uniqueID(), -30000);
  // 162300 - 30000 brings the region back against the end of the first one at 132300. With no
  // silence left, the AUTO pause falls to 0 without a further call.
  EXPECT_EQ(second->offset(), kF);
  EXPECT_EQ(track(1)->cdTrackStart(), kF);
  EXPECT_EQ(track(1)->cdTrackPause(), 0u);

  // Locking an AUTO pause asks first; Cancel changes nothing but is told.
  receiver->clear();
  alerts.answers = {kAlertSecondButtonReturn};
  // The baseline also closes the group left by the moves above; otherwise a step opened by the
  // refused call could hide in it.
  const size_t steps = undoSteps();
  layout->setCdTrackPauseLocked(1, true);
  EXPECT_FALSE(track(1)->cdTrackPauseLocked());
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackLockChanged), 1u);
  EXPECT_EQ(undoSteps(), steps) << "a refusal opens no step";
  alerts.answers = {kAlertFirstButtonReturn};
  layout->setCdTrackPauseLocked(1, true);
  EXPECT_TRUE(track(1)->cdTrackPauseLocked());
  // Accepting the lock also turns the mode back to manual, and both changes land in one undo step.
  EXPECT_EQ(track(1)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeManual);
  EXPECT_EQ(undoSteps(), steps + 1);

  // The first track takes no mode.
  layout->setCdTrackPreGapMode(0, XAudioCDTrack::kPreGapModeAuto);
  EXPECT_EQ(track(0)->cdTrackPreGapMode(), XAudioCDTrack::kPreGapModeManual);
}

// Refusals come back in two ways: splitCDTrack fills the error object it is handed, while
// splitCDTrackAt, the call for a split by hand, shows an alert.
TEST_F(LayoutTracks, SplitsAndTheirRefusals) {
  Ref<XError> error;
  // A track's own start frame cannot be split again and gets the same message as a frame within
  // the pregap.
  EXPECT_FALSE(layout->splitCDTrack(nullptr, kS, 0, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocBar);
  EXPECT_EQ(error->localizedDescription(), "ERROR: you cannot split the CDTrack on its pregap.");
  error = {};
  // The new pause would begin at 200000 - 100000 = 100000, before track 1's start at 154350, so it
  // does not fit inside the track being split.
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
  // Calling rfind with position 0 tests whether the text starts with the given words; what follows
  // them in the alert is left open.
  EXPECT_EQ(alerts.shown[0].rfind("Sorry, it is not possible to split a CDTrack on a PreGap.", 0), 0u);
  // The default pause of 88200 frames cannot fit into the 1000 frames since track 1's start, so
  // the layout asks, and the first button accepts a split without a pause.
  alerts.answers = {kAlertFirstButtonReturn};
  layout->splitCDTrackAt(kS + 1000);
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  EXPECT_EQ(track(2)->cdTrackStart(), kS + 1000);
  EXPECT_EQ(track(2)->cdTrackPause(), 0u);
  EXPECT_EQ(undo->undoActionName(), "New CD-Track");
  layout->splitCDTrackAt(kS + 88200 + 5000);
  ASSERT_EQ(layout->numOfCDTracks(), 4);
  // The split at 247550 puts the pause's beginning at 159350, which is 4000 frames after track 2
  // starts at 155350, so the full default fits.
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
  // Taken titles are compared without regard to case: "song - 1" blocks "Song - 1", so the next
  // free number is 2. A title not in use comes back unchanged.
  EXPECT_EQ(layout->newCDTrackTitle("Song"), "Song - 2");
  EXPECT_EQ(layout->newCDTrackTitle("Other"), "Other");

  struct Case {
    const char* isrc;
    const char* next;
  };
  // Only the last five digits, the designation code, count up, and leading zeros stay. 09999
  // becomes 10000, but 99999 would carry into the two year digits, so that code is returned as it
  // is, like an empty or malformed one.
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
  // The copy has to be a separate record; if both tracks held one object, an edit to either would
  // change the other.
  EXPECT_NE(track(1)->audioCDTextRecord().get(), track(0)->audioCDTextRecord().get());
  receiver->clear();
  track(1)->setCdTrackTitle("Heard");
  EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), 1u) << "the copied record is observed";
}

// Tracks carry the disc's ID3 fields, so an edit to the disc's record is passed on to them. Only a
// real difference is written: the title edit sends no track message, the album edit sends one for
// each of the two tracks.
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
  // Ends the comment's step here, so that the undo below takes back the pause alone and leaves the
  // comment.
  undo->endEventGroup();
  const Ref<XAudioCDTrack> second = track(1);
  // Opens the one step that both pause edits fall into. A single undo therefore skips 1000 and
  // goes straight back to 22050.
  ASSERT_TRUE(layout->willSetCdTrackPause(1));
  layout->setCdTrackPause(1, 1000);
  layout->setCdTrackPause(1, 2000);
  undo->endEventGroup();
  EXPECT_EQ(undo->undoActionName(), "Set CD-Track Pause");
  ASSERT_TRUE(undo->undo());
  // Undo restores the state into the existing track object, so references held elsewhere still
  // point to the live track.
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

namespace {

TEST_F(LayoutTracks, LookupsByMarkerAndIndexAndTheCurrentTracksRegion) {
  const Ref<XAudioCDTrack> t1 = track(1);
  EXPECT_EQ(layout->cdTrackByCdMarkerID(t1->cdTrackStartMarker()->markerID()), t1);
  EXPECT_EQ(layout->cdTrackByCdMarkerID(t1->cdTrackPauseMarker()->markerID()), t1);
  // The general lookup accepts the ID of either marker of a track, while the pause lookup does not
  // answer to a start marker's ID.
  EXPECT_EQ(layout->cdTrackByCdPauseMarkerID(t1->cdTrackStartMarker()->markerID()), Ref<XAudioCDTrack>());
  EXPECT_EQ(layout->cdTrackPauseMarkerByMarkerID(t1->cdTrackPauseMarker()->markerID()), t1->cdTrackPauseMarker());
  EXPECT_FALSE(layout->cdTrackByCdMarkerID(999999999));
  const auto markers = layout->cdTrackMarkersList();
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[2], t1->cdTrackPauseMarker()) << "each pause, then its start";
  EXPECT_EQ(markers[3], t1->cdTrackStartMarker());
  int64_t index = -1;
  EXPECT_EQ(layout->cdTrackByUniqueID(t1->cdTrackUniqueID(), &index), t1);
  EXPECT_EQ(index, 1);
  // Tracks are chosen by their start: beginning one frame after kA leaves out track 0, although
  // its audio runs on into the range.
  EXPECT_EQ(layout->cdTrackListFrom(kA + 1, kEnd), std::vector<Ref<XAudioCDTrack>>{t1});
  Ref<XAudioCDTrack> copy = layout->copyCdTrackAtIndex(1);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, t1);
  EXPECT_EQ(copy->cdTrackStart(), kS);
  // A missing track answers the neutral values.
  EXPECT_EQ(layout->cdTrackTitle(5), "");
  EXPECT_EQ(layout->cdTrackIsrcCode(5), "");
  EXPECT_EQ(layout->cdTrackPreGapModeText(5), "-");
  EXPECT_FALSE(layout->cdTrackPauseLocked(5));
  EXPECT_EQ(layout->cdTrackUniqueID(5), XAudioCDLayout::kNone);
  EXPECT_FALSE(layout->cdTrackCDTextRecord(5));
  EXPECT_TRUE(layout->cdTrackPauseLocked(0));
  EXPECT_EQ(layout->cdTrackPreGapModeText(0), "MAN");

  layout->setCurrentCDTrackIndex(1, true, true);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1) << "the region under the track's start";
  EXPECT_FALSE(layout->willSetCDTextRecordData(2));
  const size_t steps = undoSteps();
  // The check alone opens the named step, even though no edit follows; the refused index before
  // it, one past the last track, opens none.
  EXPECT_TRUE(layout->willSetCDTextRecordData(1));
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(undo->undoActionName(), "Set CD-Text Data");
}

TEST_F(LayoutTracks, RemovalsAreRefusedToldOrAskedFirst) {
  struct Case {
    const char* what;
    bool easy;
    int64_t index;
    int answer;
    int64_t tracksAfter;
    const char* told;  // the start of the alert shown
  };
  const Case cases[] = {
      {"Easy mode", true, 1, kAlertFirstButtonReturn, 2,
       "Sorry, CDTracks cannot be removed or added manually on EasyMode."},
      {"the first track", false, 0, kAlertFirstButtonReturn, 2, "Sorry, the first CDTrack cannot be removed manually"},
      {"cancelled", false, 1, kAlertSecondButtonReturn, 2, "Do you really wish to remove the selected CDTrack?"},
      {"removed", false, 1, kAlertFirstButtonReturn, 1, "Do you really wish to remove the selected CDTrack?"},
  };
  // Every row builds its own layout, because Easy mode and the number of tracks differ from row to
  // row.
  for (const Case& c : cases) {
    manager->setAudioCDEasyMode(c.easy);
    auto l = makeRef<XAudioCDLayout>(2, 0);
    auto sel = makeRef<XAudioSelection>(-1, 0, 44100);
    for (int k = 0; k < 2; ++k)
      ASSERT_TRUE(
          l->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), 500, sel.get(), {}, false, nullptr, nullptr));
    ASSERT_TRUE(l->setupFirstCDTrack(nullptr, kA));
    ASSERT_TRUE(l->splitCDTrack(nullptr, kS, kS - kF, nullptr));
    l->undoManager()->endEventGroup();
    const size_t steps = l->undoManager()->undoCount();
    alerts.shown.clear();
    // Assigning the list replaces it, which also drops an answer that an earlier row did not use
    // up.
    alerts.answers = {c.answer};
    l->removeCDTrack(c.index);
    l->undoManager()->endEventGroup();
    EXPECT_EQ(l->numOfCDTracks(), c.tracksAfter) << c.what;
    ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
    EXPECT_EQ(alerts.shown[0].rfind(c.told, 0), 0u) << c.what << ": " << alerts.shown[0];
    // Only a removal that took place adds an undo step; a refusal or a cancelled question leaves
    // the count alone.
    EXPECT_EQ(l->undoManager()->undoCount(), steps + (c.tracksAfter == 1 ? 1 : 0)) << c.what;
    if (c.tracksAfter == 1) {
      EXPECT_EQ(l->undoManager()->undoActionName(), "Remove CD-Track");
    }
    l->dispose();
  }
  manager->setAudioCDEasyMode(false);

  // All tracks but the first; a ticked box asks no more for the run.
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kEnd - 10000, 0, nullptr));
  alerts.shown.clear();
  alerts.tickSuppression = true;
  alerts.answers = {kAlertFirstButtonReturn};
  layout->removeAllCDTracks();
  // One question covered both removed tracks, and the first track stays, because a layout's first
  // track is never removed this way.
  EXPECT_EQ(layout->numOfCDTracks(), 1);
  EXPECT_EQ(alerts.shown.size(), 1u);
  layout->removeAllCDTracks();
  ASSERT_EQ(alerts.shown.size(), 2u);
  // The ticked box silences the question only. The refusal for the first track is still shown.
  EXPECT_EQ(alerts.shown[1].rfind("Sorry, the first CDTrack cannot be removed manually", 0), 0u);
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kS, kS - kF, nullptr));
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kEnd - 10000, 0, nullptr));
  layout->removeAllCDTracks();
  EXPECT_EQ(layout->numOfCDTracks(), 1) << "suppressed: removed without asking";
  EXPECT_EQ(alerts.shown.size(), 2u);
  alerts.tickSuppression = false;
  layout->setUseCDTracks(false);
  layout->removeCDTrack(0);
  EXPECT_EQ(alerts.shown.size(), 2u) << "without CD tracks nothing is told";
}

TEST_F(LayoutTracks, ATrackPastTheDiscsEndIsBroughtBack) {
  EXPECT_TRUE(layout->checkIfCDTrackIntoAudioCD(track(1).get()));
  EXPECT_EQ(track(1)->cdTrackStart(), kS);
  // A restored track beyond the disc.
  track(1)->setCdTrackStart(kEnd + 5000, 100);
  EXPECT_FALSE(layout->checkIfCDTrackIntoAudioCD(track(1).get()));
  // The start goes to the last frame of the disc, 264599, and the pause is dropped. That leaves a
  // track of one frame, which the check below already reports as having zero length.
  EXPECT_EQ(track(1)->cdTrackStart(), kEnd - 1);
  EXPECT_EQ(track(1)->cdTrackPause(), 0u);
  alerts.shown.clear();
  EXPECT_TRUE(layout->checkCDTracksAndShowWarnings()) << "a track of one frame";
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].rfind("Warning: one or more CD-Tracks have zero length.", 0), 0u);
}

// One call sets the pause of every track after the first. Each pause can reach back no further
// than the previous track's start: with 70000 asked for, track 1 gets 154350 - 88200 = 66150 and
// track 2 gets 220500 - 154350, also 66150.
TEST_F(LayoutTracks, OnePauseForAllTracks) {
  // A third track at the third region, after 22050 frames of silence.
  constexpr uint64_t kT = 220500;
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kT, 22050, nullptr));
  undo->endEventGroup();
  struct Case {
    const char* what;
    uint64_t pause;
    bool shift, override, lockSecond;
    uint64_t pause1, pause2;
    const char* warned;  // null: no warning
  };
  const Case cases[] = {
      {"a locked pause is left", 30000, false, false, true, kS - kF, 30000,
       "Warning: one or more CD-Track pauses were locked."},
      {"the lock overridden", 30000, false, true, true, 30000, 30000, nullptr},
      {"too short for the pause", 70000, false, false, false, 66150, 66150,
       "Warning: one or more CD-Tracks were too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int64_t i = 1; i <= 2; ++i) {
      // Unlocks before resetting the pause, since the row before may have left the track locked;
      // the row's own lock is set afterwards.
      track(i)->setCdTrackPauseLocked(false);
      track(i)->setCdTrackPause(22050);
    }
    track(1)->setCdTrackPauseLocked(c.lockSecond);
    const size_t steps = undoSteps();
    alerts.shown.clear();
    receiver->clear();
    layout->setAllCdTracksPause(c.pause, c.shift, c.override);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), "Set All CD-Track Pauses To");
    EXPECT_EQ(track(1)->cdTrackPause(), c.pause1);
    EXPECT_EQ(track(2)->cdTrackPause(), c.pause2);
    // The override lifts the lock only for the duration of the change.
    EXPECT_EQ(track(1)->cdTrackPauseLocked(), c.lockSecond) << "locked again after the override";
    EXPECT_EQ(track(0)->cdTrackPause(), kA) << "never the first";
    ASSERT_EQ(alerts.shown.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(alerts.shown[0].rfind(c.warned, 0), 0u) << alerts.shown[0];
    }
  }
  // Moving the regions instead: with pauses equal to the silences before
  // the regions, the silences become the new pause.
  for (int64_t i = 1; i <= 2; ++i) {
    track(i)->setCdTrackPauseLocked(false);
    track(i)->setCdTrackPause(22050);
  }
  // With shift on, the audio moves and the pauses are not cut into the previous tracks. The second
  // region goes to 132300 + 44100 = 176400 and ends at 220500, so the third goes to 264600, and
  // the track starts follow.
  layout->setAllCdTracksPause(44100, true, false);
  const auto regions = layout->audioCDRegionsList();
  for (int64_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(track(i)->cdTrackStart(), regions[size_t(i)]->offset()) << i;
    EXPECT_EQ(track(i)->cdTrackPause(), 44100u) << i;
    EXPECT_EQ(regions[size_t(i)]->offset() - regions[size_t(i - 1)]->endFrameValue(), 44100u) << i;
  }

  // With the warning's box ticked it is not shown again this run.
  alerts.tickSuppression = true;
  // A locked pause guarantees that the next call has something to warn about; that call shows the
  // warning and takes the tick, and the one after it must stay silent.
  track(1)->setCdTrackPauseLocked(true);
  layout->setAllCdTracksPause(1000, false, false);
  alerts.shown.clear();
  layout->setAllCdTracksPause(2000, false, false);
  EXPECT_TRUE(alerts.shown.empty());
  alerts.tickSuppression = false;
}

// What lies at or after the moved region's old start shifts by the same amount, and the two ends
// of a transport region are judged separately. The span from 140000 to 200000 therefore keeps its
// start and is stretched to 210000.
TEST_F(LayoutTracks, GenericMarkersAndTransportRegionsMoveWithTheRegions) {
  auto before = makeRef<XAudioMarker>(100000, CfString::fromUTF8("before"), -1, 0);
  auto after = makeRef<XAudioMarker>(200000, CfString::fromUTF8("after"), -1, 0);
  ASSERT_TRUE(layout->addGenericMarker(before, false));
  ASSERT_TRUE(layout->addGenericMarker(after, false));
  ASSERT_TRUE(layout->addAudioFileRegion(140000, 60000, CfString::fromUTF8("span"), true));
  // The list hands out a plain pointer, so it is retained here to keep the region alive while the
  // layout changes.
  Ref<XAudioRegion> span = refCast<XAudioRegion>(Ref<CfObject>::retain(layout->audioFileRegionsList()->objectAt(0)));
  ASSERT_TRUE(span);
  receiver->clear();
  const uint64_t second = layout->audioCDRegionAtIndex(1)->uniqueID();
  layout->shiftAudioCDRegion(second, 10000);
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->offset(), kS + 10000);
  EXPECT_EQ(before->position(), 100000u);
  EXPECT_EQ(after->position(), 210000u);
  EXPECT_EQ(span->start(), 140000u) << "the start lies before the moved region";
  EXPECT_EQ(span->end(), 210000u);
  EXPECT_EQ(receiver->count(kXAudioTransportUserGenericMarkersMoved), 1u);
  // Never below frame 0; nothing at all for a delta of 0.
  layout->updateMarkersOffsetsFrom(0, -300000, false);
  // 100000 - 300000 would wrap around in an unsigned position, so it stops at 0. Both ends of the
  // span stop there too, which leaves its length at 0.
  EXPECT_EQ(before->position(), 0u);
  EXPECT_EQ(span->length(), 0u);
  receiver->clear();
  layout->updateMarkersOffsetsFrom(0, 0, false);
  EXPECT_EQ(receiver->count(kXAudioTransportUserGenericMarkersMoved), 0u);
}

}  // namespace

namespace {

// The rows run in order on one layout, and what one sets is still there for the next. The willSet
// checks open a step but send no message, as they change nothing yet; the setters do both
// themselves.
TEST_F(LayoutTracks, ChecksAndSettersOpenOneNamedStepOrRefuseTelling) {
  struct Case {
    const char* what;
    std::function<bool(XAudioCDLayout&)> run;
    bool ok;
    const char* step;   // null: no undo step
    size_t broadcasts;  // kXAudioCDLayoutCDTrackCDTextRecordChanged
    const char* told;   // the start of the alert; null: none
  };
  const char* kFirst = "Sorry, it is not possible to set the PreGap of the first CDTrack.";
  const Case cases[] = {
      {"start of the first", [](auto& l) { return l.willSetCdTrackStart(0); }, false, nullptr, 0, kFirst},
      {"pause of the first", [](auto& l) { return l.willSetCdTrackPause(0); }, false, nullptr, 0, kFirst},
      {"length of the last", [](auto& l) { return l.willSetCdTrackLength(1); }, false, nullptr, 0,
       "Sorry, it is not possible to set the length of the last CD-Track"},
      {"length of the first", [](auto& l) { return l.willSetCdTrackLength(0); }, true, "Set CD-Track Length", 0,
       nullptr},
      {"pause of the second", [](auto& l) { return l.willSetCdTrackPause(1); }, true, "Set CD-Track Pause", 0, nullptr},
      {"copy protection",
       [](auto& l) {
         l.setCdTrackCopyProtection(1, true);
         return true;
       },
       true, "Set CD-Track CP", 1, nullptr},
      {"pre-emphasis",
       [](auto& l) {
         l.setCdTrackPreEmphasis(1, true);
         return true;
       },
       true, "Set CD-Track PE", 1, nullptr},
      {"CD-Text to all",
       [](auto& l) {
         l.copyCDTextToAll(0);
         return true;
       },
       true, "Copy CDTexts", 1, nullptr},
      {"a missing track's comment",
       [](auto& l) {
         l.setCdTrackComment(7, "x");
         return true;
       },
       true, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    const size_t steps = undoSteps();
    alerts.shown.clear();
    receiver->clear();
    EXPECT_EQ(c.run(*layout), c.ok) << c.what;
    EXPECT_EQ(undoSteps(), steps + (c.step ? 1 : 0)) << c.what;
    if (c.step) {
      EXPECT_EQ(undo->undoActionName(), c.step) << c.what;
    }
    EXPECT_EQ(receiver->count(kXAudioCDLayoutCDTrackCDTextRecordChanged), c.broadcasts) << c.what;
    // Has to be an ASSERT, because the line that reads the first alert would otherwise index an
    // empty list.
    ASSERT_EQ(alerts.shown.size(), c.told ? 1u : 0u) << c.what;
    if (c.told) {
      EXPECT_EQ(alerts.shown[0].rfind(c.told, 0), 0u) << c.what;
    }
  }
  // Both flags outlast the copying of CD-Text from track 0, which ran after they were set.
  EXPECT_TRUE(track(1)->copyProtection());
  EXPECT_TRUE(track(1)->preEmphasis());
}

}  // namespace
