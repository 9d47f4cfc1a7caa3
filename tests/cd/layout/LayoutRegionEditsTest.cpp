// Region moves on the timeline: the drag protocol's deltas, the clamps of
// shifts and edges, the region lookups and neighbour measures, and tracks
// that move with their regions without passing each other.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::RecordingReceiver;

// Two regions of a three-second file, each playing [22050, 66150): the
// first at the first-track pause, the second 20 ms (882 frames) after it.
class LayoutRegionEdits : public ::testing::Test {
protected:
  // Two seconds at 44.1 kHz, the first-track pause at which region a begins.
  static constexpr uint64_t kQ = 88200;
  // Leaves a at [88200, 132300) and b at [133182, 177282), the positions that the numbers in the
  // tests are worked out from.
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    a = append(0);
    b = append(20);
    ASSERT_EQ(a->offset(), kQ);
    ASSERT_EQ(b->offset(), kQ + 44100 + 882);
  }
  // The layout is disposed of while its manager is still the default one, and only then is the
  // default cleared.
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Appends a region and hands back the last one in the list. It checks with EXPECT because the
  // ASSERT macros return without a value and cannot be used in a function that returns one.
  Ref<XAudioCDAudioRegion> append(int32_t pauseMs) {
    // 44100 frames from 22050 on, which leaves 22050 hidden frames before the region and 66150
    // after it in the 132300-frame file.
    auto sel = makeRef<XAudioSelection>(-1, 22050, 44100);
    EXPECT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), pauseMs, sel.get(), {}, false,
                                                 nullptr, nullptr));
    return layout->audioCDRegionAtIndex(layout->numOfAudioCDRegions() - 1);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  Ref<XAudioCDAudioRegion> a, b;
  std::string source;
};

TEST_F(LayoutRegionEdits, DragsApplyTheirDeltasOnce) {
  layout->startDragAudioCDRegion(b->uniqueID(), b->offset(), 0, 1);
  const uint64_t length = b->length(), start = b->start();
  // The values of a trim are distances from where the drag began, not steps. Adding them up would
  // trim 750 frames instead of 400.
  for (int64_t d : {100, 250, 400}) layout->dragAudioCDRegion(b->uniqueID(), d, 0, 1);
  EXPECT_EQ(b->length(), length - 400) << "a left trim takes 100, 150, 150";
  // The start inside the file moves along with the trim, so the remaining audio is the old audio
  // without its first 400 frames.
  EXPECT_EQ(b->start(), start + 400);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Trim AudioCDRegion");

  // Read again because the next drag is measured from where the trim left the region.
  const uint64_t offset = b->offset();
  layout->startDragAudioCDRegion(b->uniqueID(), b->offset(), 0, 3);
  // The same value sent twice counts twice here; taken as a distance from the start of the drag it
  // would give only -100.
  for (int64_t d : {-100, -100}) layout->dragAudioCDRegion(b->uniqueID(), d, 0, 3);
  EXPECT_EQ(b->offset(), offset - 200) << "a left extension takes each delta as it comes";

  // A right trim is a ripple edit; a right extension is not.
  Ref<XAudioCDAudioRegion> c = append(0);
  // c was appended without a pause, so it begins exactly where b ends. The checks below rely on
  // that: after the ripple the two still touch, and a 300-frame extension is a 300-frame overlap.
  const uint64_t cOffset = c->offset();
  layout->startDragAudioCDRegion(b->uniqueID(), 0, 0, 2);
  layout->dragAudioCDRegion(b->uniqueID(), -500, 0, 2);
  EXPECT_EQ(c->offset(), cOffset - 500);
  layout->startDragAudioCDRegion(b->uniqueID(), 0, 0, 4);
  layout->dragAudioCDRegion(b->uniqueID(), 300, 0, 4);
  EXPECT_EQ(c->offset(), cOffset - 500);
  EXPECT_EQ(b->endFrameValue(), c->offset() + 300);
  EXPECT_EQ(c->fadeInLength(), 300u) << "the new overlap is an AUTO crossfade";
  EXPECT_EQ(b->fadeOutLength(), 300u);

  layout->setCursorMode(1);
  layout->startDragAudioCDRegion(b->uniqueID(), 0, 0, 0);
  layout->dragAudioCDRegion(b->uniqueID(), 5000, 0, 0);
  // The offset is still the one left by the two steps of -100, so the 5000 had no effect in cursor
  // mode 1.
  EXPECT_EQ(b->offset(), offset - 200) << "only the region shifter drags";
}

