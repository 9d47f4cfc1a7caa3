// The waveform controller's answers to the messages of its source and of the
// source's time-poll broadcaster, the playback cursor's paging and a slave
// transport that follows it.
#include <QTest>
#include <cmath>
#include <functional>

#include "WaveformTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/XController.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "ui/waveform/XAudioMarkerViewController.h"

using namespace wftest;

namespace {

// Each test runs on a two-channel file of 1000000 frames at 100 frames per pixel, so the document
// is 10000 pixels wide and the 1000-pixel view shows a tenth of it. The file's own messages come
// from the player `p`. Position ticks come from the separate broadcaster `ticks`, with the player
// as their parameter.
class Messages : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 100);
    p = player(sox("long.wav", "-r 44100 -c 2 -b 16", "1000000s sine 300 vol 0.5"));
    ticks = makeRef<XController>();
    p->setTimePollerBrodcaster(ticks);
    attach(p);
    controller->doHZoomByFramesPerPixel(100);
  }
  void fromSource(const char* m, const CfRef& prms = {}) { p->broadcastMessageToReceivers(m, prms); }
  // Sets the player's position first, then broadcasts the same value, so a receiver that reads the
  // player and one that reads the number agree.
  void tick(uint64_t position) {
    p->setCurrentPosition(position);
    ticks->broadcastMessageToReceivers(CfRef(p), kXAudioGeneratorCurrentPositionChanged,
                                       CfNumber::fromInt64(int64_t(position)));
  }
  static Ref<CfDictionary> with(const char* key, const CfRef& v) {
    Ref<CfDictionary> d = CfDictionary::make();
    d->setObject(key, v);
    return d;
  }
  double origin() const { return controller->scrollView()->originX(); }
  // Left edge of the cursor's view. It lies 5.5 pixels left of the position and is truncated to a
  // whole pixel: at 100 frames per pixel, frame 500000 gives 5000 - 5.5 = 4994.5, so 4994.
  double cursorLeft() const { return controller->playbackMarkerViewController()->frameX(); }
  Ref<XAudioFilePlayer> p;
  Ref<XController> ticks;
};

