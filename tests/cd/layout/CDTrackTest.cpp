// A CD track: start and pause kept in step with their markers under the
// lock, its record's changes reaching its listener and renaming the markers,
// and its state, stored and read back by Python's plistlib, restored whole
// or refused when damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "LayoutTestSupport.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/PropertyList.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// Each test gets a new manager installed as the process-wide default, because a new track reads
// its emphasis and copy flags and its default performer from there.
class CDTrack : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  // Clearing the default keeps one test's settings out of the next; the fixture's own reference
  // holds the manager until the fixture is destroyed.
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  Ref<XFrameworkManager> manager;
};

TEST_F(CDTrack, NewTrackTakesACopyOfTheRecordAndTheSettingsFlags) {
  // The two flags get opposite values, so a track that swapped them or ignored the manager would
  // fail one of the checks below.
  manager->setAudioCDPE_On(true);
  manager->setAudioCDCP_On(false);
  manager->setAudioCDPerformer(CfString::fromUTF8("Default Singer"));
  auto record = makeRef<XAudioCDTextRecord>();
  record->setCdTextTitle(CfString::fromUTF8("Song"));
  // The pause asked for, 100000, is longer than the start, 88200. It is cut to 88200, which puts
  // the pause marker at 88200 - 88200 = 0 instead of wrapping below zero.
  auto t = makeRef<XAudioCDTrack>(88200, 100000, record.get());
  EXPECT_EQ(t->cdTrackStart(), 88200u);
  EXPECT_EQ(t->cdTrackPause(), 88200u);  // no longer than the start
  EXPECT_EQ(t->cdTrackPauseMarker()->position(), 0u);
  EXPECT_EQ(t->cdTrackStartMarker()->markerType(), 6);
  EXPECT_EQ(t->cdTrackPauseMarker()->markerType(), 7);
  // A track built from a titled record names its marker with the bare title. The " - Start" and "
  // - Pause" endings appear once the title changes or a state is restored, as the later tests
  // show.
  EXPECT_EQ(t->cdTrackStartMarker()->markerName()->toUTF8(), "Song");
  EXPECT_TRUE(t->preEmphasis());
  EXPECT_FALSE(t->copyProtection());
  EXPECT_FALSE(t->cdTrackPauseLocked());
  EXPECT_EQ(t->cdTrackPreGapMode(), 0);
  // Different objects with equal text: the track holds its own copy, so later edits to the
  // caller's record do not reach it.
  EXPECT_NE(t->audioCDTextRecord().get(), record.get());
  EXPECT_EQ(t->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Song");
  EXPECT_NE(makeRef<XAudioCDTrack>(0, 0, nullptr)->cdTrackUniqueID(), t->cdTrackUniqueID());
  // With no record given, the track still has one, and its performer is filled from the manager's
  // setting.
  EXPECT_EQ(makeRef<XAudioCDTrack>(0, 0, nullptr)->audioCDTextRecord()->cdTextPerformer()->toUTF8(), "Default Singer");
}

TEST_F(CDTrack, MovingTheStartKeepsThePauseInside) {
  struct Case {
    bool locked;
    uint64_t newStart;
    uint64_t start, pause, pauseMarker;
  };
  // Every row begins with start 100000 and pause 88200, and the marker expected is start minus
  // pause. Unlocked, moving to 200000 leaves the pause alone and gives 111800. Locked, 90000 is
  // accepted because 88200 still fits and leaves 1800, while 50000 is refused whole and the marker
  // stays at 11800.
  const Case cases[] = {
      {false, 200000, 200000, 88200, 111800},
      {false, 50000, 50000, 50000, 0},      // the pause shrinks to the start
      {true, 50000, 100000, 88200, 11800},  // a locked pause refuses a start below it
      {true, 90000, 90000, 88200, 1800},
  };
  for (const Case& c : cases) {
    auto t = makeRef<XAudioCDTrack>(100000, 88200, nullptr);
    t->setCdTrackPauseLocked(c.locked);
    t->setCdTrackStart(c.newStart);
    EXPECT_EQ(t->cdTrackStart(), c.start) << c.newStart;
    // The pre-gap getter is read here in place of cdTrackPause, and the same number is expected
    // from it.
    EXPECT_EQ(t->cdTrackPreGap(), c.pause) << c.newStart;
    EXPECT_EQ(t->cdTrackPauseMarker()->position(), c.pauseMarker) << c.newStart;
  }
}

TEST_F(CDTrack, PauseAndStartSettersKeepThePauseMarkerAtStartMinusPause) {
  struct Case {
    const char* what;
    bool locked;
    int op;  // 0 pause, 1 start and pause, 2 ratio 0.5
    // Arguments of the operation: a is the pause for op 0 and the start for op 1. Only op 1 uses
    // b, as the pause, and op 2 uses neither.
    uint64_t a, b;
    uint64_t start, pause;
  };
  const Case cases[] = {
      {"a pause past the start becomes the start", false, 0, 150000, 0, 100000, 100000},
      {"a locked pause refuses another value", true, 0, 1000, 0, 100000, 88200},
      {"a locked pause takes its own value", true, 0, 88200, 0, 100000, 88200},
      {"both at once ignore the lock", true, 1, 50000, 60000, 50000, 50000},
      {"ratio halves start and pause", false, 2, 0, 0, 50000, 44100},
  };
  // A new track for each row, so a lock or a moved start does not carry over to the next.
  for (const Case& c : cases) {
    auto t = makeRef<XAudioCDTrack>(100000, 88200);
    t->setCdTrackPauseLocked(c.locked);
    if (c.op == 0) t->setCdTrackPause(c.a);
    // Setting both values bypasses the lock but not the limit: 50000 with a pause of 60000 ends as
    // 50000 and 50000, so the pause marker lands on 0.
    if (c.op == 1) t->setCdTrackStart(c.a, c.b);
    if (c.op == 2) t->applyRatio(0.5);
    EXPECT_EQ(t->cdTrackStart(), c.start) << c.what;
    EXPECT_EQ(t->cdTrackPause(), c.pause) << c.what;
    EXPECT_EQ(t->cdTrackStartMarker()->position(), c.start) << c.what;
    EXPECT_EQ(t->cdTrackPauseMarker()->position(), c.start - c.pause) << c.what;
  }
  // Half of one frame is dropped, not rounded up: 1 * 0.5 gives 0 for both start and pause.
  auto one = makeRef<XAudioCDTrack>(1, 1);
  one->applyRatio(0.5);
  EXPECT_EQ(one->cdTrackStart(), 0u);
  EXPECT_EQ(one->cdTrackPause(), 0u);
  // One frame more than the start of 100 is already too long for a pause.
  EXPECT_FALSE(makeRef<XAudioCDTrack>(100, 50)->canSetCdTrackPauseTo(101));
  one->setCdTrackPreGapMode(2);
  EXPECT_STREQ(one->preGapModeText(), "-");
  one->setCdTrackPreGapMode(1);
  EXPECT_STREQ(one->preGapModeText(), "AUTO");
}

// Keeps the callbacks in the order they arrive. The second one reads the title from the track at
// that moment, so "did Intro" also proves that the new title is in place when the change is
// announced.
struct RecordingListener : XAudioCDTrackListener {
  std::vector<std::string> heard;
  void XAudioCDTrackCdTextRecordWillChange(XAudioCDTrack*, XAudioCDTextRecord*) override { heard.push_back("will"); }
  void XAudioCDTrackCdTextRecordChanged(XAudioCDTrack* t, XAudioCDTextRecord*) override {
    heard.push_back("did " + t->cdTrackTitle());
  }
};

TEST_F(CDTrack, OnlyItsOwnRecordReachesTheListenerAndRenamesTheMarkers) {
  // Declared before the tracks and so destroyed after them, which keeps the pointer handed to both
  // valid for as long as they live.
  RecordingListener listener;
  auto t = makeRef<XAudioCDTrack>(88200, 88200);
  auto other = makeRef<XAudioCDTrack>(88200, 88200);
  t->setAudioCDTrackListener(&listener);
  other->setAudioCDTrackListener(&listener);
  t->setCdTrackTitle("Intro");
  // Both tracks share this listener, so exactly two entries mean that the other track did not
  // answer to a change in this one's record.
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"will", "did Intro"}));
  EXPECT_EQ(t->cdTrackPauseMarker()->markerName()->toUTF8(), "Intro - Pause");
  EXPECT_EQ(t->cdTrackStartMarker()->markerName()->toUTF8(), "Intro - Start");

  // A replaced record is heard no more.
  Ref<XAudioCDTextRecord> old = t->audioCDTextRecord();
  // The list is emptied after the swap, so whatever the swap itself may report is not counted
  // against the old record.
  t->setAudioCDTextRecord(makeRef<XAudioCDTextRecord>());
  listener.heard.clear();
  old->setCdTextTitle(CfString::fromUTF8("Old"));
  EXPECT_TRUE(listener.heard.empty());
  // Neither does a track that is gone.
  Ref<XAudioCDTextRecord> kept = other->audioCDTextRecord();
  // Drops the test's reference to the track while its record lives on in kept. Changing that
  // record afterwards shows that its link to the track ended with the track.
  other = {};
  kept->setCdTextTitle(CfString::fromUTF8("Gone"));
  EXPECT_TRUE(listener.heard.empty());
}

