// Editing a layout's region list: inserts at the front, inside and at the
// end with their pauses and tracks, the four removal cases, cuts, moves,
// copies, normalisation of a region's own range, reordering by IDs, and
// undo of all of it back to the first state.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::ScriptedAlerts;

// Three one-second regions A, B, C back to back from the first-track pause
// P, one CD track per region.
class LayoutEditing : public ::testing::TestWithParam<bool> {
protected:
  // A starts at kP, two seconds at 44100 Hz, and each region is kL, one second, long. A fresh
  // layout therefore has A at 88200, B at 132300 and C at 176400, the numbers the expected strings
  // below build on.
  static constexpr uint64_t kP = 88200, kL = 44100;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // The parameter is true for Advanced, so Easy mode takes its negation. The name generator of
    // the suite uses the same reading.
    manager->setAudioCDEasyMode(!GetParam());
    // This is the pause that an append or insert with -1 asks for: 1000 ms is 44100 frames at this
    // rate.
    manager->setAudioCDPauseLength(1000);
    // The pauses as set, not as the silence before a region makes them.
    manager->setAudioCDPauseModeToAUTO(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    other = dir.file("other.wav");
    // The source lasts three seconds although each region takes just its first second, while the
    // other file is 22050 frames long and is inserted whole.
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + other + "' synth 0.5 sine 880"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (const char* title : {"A", "B", "C"}) append(source, 0, title);
    undo = layout->undoManager();
    // Ends the group the three appends were recorded in, so that a test's first edit opens its own
    // step instead of joining them.
    undo->endEventGroup();
    firstState = state();
    firstSteps = undoSteps();
  }
  // The default manager is shared by the whole process, so it is cleared for the next test, after
  // the layout that works with it has been disposed of.
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  void append(const std::string& path, int32_t pauseMs, const char* title) {
    // The selection gives start 0 and a length of one second. A failed ASSERT in this helper ends
    // the helper and not the test that called it.
    auto sel = makeRef<XAudioSelection>(-1, 0, kL);
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), pauseMs, sel.get(),
                                                 CfString::fromUTF8(title), true, nullptr, nullptr));
  }
  Ref<XAudioCDAudioRegion> region(int64_t i) { return layout->audioCDRegionAtIndex(i); }
  // Counting has a side effect: it closes the open group first. Edits made since the last close
  // thus become a step that is counted, and a call placed between two edits splits them into two
  // steps.
  size_t undoSteps() {
    undo->endEventGroup();
    return undo->undoCount();
  }
  // Regions as title@offset+length/start, tracks as start/pause.
  std::string state() {
    std::ostringstream s;
    // The offset is the region's place on the timeline and the start its place in its own file. A
    // fresh A prints as "A@88200+44100/0", and its track as "88200/88200".
    for (const auto& r : layout->audioCDRegionsList())
      s << r->title() << "@" << r->offset() << "+" << r->length() << "/" << r->start() << " ";
    s << "|";
    for (const auto& t : layout->cdTracksList()) s << " " << t->cdTrackStart() << "/" << t->cdTrackPause();
    return s.str();
  }

  // Declared first and so destroyed last: the audio files outlive the references to the layout
  // that reads them.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<UndoManager> undo;
  std::string source, other, firstState;
  size_t firstSteps = 0;
  // Stands in for the dialogs: it replies from answers and records the texts in shown. Being a
  // member, it is in place before SetUp runs and starts afresh for each test.
  ScriptedAlerts alerts;
};

TEST_P(LayoutEditing, AppendsOpenOneTrackPerRegion) {
  // All three were appended with a pause of 0, yet A does not start at frame 0: the first track
  // gets the first-track pause of 88200 instead.
  EXPECT_EQ(state(), "A@88200+44100/0 B@132300+44100/0 C@176400+44100/0 | 88200/88200 132300/0 176400/0");
  EXPECT_EQ(layout->cdTrackTitle(1), "B");
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 2);
  // C ends at 176400 + 44100 = 220500, and -1 adds the default pause of 44100 frames, so the new
  // region starts at 264600.
  append(source, -1, "A");
  EXPECT_EQ(region(3)->offset(), 220500u + 44100u) << "the default pause of one second";
  EXPECT_EQ(region(3)->title(), "A - 1") << "titles are made unique";
  EXPECT_EQ(layout->cdTrackPause(3), 44100u);
}