TEST_F(LayoutRegionEdits, ClampsKeepTheRules) {
  // second picks region b instead of a, and clamped is the part of delta that the layout grants.
  struct Case {
    const char* what;
    int kind;  // 0 shift, 1 left edge, 2 right edge
    bool second;
    int64_t delta, clamped;
  };
  // The limits follow from the set-up. A shift of b ends at a's offset: 88200 - 133182 = -44982.
  // b's left edge can uncover the 22050 frames before its selection, and its right edge the 132300
  // - 66150 = 66150 after it. The last case stops at -44100, b's whole length, which puts the edge
  // on b's own start.
  const Case cases[] = {
      {"the first region stops at the first-track pause", 0, false, -50000, 0},
      {"a positive shift is never cut", 0, true, 1000000, 1000000},
      {"a shift stops at the previous region's start", 0, true, -50000, -44982},
      {"a left edge stays inside the file", 1, true, -30000, -22050},
      {"a left edge stays after the first-track pause", 1, false, -10000, 0},
      {"a right edge stays inside the file", 2, true, 200000, 132300 - 66150},
      {"a right edge stays after the previous end", 2, true, -60000, -44100},
  };
  // The checks only work out a value and move nothing, which is why every case can be measured
  // from the same starting positions.
  for (const Case& c : cases) {
    const uint64_t id = (c.second ? b : a)->uniqueID();
    const int64_t got = c.kind == 0 ? layout->checkRegionShiftValue(c.delta, id, true)
                                    : layout->checkRegionExtendValue(c.delta, id, c.kind == 1 ? 0 : 1);
    EXPECT_EQ(got, c.clamped) << c.what;
  }
  auto receiver = makeRef<RecordingReceiver>();
  layout->addReceiver(receiver);
  // A shift by 0 changes no length, so the receiver must not hear of one.
  layout->shiftAudioCDRegion(a->uniqueID(), 0);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutAudioCDLengthChanged), 0u);
  layout->removeReceiver(receiver.get());
}

TEST_F(LayoutRegionEdits, NeighboursAndFramesOfOverlappingRegions) {
  // 882 frames close the gap and 200 more make the overlap: b goes from 133182 to 132100, while a
  // ends at 132300.
  layout->shiftAudioCDRegion(b->uniqueID(), -1082);  // b overlaps a by 200
  EXPECT_EQ(layout->nextRegionOverlappingLength(0), 200u);
  EXPECT_EQ(layout->prevRegionOverlappingLength(1), 200u);
  EXPECT_EQ(layout->prevRegionGapLength(1), 0u);
  const uint64_t inOverlap = b->offset() + 100;
  EXPECT_TRUE(layout->isAFrameOnAudioCDRegionOverlap(inOverlap));
  EXPECT_EQ(layout->audioCDRegionsListAt(inOverlap).size(), 2u);
  layout->doGoTo(inOverlap);
  EXPECT_EQ(layout->audioCDRegionIndexAtPlayback(), 1) << "the later region wins";
  // Takes b to 132800, 500 frames past the end of a.
  layout->shiftAudioCDRegion(b->uniqueID(), 700);
  EXPECT_EQ(layout->prevRegionGapLength(1), 500u);
  // The range leaves out its end, so the bare gap touches neither region. One frame more on each
  // side brings in the last frame of a and the first of b.
  EXPECT_EQ(layout->audioCDRegionsListInRange(a->endFrameValue(), b->offset()).size(), 0u);
  EXPECT_EQ(layout->audioCDRegionsListInRange(a->endFrameValue() - 1, b->offset() + 1).size(), 2u);
  EXPECT_EQ(a->fadeOutLength(), 0u) << "no overlap, no AUTO fade";

  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1) << "an append makes the new region current";
  // Moved to 0 before the receiver is added, so that the change to 1 below is a real one and the
  // only one it can count.
  layout->setCurrentAudioCDRegionIndex(0);
  auto receiver = makeRef<RecordingReceiver>();
  layout->addReceiver(receiver);
  EXPECT_TRUE(layout->setCurrentAudioCDRegionIndex(1));
  // The index already set and the two outside 0 to 1 are all refused without a notification, which
  // keeps the count below at 1.
  EXPECT_FALSE(layout->setCurrentAudioCDRegionIndex(1));
  EXPECT_FALSE(layout->setCurrentAudioCDRegionIndex(-1));
  EXPECT_FALSE(layout->setCurrentAudioCDRegionIndex(2));
  EXPECT_EQ(receiver->count(kXAudioCDLayoutSetCurrentAudioCDRegion), 1u);
  layout->setAudioCDRegionFadeInMode(b->uniqueID(), 1);
  EXPECT_EQ(receiver->count(kXAudioCDLayoutAudioCDRegionFadeChanged), 0u) << "AUTO already: nothing";
  layout->removeReceiver(receiver.get());
}

