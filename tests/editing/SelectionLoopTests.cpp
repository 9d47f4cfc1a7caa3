// The selection and its mouse gesture, the cycle modes, the loop markers
// with their locks and the loop tool window.
#include <gtest/gtest.h>

#include "audiofile/XAudioMarker.h"
#include "core/XKeyboardUtilities.h"
#include "editing/TransportTestSupport.h"

using brevtest::FakeLoopTool;
using brevtest::MessageLog;
using brevtest::TestTransport;

namespace {
constexpr uint64_t kShift = XKeyboardUtilities::kShiftKeyFlag;
}

// One table for the drag gesture: start, moves, end, with the fake hook
// snapping to hundreds.
TEST(SelectionGesture, DragTable) {
  struct Case {
    const char* name;
    uint64_t selStart, selLength;  // selection before the gesture
    uint64_t playhead;
    uint64_t down, move, up;
    uint64_t mods;
    uint64_t expStart, expEnd;
    uint64_t expPlayhead;
  };
  const Case cases[] = {
      // A fresh drag snaps both edges; the play head outside jumps to the start.
      {"fresh drag", 0, 0, 90000, 1234, 5678, 5678, 0, 1200, 5600, 1200},
      // Backwards drag: the anchor is the end.
      {"backward drag", 0, 0, 2000, 5678, 1234, 1234, 0, 1200, 5600, 2000},
      // A click without drag and without selection moves the play head to the snapped point.
      {"click", 0, 0, 0, 4321, 4321, 4321, 0, 0, 0, 4300},
      // A click with a selection does not move the play head.
      {"click with selection", 1000, 500, 1200, 4321, 4321, 4321, 0, 1000, 1500, 1200},
      // A drag to the anchor collapses the selection; nothing moves then.
      {"drag back to anchor", 1000, 500, 1200, 4000, 4321, 4000, 0, 4000, 4000, 1200},
      // Shift at the start: the end is the anchor, the start moves; only the moved edge snaps.
      {"shift at start", 1000, 4055, 2000, 1000, 2555, 2555, 0 + kShift, 2500, 5055, 2500},
      // Shift after the end extends the end from the start.
      {"shift after end", 1050, 1000, 1100, 7777, 7777, 7777, kShift, 1050, 7700, 1100},
      // Shift without a selection starts from the previous marker (0 here).
      {"shift no selection", 0, 0, 0, 3333, 3333, 3333, kShift, 0, 3333, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = makeRef<TestTransport>(100000);
    t->snap = 100;
    t->setAudioSelection(c.selStart, c.selLength);
    t->setPlaybackPosition(c.playhead);
    t->startAudioSelectionChange(c.down, 1, c.mods);
    // The views send moves only when the mouse moves.
    if (c.move != c.down) t->applyAudioSelectionChange(c.move, 1, c.mods);
    if (c.up != c.move) t->applyAudioSelectionChange(c.up, 1, c.mods);
    t->endAudioSelectionChange(c.up, 1, c.mods);
    EXPECT_EQ(t->audioSelectionStart(), c.expStart);
    EXPECT_EQ(t->audioSelectionEnd(), c.expEnd);
    EXPECT_EQ(t->currentPosition(), c.expPlayhead);
    if (t->isThereAudioSelection()) {
      EXPECT_EQ(t->audioSelectionChannelID(), 1);
    }
    t->dispose();
  }
}

TEST(SelectionGesture, MessagesOfOneDrag) {
  auto t = makeRef<TestTransport>(100000);
  auto log = makeRef<MessageLog>();
  t->addReceiver(log);
  t->startAudioSelectionChange(100, -1, 0);
  t->applyAudioSelectionChange(300, -1, 0);
  t->endAudioSelectionChange(300, -1, 0);
  EXPECT_EQ(log->count(kXAudioTransportUserStartAudioSelectionChange), 1u);
  EXPECT_EQ(log->count(kXAudioTransportUserEndAudioSelectionChange), 1u);
  EXPECT_EQ(log->count(kXAudioTransportUserAudioSelectionChanged), 1u) << "the end changed nothing";
  EXPECT_EQ(log->messages.back(), kXAudioTransportUserEndAudioSelectionChange);
  t->dispose();
}

TEST(SelectionSetters, ClampsExtendsAndLimits) {
  auto t = makeRef<TestTransport>(10000);
  t->setAudioSelection(9000, 5000);
  EXPECT_EQ(t->audioSelectionEnd(), 10000u) << "clamped to the length";
  EXPECT_EQ(t->limitIntoAudioSelection(100), 9000u);
  EXPECT_EQ(t->limitIntoAudioSelection(20000), 10000u);
  t->cleanAudioSelection();
  EXPECT_EQ(t->limitIntoAudioSelection(20000), 20000u);
  EXPECT_EQ(t->getPositionByAutoZero(5), -1);

  t->setAudioSelection(1000, 1000);  // 1000..2000, middle 1500
  t->extendAudioSelectionTo(1500, 0);
  EXPECT_EQ(t->audioSelectionStart(), 1500u) << "the exact middle moves the start";
  EXPECT_EQ(t->audioSelectionEnd(), 2000u);
  t->extendAudioSelectionTo(1900, 0);
  EXPECT_EQ(t->audioSelectionEnd(), 1900u);
  t->extendAudioSelectionTo(500, 0);
  EXPECT_EQ(t->audioSelectionStart(), 500u);
  EXPECT_EQ(t->audioSelectionEnd(), 1900u);

  t->cleanAudioSelection();  // with the cycle on, the selection would bound the play head
  t->setPlaybackPosition(4000);
  t->setAudioSelectionFromPlaybackTo(3000, 0);
  EXPECT_EQ(t->audioSelectionStart(), 3000u);
  EXPECT_EQ(t->audioSelectionEnd(), 4000u);

  t->addGenericMarkerAt(6000);
  t->addAudioFileRegion(8000, 100, {}, true);
  t->setAudioSelectionToRegionBetweenMarkers(7000);
  EXPECT_EQ(t->audioSelectionStart(), 6000u);
  EXPECT_EQ(t->audioSelectionEnd(), 8000u);
  t->setAudioSelectionToAll();
  EXPECT_EQ(t->audioSelectionLength(), 10000u);
  t->dispose();
}

TEST(Cycle, ModesFollowSelectionAndLoop) {
  auto t = makeRef<TestTransport>(50000);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleAll);
  EXPECT_EQ(t->cycleEnd(), 50000u);
  t->setCycle(kXAudioTransportUserCycleSelection, 100, 0);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleAll) << "an empty selection cycle is the whole source";
  EXPECT_EQ(t->cycleLength(), 50000u);
  t->setCycle(kXAudioTransportUserCycleLoop, 0, 0);
  EXPECT_EQ(t->cycleLength(), 50000u) << "no forward loop: the whole source";
  t->setAudioLoop(true, 1000, 2000);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleLoop);
  EXPECT_EQ(t->cycleStart(), 1000u);
  EXPECT_EQ(t->cycleEnd(), 3000u);
  t->setAudioSelection(5000, 10);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleSelection);
  EXPECT_EQ(t->cycleEnd(), 5010u);
  t->setCycle(kXAudioTransportUserCycleOff, 5, 5);
  EXPECT_EQ(t->cycleLength(), 0u);
  EXPECT_EQ(t->cycleEnd(), t->cycleStart());
  t->dispose();
}