TEST_P(LayoutEditing, InsertsMoveWhatFollowsAndOpenATrack) {
  struct Case {
    int64_t index;
    int32_t pauseMs;
    const char* expected;
  };
  // Take the insert at 1 with 500 ms, which is 22050 frames. N starts at 132300 + 22050 = 154350
  // and ends at 176400, where B now starts. B and C have both moved by 44100, the pause plus N's
  // length.
  const Case cases[] = {
      // At the front: the first-track pause whatever was asked; the old
      // first track moves with A.
      {0, 500,
       "N@88200+22050/0 A@198450+44100/0 B@242550+44100/0 C@286650+44100/0 | 88200/88200 198450/88200 242550/0 "
       "286650/0"},
      // Inside with a typed, a default and a zero pause.
      {1, 500,
       "A@88200+44100/0 N@154350+22050/0 B@176400+44100/0 C@220500+44100/0 | 88200/88200 154350/22050 176400/0 "
       "220500/0"},
      {2, -1,
       "A@88200+44100/0 B@132300+44100/0 N@220500+22050/0 C@242550+44100/0 | 88200/88200 132300/0 220500/44100 "
       "242550/0"},
      {1, 0,
       "A@88200+44100/0 N@132300+22050/0 B@154350+44100/0 C@198450+44100/0 | 88200/88200 132300/0 154350/0 "
       "198450/0"},
      // At the end: an append.
      {3, 0,
       "A@88200+44100/0 B@132300+44100/0 C@176400+44100/0 N@220500+22050/0 | 88200/88200 132300/0 176400/0 "
       "220500/0"},
  };
  // The cases share one layout: each ends with an undo back to the first state, so the next one
  // starts from the same regions and the same step count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Ref<XError> error;
    // Without a selection the whole file is inserted, hence the length of 22050 in each expected
    // string.
    ASSERT_TRUE(layout->insertAudioCDRegionByURL(CfURL::fromFilePath(other).get(), c.index, c.pauseMs, nullptr,
                                                 CfString::fromUTF8("N"), true, nullptr, &error));
    EXPECT_EQ(state(), c.expected);
    EXPECT_EQ(layout->currentAudioCDRegionIndex(), c.index);
    // The new region, its track and the shift of all that follows have to form one step. The count
    // also closes the group before its name is read and it is undone.
    EXPECT_EQ(undoSteps(), firstSteps + 1);
    EXPECT_EQ(undo->undoActionName(), "Insert AudioCDRegion");
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(state(), firstState);
  }
}

TEST_P(LayoutEditing, RefusedInsertsChangeNothing) {
  const std::string odd = dir.file("odd.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 48000 -c 2 '" + odd + "' synth 0.5 sine 880"));
  Ref<XError> error;
  EXPECT_FALSE(layout->insertAudioCDRegionByURL(CfURL::fromFilePath(dir.file("gone.wav")).get(), 1, -1, nullptr, {},
                                                true, nullptr, &error));
  // A missing file is refused without an error object. Checking that here also proves that the
  // error examined below comes from the second call, as both share the variable.
  EXPECT_FALSE(error);
  EXPECT_FALSE(
      layout->insertAudioCDRegionByURL(CfURL::fromFilePath(odd).get(), 1, -1, nullptr, {}, true, nullptr, &error));
  ASSERT_TRUE(error);
  // The second file exists and can be read, but its 48000 Hz do not match the 44100 Hz regions
  // already in the layout.
  EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocu);
  EXPECT_EQ(state(), firstState);
  EXPECT_EQ(undoSteps(), firstSteps);
}