TEST_F(CDTrack, StateRoundTripsThroughPlistlibAndARestoreRebuildsTheTrack) {
  auto t = makeRef<XAudioCDTrack>(300000, 88200);
  // Every value set here differs from what a new track has or can be told apart in the output, so
  // a field that is not stored shows up as a mismatch.
  t->setCdTrackTitle("Song");
  t->setComment("note");
  t->setCdTrackPauseLocked(true);
  t->setCdTrackPreGapMode(1);
  t->setPreEmphasis(true);
  t->setCopyProtection(true);
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(t->prepareUndoState(*state, nullptr, nullptr));

  brevtest::TempDir dir;
  const std::string path = dir.file("track.plist");
  const std::vector<uint8_t> bytes = PropertyList::serialize(state.get(), PropertyList::Format::XML);
  ASSERT_FALSE(bytes.empty());
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before Python opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string out;
  // A key missing from the dictionary raises KeyError in Python and ends it with a non-zero
  // status, so the lookup is checked as well as the printed values.
  ASSERT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"import plistlib,sys\n"
                                    "t=plistlib.load(open(sys.argv[1],'rb'))['XAudioCDTrack']\n"
                                    "print(t['cdTrackStart'],t['cdTrackPause'],t['cdTrackPauseLocked'],"
                                    "t['cdTrackPreGapMode'],t['preEmphasis'],t['copyProtection'],t['comment'],"
                                    "'XAudioCDTextRecord' in t)\" '" +
                                        path + "'",
                                    &out));
  // Python prints a plist boolean as True and an integer as 1, so this line also fixes the stored
  // types: the lock and the two flags are booleans, the pre-gap mode a number.
  EXPECT_EQ(out, "300000 88200 True 1 True True note True\n");

  // Restores from the dictionary in memory, not from the file, and gives the new track an ID of
  // its own.
  Ref<XAudioCDTrack> back = XAudioCDTrack::initWithUndoState(*state);
  ASSERT_TRUE(back);
  EXPECT_NE(back->cdTrackUniqueID(), t->cdTrackUniqueID());
  EXPECT_EQ(back->cdTrackStart(), 300000u);
  EXPECT_EQ(back->cdTrackPause(), 88200u);
  EXPECT_EQ(back->cdTrackPauseMarker()->position(), 300000u - 88200u);
  EXPECT_TRUE(back->cdTrackPauseLocked());
  EXPECT_EQ(back->cdTrackPreGapMode(), 1);
  EXPECT_TRUE(back->preEmphasis());
  EXPECT_TRUE(back->copyProtection());
  EXPECT_EQ(back->comment(), "note");
  EXPECT_EQ(back->cdTrackTitle(), "Song");
  EXPECT_EQ(back->cdTrackStartMarker()->markerName()->toUTF8(), "Song - Start");

  // A copy differs from a restore: the pre-gap mode goes back to 0 although the source has 1,
  // while the lock and the comment are carried over. The record is again a separate object.
  Ref<XAudioCDTrack> copied = t->copy();
  EXPECT_NE(copied->cdTrackUniqueID(), t->cdTrackUniqueID());
  EXPECT_EQ(copied->cdTrackPreGapMode(), 0);
  EXPECT_TRUE(copied->cdTrackPauseLocked());
  EXPECT_EQ(copied->comment(), "note");
  EXPECT_NE(copied->audioCDTextRecord().get(), t->audioCDTextRecord().get());
}