TEST(LoopMarkers, LocksAndLockedLengthMoveIn64Bits) {
  // Past 2^24 frames single precision cannot hold every frame: the moves
  // must land exactly.
  const uint64_t big = (uint64_t(1) << 30) + 1;
  auto t = makeRef<TestTransport>(uint64_t(1) << 32);
  auto log = makeRef<MessageLog>();
  t->addReceiver(log);
  t->setAudioLoop(true, big, 1001);
  EXPECT_EQ(t->audioLoopStart(), big);
  EXPECT_EQ(t->audioLoopEnd(), big + 1001);
  t->setLockAudioLoopLength(true);
  t->setAudioLoopStart(big + 100);
  EXPECT_EQ(t->audioLoopStart(), big + 100);
  EXPECT_EQ(t->audioLoopEnd(), big + 1101) << "the locked length moves the end by the same delta";
  t->setAudioLoopEnd(big + 1102);
  EXPECT_EQ(t->audioLoopStart(), big + 101);

  t->setLockAudioLoopEnd(true);
  EXPECT_FALSE(t->willMoveAudioLoopStart(0)) << "end and length locked hold the start";
  t->setAudioLoopStart(5);
  EXPECT_EQ(t->audioLoopStart(), big + 101);
  t->setLockAudioLoopLength(false);
  t->setAudioLoopStart(big + 7);
  EXPECT_EQ(t->audioLoopStart(), big + 7);
  t->setLockAudioLoopStart(true);
  EXPECT_FALSE(t->willMoveAudioLoopStart(0));
  EXPECT_FALSE(t->willMoveAudioLoopEnd(0));
  EXPECT_EQ(log->count(kXAudioTransportUserAudioLoopStartLocked), 1u);
  EXPECT_EQ(log->count(kXAudioTransportUserAudioLoopEndLocked), 1u);
  EXPECT_GE(log->count(kXAudioTransportUserAudioLoopStartChanged), 3u);
  EXPECT_EQ(t->markerByType(kXAudioMarkerTypeLoopStart).get(), t->loopStartMarker().get());
  EXPECT_EQ(t->markerByType(kXAudioMarkerTypePlayback).get(), t->playbackMarker().get());
  EXPECT_FALSE(t->markerByType(kXAudioMarkerTypeGeneric));
  t->dispose();
}