TEST_P(LayoutEditing, RemovalsInTheirFourCases) {
  struct Case {
    int64_t index;
    size_t tracksRemoved;
    const char* expected;
  };
  // Removing the middle region pulls C back by a second to 132300. Removing the first puts B at
  // 88200 under the first-track pause, and removing the last moves nothing. The fourth case, the
  // only region, comes at the end of the test.
  const Case cases[] = {
      {1, 1, "A@88200+44100/0 C@132300+44100/0 | 88200/88200 132300/0"},
      {0, 1, "B@88200+44100/0 C@132300+44100/0 | 88200/88200 132300/0"},
      {2, 1, "A@88200+44100/0 B@132300+44100/0 | 88200/88200 132300/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Keeps the region objects from before the removal, so that after the undo the same objects
    // can be expected back and not equal copies.
    const auto objects = layout->audioCDRegionsList();
    const uint64_t id = region(c.index)->uniqueID();
    // With one track per region the region's index is also its track's. The ID has to be read now,
    // since the index names another track after the removal.
    const uint64_t trackID = uint64_t(layout->cdTrackUniqueID(c.index));
    // The test opens the undo step itself for the removal that is passed true. The removal without
    // that argument, used in the next test, names its own step.
    layout->setupUndo("Remove AudioCDRegion", nullptr);
    const auto removed = layout->removeAudioCDRegion(id, true);
    ASSERT_EQ(removed.size(), c.tracksRemoved);
    EXPECT_EQ(removed.front()->cdTrackUniqueID(), trackID) << "the removed region's own track";
    EXPECT_EQ(state(), c.expected);
    // Whichever region went, the track that is now first must have a first track's locked pause
    // and pre-gap mode 0. With index 0 removed, B's track has to take these over.
    EXPECT_TRUE(layout->cdTrackPauseLocked(0));
    EXPECT_EQ(layout->cdTrackPreGapMode(0), 0);
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(state(), firstState);
    for (int64_t i = 0; i < 3; ++i) {
      if (i == c.index) continue;
      EXPECT_EQ(region(i), objects[size_t(i)]) << "untouched regions are kept, not reopened";
    }
  }
  // A region of no length takes its track only where that track is empty
  // too, or always in Easy mode.
  region(1)->setLength(0);
  layout->removeAudioCDRegion(region(1)->uniqueID(), true);
  // B's track still spans the second up to C at 176400 and is not empty, so Advanced mode keeps it
  // and has three tracks for two regions. Easy mode drops it.
  EXPECT_EQ(layout->numOfCDTracks(), GetParam() ? 3 : 2);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 2);
  // The only region left empties the layout.
  layout->removeAudioCDRegion(region(1)->uniqueID(), true);
  layout->removeAudioCDRegion(region(0)->uniqueID(), true);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 0);
  // In Advanced mode one track more than regions was left, and it has to go with the last region
  // too.
  EXPECT_EQ(layout->numOfCDTracks(), 0);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), XAudioCDLayout::kNone);
  EXPECT_EQ(layout->currentCDTrackIndex(), XAudioCDLayout::kNone);
}

TEST_P(LayoutEditing, RemovingWithTheUserAsksAndGapsClose) {
  // A gap of 1000 frames before B closes with it.
  layout->shiftAudioCDRegion(region(1)->uniqueID(), 1000);
  undo->endEventGroup();
  const size_t steps = undoSteps();
  // The second button cancels the removal and the first confirms it. The cancelled attempt must
  // not leave even an empty undo step.
  alerts.answers = {kAlertSecondButtonReturn};
  layout->removeAudioCDRegion(region(1)->uniqueID());
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3) << "Cancel";
  EXPECT_EQ(undoSteps(), steps);
  alerts.answers = {kAlertFirstButtonReturn};
  layout->removeAudioCDRegion(region(1)->uniqueID());
  // Index 1 is C by now. It starts at 132300, where A ends, so B's own second and the 1000 frames
  // before B are both closed.
  EXPECT_EQ(region(1)->offset(), kP + kL);
  EXPECT_EQ(undo->undoActionName(), "Remove AudioCDRegion");
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[0], "Do you really wish to remove the selected AudioCDRegion?|");

  alerts.answers = {kAlertFirstButtonReturn};
  layout->removeAll();
  EXPECT_TRUE(layout->isAudioCDLayoutEmpty());
  EXPECT_EQ(undo->undoActionName(), "Remove All Audio Regions");
  alerts.shown.clear();
  layout->removeAudioCDRegion(1);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0], "Sorry, the table is empty|");
}