TEST_F(CDTrack, DamagedStatesFailOrAreMendedNeverWrapped) {
  const int64_t kAllOnes = -1;  // 2^64 - 1 as stored
  struct Case {
    const char* what;
    const char* key;  // the entry changed; null: the whole track entry removed
    int kind;         // 0 remove, 1 number, 2 text
    int64_t value;
    bool ok;
    uint64_t start, pause;
  };
  // A missing or mistyped number refuses the state, whereas a number out of range is mended: a
  // pause of 400000 is cut to the start, 300000. An all-ones start is the largest unsigned value
  // and is accepted, since the pause of 88200 fits below it.
  const Case cases[] = {
      {"no track entry", nullptr, 0, 0, false, 300000, 88200},
      {"no start", "cdTrackStart", 0, 0, false, 300000, 88200},
      {"no pause", "cdTrackPause", 0, 0, false, 300000, 88200},
      {"a text start", "cdTrackStart", 2, 0, false, 300000, 88200},
      {"a text pause", "cdTrackPause", 2, 0, false, 300000, 88200},
      {"a pause above the start becomes the start", "cdTrackPause", 1, 400000, true, 300000, 300000},
      {"an all-ones pause becomes the start", "cdTrackPause", 1, kAllOnes, true, 300000, 300000},
      {"an all-ones start", "cdTrackStart", 1, kAllOnes, true, UINT64_MAX, 88200},
      {"a text mode", "cdTrackPreGapMode", 2, 0, false, 300000, 88200},
  };
  for (const Case& c : cases) {
    auto t = makeRef<XAudioCDTrack>(300000, 88200);
    Ref<CfDictionary> state = CfDictionary::make(true);
    ASSERT_TRUE(t->prepareUndoState(*state, nullptr, nullptr));
    layouttest::damage(*state, "XAudioCDTrack", c.key, c.kind, c.value);
    // The target starts with the same 300000 and 88200 that were stored, which are the values
    // expected after a refusal.
    auto restored = makeRef<XAudioCDTrack>(300000, 88200);
    Ref<XError> error;
    EXPECT_EQ(restored->doUndoState(*state, &error, nullptr), c.ok) << c.what;
    if (!c.ok) {
      ASSERT_TRUE(error) << c.what;
      EXPECT_EQ(error->code(), kCXErrIErr) << c.what;
    }
    EXPECT_EQ(restored->cdTrackStart(), c.start) << c.what;
    EXPECT_EQ(restored->cdTrackPause(), c.pause) << c.what;
    // Holds after a refusal too: the pause never exceeds the start, so this subtraction cannot
    // wrap.
    EXPECT_EQ(restored->cdTrackPauseMarker()->position(), c.start - c.pause) << c.what;
    // The factory must agree with the restore in place: it returns nothing for exactly the states
    // that doUndoState refuses.
    EXPECT_EQ(bool(XAudioCDTrack::initWithUndoState(*state)), c.ok) << c.what;
  }
}

}  // namespace