TEST(LoopToolWindow, ShowHideRestoreRules) {
  Ref<FakeLoopTool> made;
  std::string nib;
  XLoopWindowTool::setMaker([&](std::string_view n) -> Ref<XLoopWindowTool> {
    nib = std::string(n);
    made = makeRef<FakeLoopTool>();
    return made;
  });
  auto t = makeRef<TestTransport>(10000);
  t->showLoopWindowTool(true);
  EXPECT_FALSE(made) << "loop off: nothing";
  t->toggleLoopWindow();
  EXPECT_FALSE(made);

  t->setAudioLoop(true, 100, 200);
  t->setAudioSelection(10, 10);
  t->toggleLoopWindow();
  ASSERT_TRUE(made);
  EXPECT_EQ(nib, "XAudioLoopWindowTool");
  EXPECT_EQ(made->transport, t.get());
  EXPECT_TRUE(t->isLoopToolWindowVisible());
  EXPECT_FALSE(t->isThereAudioSelection()) << "showing the tool clears the selection";
  t->hideLoopToolWindow();
  EXPECT_FALSE(t->isLoopToolWindowVisible());
  EXPECT_TRUE(t->audioLoopWindowToolWasVisible());
  t->restoreLoopToolWindow();
  EXPECT_TRUE(t->isLoopToolWindowVisible());
  EXPECT_EQ(made->shows, 2) << "one window, shown again";
  t->toggleLoopWindow();
  EXPECT_FALSE(t->isLoopToolWindowVisible());
  t->hideLoopToolWindow();
  EXPECT_FALSE(t->audioLoopWindowToolWasVisible());
  t->restoreLoopToolWindow();
  EXPECT_FALSE(t->isLoopToolWindowVisible());
  t->restoreLoopToolWindow();
  t->showLoopWindowTool(true);
  t->dispose();
  EXPECT_FALSE(made->visible) << "dispose hides the tool";
  XLoopWindowTool::setMaker({});
}