TEST_P(LayoutEditing, CutsSplitARegionAndItsTrack) {
  // The reference is kept because the cut keeps this object as the left piece. The right piece is
  // a new region at index 1.
  Ref<XAudioCDAudioRegion> a = region(0);
  layout->setAudioCDRegionFadeOutMode(a->uniqueID(), 0);
  layout->setAudioCDRegionFadeOutLength(a->uniqueID(), 1000);
  layout->setAudioCDRegionGain(a->uniqueID(), 0.5f);
  undo->endEventGroup();
  const size_t steps = undoSteps();
  // The cut falls at 118200, which leaves 30000 frames on the left and 14100 on the right.
  const uint64_t f = kP + 30000;
  layout->cut(f);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(undo->undoActionName(), "Cut AudioCDRegion");
  ASSERT_EQ(layout->numOfAudioCDRegions(), 4);
  Ref<XAudioCDAudioRegion> n = region(1);
  EXPECT_EQ(a->endFrameValue(), f);
  // The fade-out belongs to the region's old end, so it goes to the right piece with its 1000
  // frames. The left piece ends in a plain cut, and its mode leaves the manual 0 set above.
  EXPECT_EQ(a->fadeOutLength(), 0u);
  EXPECT_EQ(a->fadeOutMode(), 1);
  EXPECT_EQ(n->offset(), f);
  // The right piece reads on from frame 30000 of the file, just where the left one stops, so the
  // sound runs through the cut unchanged.
  EXPECT_EQ(n->start(), 30000u);
  EXPECT_EQ(n->length(), kL - 30000);
  EXPECT_EQ(n->fadeOutLength(), 1000u);
  EXPECT_FLOAT_EQ(n->gain(), 0.5f);
  EXPECT_EQ(n->title(), "A - 1");
  EXPECT_EQ(layout->cdTrackStart(1), f);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);

  ASSERT_EQ(alerts.shown.size(), 1u) << "no room for the default pause: asked, Continue";
  EXPECT_EQ(alerts.shown[0].rfind("Warning: it will be not possible to set the default value", 0), 0u);
  // The two pieces touch, so the default pause of 44100 frames has no space before the new track,
  // and it opens with a pause of 0.
  EXPECT_EQ(layout->cdTrackPause(1), 0u);

  // Overlaps and pauses refuse, told, and change nothing.
  layout->shiftAudioCDRegion(region(3)->uniqueID(), -200);
  // Since the cut, track 2 is B's. Its pause now covers the 1000 frames before B, so the cut 500
  // frames before B lands in it. C was moved 200 frames into B, so the cut 100 frames into C meets
  // both.
  layout->cdTrackAtIndex(2)->setCdTrackPause(1000);
  undo->endEventGroup();
  const std::string before = state();
  const size_t steps2 = undoSteps();
  alerts.shown.clear();
  layout->cut(region(3)->offset() + 100);
  layout->cut(region(2)->offset() - 500);
  layout->cut(10);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(undoSteps(), steps2);
  ASSERT_EQ(alerts.shown.size(), 2u) << "a frame without a region is only logged";
  EXPECT_EQ(alerts.shown[0].rfind("Sorry, it is not possible to cut an overlapping audio region|", 0), 0u);
  EXPECT_EQ(alerts.shown[1].rfind("Sorry, it is not possible to cut on a CDTrack PreGap.|", 0), 0u);
}