TEST_F(LayoutRegionEdits, TracksMovedWithRegionsNeverMeet) {
  ASSERT_TRUE(layout->setupFirstCDTrack(nullptr, kQ));
  ASSERT_TRUE(layout->splitCDTrack(nullptr, b->offset(), 1000, nullptr));
  // A track just after the first one's start, inside the first region.
  ASSERT_TRUE(layout->splitCDTrack(nullptr, kQ + 2, 0, nullptr));
  // Tracks are listed by start, here 88200, 88202 and 133182, so the one on b has index 2. The
  // reference keeps hold of that track while the edits move it.
  Ref<XAudioCDTrack> onB = layout->cdTrackAtIndex(2);
  // b cannot take its track onto or before the one inside a.
  layout->shiftAudioCDRegion(b->uniqueID(), -44982);
  EXPECT_GT(onB->cdTrackStart(), layout->cdTrackAtIndex(1)->cdTrackStart());
  // Nor can a left edge push its track onto the next one.
  Ref<XAudioCDAudioRegion> c = append(0);
  ASSERT_TRUE(layout->splitCDTrack(nullptr, c->offset(), 0, nullptr));
  // Far more than b's length, so a limit has to stop the edge; b's track must stay before the one
  // on c.
  layout->extendLeft(b->uniqueID(), 1000000);
  EXPECT_LT(onB->cdTrackStart(), layout->cdTrackAtIndex(3)->cdTrackStart());
}

TEST_F(LayoutRegionEdits, TitlesCommentsLengthsAndWillSetPoints) {
  auto receiver = makeRef<RecordingReceiver>();
  layout->addReceiver(receiver);
  Ref<UndoManager> undo = layout->undoManager();
  // Closes the group left open by the set-up, so that the count taken next is a firm base for the
  // comparison further down.
  undo->endEventGroup();
  const size_t steps = undo->undoCount();
  layout->setAudioCDRegionTitle(a->uniqueID(), "Take");
  layout->setAudioCDRegionComment(b->uniqueID(), "note");
  // Differs from the generated form only in its small t, yet newAudioCDRegionTitle passes over
  // "Take - 1" below and offers "Take - 2": titles are compared without regard to case.
  layout->setAudioCDRegionTitle(b->uniqueID(), "take - 1");
  undo->endEventGroup();
  // Three edits of two kinds share the group, and its name is that of the last one.
  EXPECT_EQ(undo->undoActionName(), "Set AudioCDRegion Title");
  EXPECT_EQ(receiver->count(kXAudioCDLayoutAudioCDRegionTextDataChanged), 3u);
  EXPECT_EQ(b->comment(), "note");
  EXPECT_EQ(layout->newAudioCDRegionTitle("Take"), "Take - 2");

  // No region has this ID, so there is nothing to prepare and the answer is false.
  EXPECT_FALSE(layout->willSetAudioCDRegionGain(987654321));
  ASSERT_TRUE(layout->willSetAudioCDRegionGain(a->uniqueID()));
  layout->setAudioCDRegionGain(a->uniqueID(), 0.5f);
  layout->setAudioCDRegionGain(a->uniqueID(), 0.25f);
  undo->endEventGroup();
  EXPECT_EQ(undo->undoCount(), steps + 2) << "the title edits' group and one for the gain series";
  EXPECT_EQ(undo->undoActionName(), "Set AudioCDRegion Gain");

  const uint64_t length = b->length();
  EXPECT_EQ(layout->setAudioCDRegionLength(b->uniqueID(), 0), length) << "0 changes nothing";
  EXPECT_EQ(layout->setAudioCDRegionLength(b->uniqueID(), 1000), 1000u);
  // The place asked for is free, 500 frames after a, so the offset comes back as it was given.
  EXPECT_EQ(layout->setAudioCDRegionOffset(b->uniqueID(), a->endFrameValue() + 500), a->endFrameValue() + 500);

  uint64_t from = 1, to = 1;
  EXPECT_EQ(layout->audioCDRegionExposedRange(b->uniqueID(), &from, &to), 0);
  // The range reaches back over the 500-frame gap to the end of a, not just to b's own offset. No
  // region follows b, so it runs on to b's end.
  EXPECT_EQ(from, a->endFrameValue());
  EXPECT_EQ(to, b->endFrameValue());
  // An unknown ID gives an error code instead of a range.
  EXPECT_EQ(layout->audioCDRegionExposedRange(987654321, &from, &to), -50);
  layout->removeReceiver(receiver.get());
}

}  // namespace