TEST_F(Messages, OneTableOfMessagesAndWhatTheViewDoes) {
  // One row of the table: `setup` prepares state after the common reset, `send` triggers the
  // message either directly or through a player call that leads to it, and `check` looks at the
  // controller. `what` names the row in a failure.
  struct Case {
    const char* what;
    std::function<void()> setup, send;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"position from the source scrolls it into view",
       [&] {
         controller->scrollView()->setOriginX(5000);
         p->setCurrentPosition(0);
       },
       [&] { fromSource(kXAudioGeneratorCurrentPositionChanged); },
       [&] {
         // The origin was 5000 and the position is 0, so the view has to come all the way back.
         // The cursor then hangs over the left edge, because -5.5 truncates to -5.
         EXPECT_EQ(origin(), 0.0);
         EXPECT_EQ(cursorLeft(), std::trunc(-5.5));
       }},
      {"horizontal zoom in centres the position", [&] { p->setCurrentPosition(500000); },
       [&] { fromSource(kXAudioTransportUserDoHZoomIn); },
       [&] {
         // From 100 the step drops to 64, a multiple of 32. The position then lies at 500000 / 64
         // = 7812.5, and taking off half the view gives an origin of 7312.
         EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
         EXPECT_EQ(origin(), std::trunc(500000.0 / 64 - 500));
       }},
      {"horizontal zoom out", [] {}, [&] { fromSource(kXAudioTransportUserDoHZoomOut); },
       [&] { EXPECT_EQ(controller->numOfFramesPerPixelID(), 110); }},
      {"vertical zoom in and out", [] {},
       [&] {
         // Each vertical step doubles or halves the factor: 1, 2, 4 and back to 2.
         fromSource(kXAudioTransportUserDoVZoomIn);
         fromSource(kXAudioTransportUserDoVZoomIn);
         fromSource(kXAudioTransportUserDoVZoomOut);
       },
       [&] { EXPECT_EQ(controller->yZoomFactor(), 2.0f); }},
      {"zoom on the selection", [&] { p->setAudioSelection(100000, 200000); },
       [&] { fromSource(kXAudioTransportUserDoZoomOnSelection); },
       [&] {
         // The second argument of the selection is a length, so it covers frames 100000 to 300000
         // with its centre at 200000. 200000 frames over 1000 pixels need 200 frames per pixel,
         // which the multiple-of-32 rule brings down to 192. The origin is 1041.67 - 500,
         // truncated to 541.
         EXPECT_EQ(controller->numOfFramesPerPixelID(), 192);
         EXPECT_EQ(origin(), std::trunc(200000.0 / 192 - 500));
       }},
      {"full zoom out both ways", [&] { controller->doVZoomIn(); },
       [&] { fromSource(kXAudioTransportUserDoHVMaxZoomOut); },
       [&] {
         EXPECT_EQ(controller->numOfFramesPerPixelID(), 1000);
         EXPECT_EQ(controller->yZoomFactor(), 1.0f);
       }},
      {"a generic marker added", [] {}, [&] { p->addGenericMarkerAt(30000); },
       [&] {
         ASSERT_EQ(controller->markerViewsList(1).size(), 1u);
         // List 1 holds the generic markers. Frame 30000 lies at pixel 300, and the marker's view
         // is placed like the cursor's, 5.5 pixels to the left, at 294.
         EXPECT_EQ(controller->markerViewsList(1)[0]->frameX(), std::trunc(300 - 5.5));
       }},
      {"an added marker whose parameter is a plain string", [] {},
       [&] { fromSource(kXAudioTransportUserGenericMarkerAdded, CfString::fromUTF8("m")); },
       [&] { EXPECT_TRUE(controller->markerViewsList(1).empty()); }},
      {"all generic markers removed",
       [&] {
         p->addGenericMarkerAt(1000);
         p->addGenericMarkerAt(2000);
       },
       [&] { p->removeAllGenericMarkers(); }, [&] { EXPECT_TRUE(controller->markerViewsList(1).empty()); }},
      {"a region added, then all removed", [&] { p->addAudioFileRegion(1000, 5000, CfString::fromUTF8("r"), true); },
       [&] {
         // Adding a region puts one view in list 2. The removal has to leave both region lists, 2
         // and 3, empty.
         ASSERT_EQ(controller->markerViewsList(2).size(), 1u);
         p->removeAllAudioFileRegions();
       },
       [&] {
         EXPECT_TRUE(controller->markerViewsList(2).empty());
         EXPECT_TRUE(controller->markerViewsList(3).empty());
       }},
      {"the loop's start moved", [&] { p->setAudioLoop(true, 100000, 100000); }, [&] { p->setAudioLoopStart(150000); },
       [&] {
         XAudioMarkerViewController* vc = controller->loopStartMarkerViewController();
         EXPECT_EQ(vc->frameX(), std::trunc(1500 - 5.5));
         EXPECT_FALSE(vc->hidden());
       }},
      {"a selection change suspends following and shows the selection", [] {},
       [&] {
         p->startAudioSelectionChange(1000, -1, 0);
         p->applyAudioSelectionChange(9000, -1, 0);
       },
       [&] {
         // Following stays suspended until the selection change ends. The end is sent here, inside
         // the check, because the reset between rows does not restore following and a later row
         // would start with it off.
         EXPECT_FALSE(controller->followRealTimeMarkerScrolling());
         EXPECT_EQ(view->audioSelection().end(), 9000u);
         p->endAudioSelectionChange(9000, -1, 0);
         EXPECT_TRUE(controller->followRealTimeMarkerScrolling());
       }},
      {"dragging a loop marker suspends following, the cursor does not", [&] { p->setAudioLoop(true, 100000, 100000); },
       [&] { fromSource(kXAudioTransportUserStartDraggingMarker, with("draggedMarker", CfRef(p->playbackMarker()))); },
       [&] {
         // The playback cursor's own drag leaves following on, and the loop marker's drag turns it
         // off. The dictionary's marker decides, since both messages have the same name.
         EXPECT_TRUE(controller->followRealTimeMarkerScrolling());
         fromSource(kXAudioTransportUserStartDraggingMarker, with("draggedMarker", CfRef(p->loopStartMarker())));
         EXPECT_FALSE(controller->followRealTimeMarkerScrolling());
         fromSource(kXAudioTransportUserEndDraggingMarker, with("draggedMarker", CfRef(p->loopStartMarker())));
         EXPECT_TRUE(controller->followRealTimeMarkerScrolling());
       }},
      {"another sender is not heard", [&] { controller->scrollView()->setOriginX(5000); },
       [&] { makeRef<XController>()->broadcastMessageToReceivers(kXAudioTransportUserDoHVMaxZoomOut); },
       [&] {
         // A controller the view was never attached to sends a full zoom out. Had it been heard,
         // the step would be 1000 instead of 100.
         EXPECT_EQ(controller->numOfFramesPerPixelID(), 100);
         EXPECT_EQ(origin(), 5000.0);
       }},
      {"the file changed: rebuilt and fitted", [&] { p->addGenericMarkerAt(1000); },
       [&] { fromSource(kXAudioFilePlayerAudioFileChanged); },
       [&] {
         // One marker view, not two: the rebuild replaces the old views instead of adding to them.
         // The step goes from 100 to 1000, which fits the whole file in the view.
         EXPECT_EQ(controller->markerViewsList(1).size(), 1u);
         EXPECT_EQ(controller->numOfFramesPerPixelID(), 1000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one fixture, so zoom, scroll offset, markers, regions, loop and selection are
    // put back before each of them. The playback position is not, so a row that depends on it sets
    // it in its own `setup`.
    controller->doHZoomByFramesPerPixel(100);
    controller->doVFullZoomOut();
    controller->scrollView()->setOriginX(0);
    p->removeAllGenericMarkers();
    p->removeAllAudioFileRegions();
    p->setAudioLoopOn(false);
    p->cleanAudioSelection();
    c.setup();
    c.send();
    c.check();
  }
}

TEST_F(Messages, TicksMoveTheCursorAndPageOnlyInFollowMode) {
  // Follow mode 0: the cursor moves every tick, the view never scrolls.
  controller->setPlaybackCursorFollowMode(0);
  // The extra 550 frames are 5.5 pixels at this zoom and cancel the cursor's offset: 1015.5 - 5.5
  // = 1010 exactly, just beyond the right edge of a view that shows pixels 0 to 1000.
  tick(101550);
  EXPECT_EQ(cursorLeft(), 1010.0);
  EXPECT_EQ(origin(), 0.0);
  // Follow mode 1: a cursor leaving the right edge turns the page.
  controller->setPlaybackCursorFollowMode(1);
  // The position is the same as before, yet the page turns: the decision is made on each tick from
  // where the cursor is, not from how far it moved. The new origin is the cursor's left edge.
  tick(101550);
  EXPECT_EQ(origin(), 1010.0);
  tick(120000);  // on the page: no scroll
  EXPECT_EQ(origin(), 1010.0);
  // Sent back before the page: centred where possible, else to 0.
  tick(30000 + 550);
  // The cursor is at 300, and 300 - 500 would be negative, so the origin stops at 0.
  EXPECT_EQ(origin(), 0.0);
  controller->scrollView()->setOriginX(5000);
  tick(400000 + 550);
  // Here the cursor at 4000 lies left of the origin 5000, and there is room to centre it, at 3500.
  EXPECT_EQ(origin(), std::trunc(4000.0 - 500));
  // While a loop marker is dragged the running cursor moves no page.
  p->setAudioLoop(true, 100000, 100000);
  Ref<CfDictionary> d = with("draggedMarker", CfRef(p->loopStartMarker()));
  fromSource(kXAudioTransportUserStartDraggingMarker, d);
  const double before = origin();
  tick(800000);
  // The cursor itself still moves during the drag, to 7994, far outside the page that starts at
  // 3500.
  EXPECT_EQ(origin(), before);
  EXPECT_EQ(cursorLeft(), std::trunc(8000 - 5.5));
  fromSource(kXAudioTransportUserEndDraggingMarker, d);
  // The setting's change reaches the controller.
  manager->setPlaybackCursorFollowMode(0);
  EXPECT_EQ(controller->playbackCursorFollowMode(), 0);
}

TEST_F(Messages, ASlaveFollowsTheCursorAndZoomingNeverPages) {
  Ref<XAudioFilePlayer> slave = player(sox("slave.wav", "-r 44100 -c 1 -b 16", "1000000s sine 200"));
  controller->setSlaveAudioTransportUser(slave);
  controller->setPlaybackCursorFollowMode(1);
  tick(250000);
  // The slave has the same number of frames as the master, so the position carries over unchanged.
  EXPECT_EQ(slave->currentPosition(), 250000u);
  const double o = origin();
  controller->doHZoomByFramesPerPixel(50);
  // Halving the step doubles the cursor's pixel from 2500 to 5000. That is beyond the page the
  // tick had turned to, so a tick here would scroll, while the zoom must leave the origin alone.
  EXPECT_EQ(cursorLeft(), std::trunc(5000 - 5.5));
  EXPECT_EQ(origin(), o);  // zooming places the cursor without paging
}

}  // namespace