TEST_P(LayoutEditing, MovesKeepTheirTracksAndUndoInOneStep) {
  // Gives the titles in list order, for the steps where the order matters and the offsets do not.
  auto order = [this] {
    std::string s;
    for (const auto& r : layout->audioCDRegionsList()) s += r->title();
    return s;
  };
  const uint64_t c = region(2)->uniqueID();
  layout->moveAudioCDRegion(2, 0);
  EXPECT_EQ(undoSteps(), firstSteps + 1);
  EXPECT_EQ(undo->undoActionName(), "Change AudioCDRegion order");
  // First at the first-track pause, with a new first track; the old first
  // track keeps its pause before A.
  EXPECT_EQ(state(), "C@88200+44100/0 A@220500+44100/0 B@264600+44100/0 | 88200/88200 220500/88200 264600/0");
  EXPECT_EQ(region(0)->uniqueID(), c) << "the same region moved";
  EXPECT_EQ(layout->cdTrackPreGapMode(0), 0);
  EXPECT_TRUE(layout->cdTrackPauseLocked(0));
  EXPECT_EQ(layout->currentCDTrackIndex(), 0);
  layout->moveAudioCDRegion(0, 2);
  undo->endEventGroup();
  EXPECT_EQ(order(), "ABC");
  EXPECT_EQ(layout->numOfCDTracks(), 3);
  // The target is the index the region has after the move: 0 to 1 turns ABC into BAC. Read as
  // "insert before the old index 1", it would change nothing.
  layout->moveAudioCDRegion(0, 1);
  undo->endEventGroup();
  EXPECT_EQ(order(), "BAC");
  EXPECT_EQ(undoSteps(), firstSteps + 3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(undo->undo());
  EXPECT_EQ(state(), firstState);
  layout->moveAudioCDRegion(1, 1);
  // A source index beyond the list is ignored, just like a move onto its own place.
  layout->moveAudioCDRegion(5, 2);
  EXPECT_EQ(undoSteps(), firstSteps) << "nothing to move records nothing";
}

TEST_P(LayoutEditing, CopiesAreInsertedWithATrack) {
  layout->copyAudioCDRegion(0, 1);
  // The copy takes the pause of the source's track.
  EXPECT_EQ(state(),
            "A@88200+44100/0 A copy@220500+44100/0 B@264600+44100/0 C@308700+44100/0 | 88200/88200 220500/88200 "
            "264600/0 308700/0");
  EXPECT_EQ(layout->cdTrackTitle(1), "A copy");
  // A target past the end appends the copy, here at index 4. The title "A copy" is taken by then,
  // so a number is added.
  layout->copyAudioCDRegion(0, 9);
  EXPECT_EQ(region(4)->title(), "A copy - 1");
  EXPECT_EQ(layout->currentCDTrackIndex(), 4);
}

TEST_P(LayoutEditing, ReorderingTakesOnlyPermutations) {
  const auto r = layout->audioCDRegionsList();
  const uint64_t a = r[0]->uniqueID(), b = r[1]->uniqueID(), c = r[2]->uniqueID();
  EXPECT_FALSE(layout->reorderAudioCDRegionsListByIDList({a, b}));
  EXPECT_FALSE(layout->reorderAudioCDRegionsListByIDList({a, b, 999999}));
  // The count is right and each ID is known, but A appears twice and C is missing, so a check of
  // length and membership alone would let this through.
  EXPECT_FALSE(layout->reorderAudioCDRegionsListByIDList({a, a, b}));
  EXPECT_EQ(layout->audioCDRegionsList(), r);
  EXPECT_TRUE(layout->reorderAudioCDRegionsListByIDList({c, a, b}));
  EXPECT_EQ(region(0)->uniqueID(), c);
  // List order and timeline order are separate: C is first in the list but keeps its offset of
  // 176400.
  EXPECT_EQ(region(0)->offset(), 176400u) << "nothing moves on the timeline";
  const auto t = layout->cdTracksList();
  EXPECT_FALSE(layout->reorderCDTrackListByIDList({t[0]->cdTrackUniqueID(), t[1]->cdTrackUniqueID(), 7}));
  EXPECT_EQ(layout->cdTracksList(), t);
  EXPECT_TRUE(
      layout->reorderCDTrackListByIDList({t[2]->cdTrackUniqueID(), t[1]->cdTrackUniqueID(), t[0]->cdTrackUniqueID()}));
  EXPECT_EQ(layout->cdTrackAtIndex(0), t[2]);
}

INSTANTIATE_TEST_SUITE_P(EasyAndAdvanced, LayoutEditing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Advanced" : "Easy"; });

// A region cut from the quiet second half of a file whose first half is
// louder normalises to its own peak, as sox measures that range.
TEST(LayoutNormalize, MeasuresTheRegionsOwnRange) {
  brevtest::TempDir dir;
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const std::string loud = dir.file("loud.wav"), quiet = dir.file("quiet.wav"), both = dir.file("both.wav");
  // The two levels are far apart on purpose. Measured over the whole file the gain would come out
  // near 1 / 0.9, about 1.1, while the quiet half asks for about 4.
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + loud + "' synth 1 sine 440 vol 0.9"));
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + quiet + "' synth 1 sine 440 vol 0.25"));
  ASSERT_EQ(0, layouttest::sox("'" + loud + "' '" + quiet + "' '" + both + "'"));
  // The s suffix counts in samples, so this measures one second from frame 44100, the same range
  // as the selection below. The stat effect prints to stderr, which is why it is redirected.
  const std::string stat = brevtest::outputOf("sox '" + both + "' -n trim 44100s 44100s stat 2>&1");
  const size_t at = stat.find("Maximum amplitude:");
  ASSERT_NE(at, std::string::npos) << stat;
  // The label is 18 characters long, and stod skips the blanks after it.
  const double peak = std::stod(stat.substr(at + 18));
  ASSERT_LT(peak, 0.3);

  ScriptedAlerts alerts;
  auto layout = makeRef<XAudioCDLayout>(2, 0);
  auto sel = makeRef<XAudioSelection>(-1, 44100, 44100);
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(both).get(), -1, sel.get(), {}, true, nullptr, nullptr));
  Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(0);
  layout->normalizeAudioRegion(r->uniqueID());
  EXPECT_NEAR(r->gain(), 1.0 / peak, 1e-3);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Normalize AudioCDRegion Gain");

  // A silent region keeps its gain; an empty layout says so.
  const std::string silent = dir.file("silent.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + silent + "' trim 0 0.5"));
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(silent).get(), -1, nullptr, {}, true, nullptr, nullptr));
  Ref<XAudioCDAudioRegion> s = layout->audioCDRegionAtIndex(1);
  layout->normalizeAudioRegion(s->uniqueID());
  // A peak of zero has no usable reciprocal, so the gain has to stay at 1.
  EXPECT_FLOAT_EQ(s->gain(), 1.0f);
  layout->doRemoveAll();
  // The test still holds r, so its ID can be read although the layout no longer has the region.
  layout->normalizeAudioRegion(r->uniqueID());
  ASSERT_FALSE(alerts.shown.empty());
  EXPECT_EQ(alerts.shown.back(), "Sorry, the AudioCD Layout is empty|");
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

}  // namespace
