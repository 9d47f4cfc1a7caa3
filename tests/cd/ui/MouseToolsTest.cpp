// The mouse on the CD layout's waveforms as a person uses it: region bodies
// and handles dragged with and without Shift (also pressed mid-drag, and
// with the modifiers' meaning inverted), clicks in the cutter and CD-track
// modes, each area's cursor by width and mode, track markers dragged within
// the layout's limits, and the overview, where nothing moves.
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "CDPaneTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutOverviewView.h"
#include "cd/ui/XAudioCDLayoutWaveformMarkerMenusKeeper.h"
#include "cd/ui/XAudioCDWaveformOverviewViewController.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XMarkerHeaderView.h"

namespace {

using namespace cdpanetest;

// Tests write distances in pixels and multiply by this to get the frames expected, so 12 pixels
// are 5292 frames. Exact comparisons hold only while the pane is really at this zoom step, which
// SetUp asserts.
constexpr int kStep = 441;  // 100 pixels a second: every region starts on a pixel

// Every test here starts from the same geometry: a zoom step of kStep, and a region 1 that is 100
// pixels wide with 30-pixel handles. The x values passed to regionPoint depend on it: 10 falls in
// the left handle, 50 in the body and 90 in the right handle.
class CDPaneMouse : public CDPaneFixture {
protected:
  void SetUp() override {
    CDPaneFixture::SetUp();
    makePane();
    wf()->doHZoomByFramesPerPixel(kStep);
    QApplication::processEvents();
    // These are assertions, not expectations, because with another zoom, width or handle size the
    // drags below would grab the wrong area and fail for misleading reasons.
    ASSERT_EQ(wf()->numOfFramesPerPixelID(), kStep);
    ASSERT_EQ(regionView(1)->regionFrame().width(), 100.0);
    ASSERT_EQ(regionView(1)->trimSize(), 30u);
  }
};

TEST_F(CDPaneMouse, BodyAndHandleDragsEditByThePixelsMovedInOneUndoStepEach) {
  const uint64_t id = region(1)->uniqueID();
  const uint64_t offset = region(1)->offset(), length = region(1)->length();
  const uint64_t nextOffset = region(2)->offset();

  // The body: the region and those after it move right by 12 pixels.
  size_t steps = undoSteps();
  // Three moves of 4 pixels add up to 12, or 5292 frames. Sending them separately shows that a
  // drag of several moves still records a single undo step.
  dragOnBackground(regionPoint(1, 50), {{4, {}}, {4, {}}, {4, {}}});
  EXPECT_EQ(region(1)->offset(), offset + 12 * kStep);
  EXPECT_EQ(region(2)->offset(), nextOffset + 12 * kStep);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Shift AudioCDRegion");
  layout->undoManager()->undo();
  ASSERT_EQ(region(1)->offset(), offset);

  // The right handle trims the end; the next region follows it.
  steps = undoSteps();
  // Two moves of -5 pixels take 4410 frames off the end. The next region's offset drops by the
  // same amount, so the gap between the two stays as it was.
  dragOnBackground(regionPoint(1, 90), {{-5, {}}, {-5, {}}});
  EXPECT_EQ(region(1)->length(), length - 10 * kStep);
  EXPECT_EQ(region(2)->offset(), nextOffset - 10 * kStep);
  // The trim edits the region in place: the player at index 1 still carries the ID read from the
  // region before any drag.
  EXPECT_EQ(region(1)->audioCDRegionPlayer()->uniqueID(), id);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Trim AudioCDRegion");
  layout->undoManager()->undo();
  ASSERT_EQ(region(1)->length(), length);

  // The left handle trims the start without moving the region.
  dragOnBackground(regionPoint(1, 10), {{6, {}}, {4, {}}});
  // The moves of 6 and 4 pixels hide the first 4410 frames, so start goes from 0 to 4410. This
  // trim is deliberately not undone, since the Shift drag below needs hidden audio to bring back.
  EXPECT_EQ(region(1)->length(), length - 10 * kStep);
  EXPECT_EQ(region(1)->start(), 10u * kStep);
  // With Shift it extends the start again, to the left.
  steps = undoSteps();
  // The region is now 90 pixels wide, where a handle measures 15 pixels, so x 10 still grabs the
  // left one. Moving 5 pixels left brings back half of the hidden part: start goes from 4410 to
  // 2205.
  dragOnBackground(regionPoint(1, 10), {{-5, Qt::ShiftModifier}}, Qt::ShiftModifier, Qt::ShiftModifier);
  EXPECT_EQ(region(1)->start(), 5u * kStep);
  EXPECT_EQ(region(1)->length(), length - 5 * kStep);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(layout->undoManager()->undoActionName(), "Extend AudioCDRegion");
}

TEST_F(CDPaneMouse, ShiftPressedMidDragSwitchesTrimToExtendAndInversionSwapsThem) {
  const uint64_t length = region(1)->length(), nextOffset = region(2)->offset();
  // Trim 10 pixels off the end, then with Shift held extend 5 back: the
  // extension leaves the next region where the trim put it.
  dragOnBackground(regionPoint(1, 90), {{-10, {}}, {5, Qt::ShiftModifier}}, {}, Qt::ShiftModifier);
  // The two moves net -5 pixels of length, but only the trim moved the next region, by -10. The
  // space between the two regions is therefore 5 pixels smaller than before the drag.
  EXPECT_EQ(region(1)->length(), length - 5 * kStep);
  EXPECT_EQ(region(2)->offset(), nextOffset - 10 * kStep);
  // A single undo must take back both the trim and the extension, although the drag changed its
  // kind halfway. The two assertions that follow also guarantee the starting values for the
  // inverted drags.
  layout->undoManager()->undo();
  ASSERT_EQ(region(1)->length(), length);
  ASSERT_EQ(region(2)->offset(), nextOffset);

  // Inverted: a plain drag of the right handle extends (the next region
  // stays), a Shift drag trims (it follows).
  wf()->setInvertTrimAndExtendKeyModifiers(true);
  dragOnBackground(regionPoint(1, 90), {{-10, {}}});
  EXPECT_EQ(region(1)->length(), length - 10 * kStep);
  // Length shrinks exactly as in a trim, so the next region's offset is what tells the two edits
  // apart: unchanged after an extend, moved by -10 pixels after a trim.
  EXPECT_EQ(region(2)->offset(), nextOffset);
  layout->undoManager()->undo();
  dragOnBackground(regionPoint(1, 90), {{-10, Qt::ShiftModifier}}, Qt::ShiftModifier, Qt::ShiftModifier);
  EXPECT_EQ(region(2)->offset(), nextOffset - 10 * kStep);
}

TEST_F(CDPaneMouse, ClicksPlaceThePlaybackCutInCutterModeAndSplitInTrackMode) {
  const uint64_t at = region(1)->offset() + 50 * kStep;
  // An empty list of moves makes this a press and release on one point, that is, a click. In the
  // initial cursor mode it moves the playback position and cuts nothing, hence still three
  // regions.
  dragOnBackground(regionPoint(1, 50), {});
  EXPECT_EQ(layout->currentPosition(), at);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3);

  // Mode 2 is the CD-track mode and mode 1, set further down, the cutter. The same click that only
  // moved the playback now splits a track.
  layout->setCursorMode(2);
  const int64_t tracks = layout->numOfCDTracks();
  dragOnBackground(regionPoint(1, 50), {});
  EXPECT_EQ(layout->numOfCDTracks(), tracks + 1);
  // The clicked frame lies between the starts of tracks 1 and 2, so the new track takes index 2
  // and the former one there moves up.
  EXPECT_EQ(layout->cdTrackAtIndex(2)->cdTrackStart(), at);

  // The cut adds a region while the clicked view is still handling its
  // release: the cut region keeps its view, the new one gets its own.
  layout->setCursorMode(1);
  // A QPointer turns null when its widget is destroyed, so it can show whether the clicked view
  // outlived the cut. A raw pointer would dangle, and a new view at the same address could pass
  // for the old one.
  QPointer<XAudioCDRegionWaveformView> clicked = regionView(1);
  dragOnBackground(regionPoint(1, 60), {});
  EXPECT_EQ(layout->numOfAudioCDRegions(), 4);
  // The left piece keeps index 1 and the right piece is inserted at index 2, starting at the
  // click: 60 pixels, or 26460 frames, after the left piece's start.
  EXPECT_EQ(region(2)->offset(), region(1)->offset() + 60 * kStep);
  EXPECT_EQ(wf()->numOfAudioRegionViews(), 4);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked, regionView(1));
  // Counts the widgets actually on screen rather than the controller's list, so a leftover view of
  // the uncut region would show up here as a fifth.
  int shown = 0;
  for (const QObject* o : back()->children())
    if (auto* v = dynamic_cast<const XAudioCDRegionWaveformView*>(o)) shown += v->isVisible() ? 1 : 0;
  EXPECT_EQ(shown, 4);
}

TEST_F(CDPaneMouse, EachAreaShowsTheCursorOfItsModeByWidth) {
  struct Case {
    int width;
    int32_t mode;
    const char* left;
    const char* body;
    const char* right;
  };
  // The widths sit on the limits of the handle sizes: 45 is the last without handles, 46 the first
  // with 15-pixel ones, 91 the first with 30-pixel ones. Modes 1 and 2 show one cursor across the
  // whole region, even where it is wide enough for handles.
  const Case cases[] = {
      {45, 0, "cursor_trascinatore", "cursor_trascinatore", "cursor_trascinatore"},
      {46, 0, "cursor_trimDx", "cursor_trascinatore", "cursor_trimSx"},
      {91, 0, "cursor_trimDx", "cursor_trascinatore", "cursor_trimSx"},
      {91, 1, "cursor_forbici", "cursor_forbici", "cursor_forbici"},
      {46, 2, "cursor_marker", "cursor_marker", "cursor_marker"},
  };
  XAudioCDRegionWaveformView* v = regionView(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " mode " + std::to_string(c.mode));
    layout->setCursorMode(c.mode);
    // Only the width of the frame changes. The handle size is derived from it, so trimSize must be
    // read after setRegionFrame.
    QRectF r = v->regionFrame();
    r.setWidth(c.width);
    v->setRegionFrame(r);
    const int t = int(v->trimSize());
    EXPECT_EQ(t, c.width < 46 ? 0 : c.width <= 90 ? 15 : 30);
    // Probes 2 pixels inside each edge and the middle. At width 46 these are x 2, 23 and 44, while
    // the handles cover the outer 15 pixels on each side, so each probe lands in a different area.
    for (auto [x, name] : {std::pair{2, c.left}, std::pair{c.width / 2, c.body}, std::pair{c.width - 2, c.right}}) {
      sendMouse(v, QEvent::MouseMove, QPointF(x, 5), Qt::NoButton, Qt::NoButton, {});
      const QCursor want = XAudioCDWaveformViewController::cursorNamed(name);
      // Copies of one pixmap share a cache key, so equal keys show that the view uses the very
      // image cursorNamed returns, without comparing pixels.
      EXPECT_EQ(v->cursor().pixmap().cacheKey(), want.pixmap().cacheKey()) << x << " " << name;
      EXPECT_EQ(v->cursor().hotSpot(), want.hotSpot());
    }
  }
  EXPECT_EQ(XAudioCDWaveformViewController::cursorNamed("cursor_marker").hotSpot(), QPoint(16, 8));
  EXPECT_EQ(XAudioCDWaveformViewController::cursorNamed("cursor_forbici").hotSpot(), QPoint(10, 10));
  EXPECT_EQ(XAudioCDWaveformViewController::cursorNamed("cursor_trimSx").hotSpot(), QPoint(14, 10));
}

// Drags a marker view's flag by dx pixels in steps of 5.
void dragMarker(XAudioMarkerViewController* vc, int dx) {
  QWidget* h = vc->headerView();
  const QPointF at(vc->headerImageOrigin(), 4);
  sendMouse(h, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, {});
  const QPointF global = h->mapToGlobal(at);
  // The last step is cut short so that moved lands exactly on dx and the loop ends: 12 goes 5, 10,
  // 12 and -10 goes -5, -10. With dx 0 no move is sent.
  for (int moved = 0; moved != dx;) {
    moved += dx > 0 ? std::min(5, dx - moved) : std::max(-5, dx - moved);
    // The flag follows the pointer: positions are measured where the press was.
    const QPointF local = h->mapFromGlobal(global + QPointF(moved, 0));
    sendMouse(h, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton, {});
  }
  // The header may have moved with the flag since the last event, so the release point is mapped
  // again from the global position.
  sendMouse(h, QEvent::MouseButtonRelease, h->mapFromGlobal(global + QPointF(dx, 0)), Qt::LeftButton, Qt::NoButton, {});
  QApplication::processEvents();
}

TEST_F(CDPaneMouse, TrackMarkersDragWithinTheLayoutsLimitsInOneStep) {
  Ref<XAudioCDTrack> t = layout->cdTrackAtIndex(1);
  const uint64_t start = t->cdTrackStart(), first = t->cdTrackFirstFrame();
  size_t steps = undoSteps();
  // 20 pixels arrive as four moves of 5, yet must leave one undo step. The drag also makes the
  // dragged track the current one.
  dragMarker(wf()->cdTrackStartMarkerViewsArray()[1].get(), 20);
  EXPECT_EQ(t->cdTrackStart(), start + 20 * kStep);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(layout->currentCDTrackIndex(), 1);
  EXPECT_EQ(wf()->cdTrackStartMarkerViewsArray()[1]->frameX(), double((start + 20 * kStep) / kStep));
  layout->undoManager()->undo();
  ASSERT_EQ(t->cdTrackStart(), start);

  // The pause moves its first frame; the layout keeps it before the start.
  steps = undoSteps();
  dragMarker(wf()->cdTrackPauseMarkerViewsArray()[1].get(), -10);
  EXPECT_EQ(t->cdTrackFirstFrame(), first - 10 * kStep);
  EXPECT_EQ(undoSteps(), steps + 1);
  // 300 pixels are 132300 frames, three seconds at 44100 Hz. The check is an upper limit, not an
  // exact position, because the layout decides where the pause stops.
  dragMarker(wf()->cdTrackPauseMarkerViewsArray()[1].get(), 300);
  EXPECT_LE(t->cdTrackFirstFrame(), t->cdTrackStart()) << "limited by the layout";

  // A start dragged onto the next track's start leaves a track without
  // length: the check at the release warns.
  alerts.shown.clear();
  dragMarker(wf()->cdTrackStartMarkerViewsArray()[1].get(), 400);
  EXPECT_FALSE(alerts.shown.empty());
}

TEST_F(CDPaneMouse, MarkerMenusFollowTheTrackFromEitherMarker) {
  Ref<XAudioCDTrack> t = layout->cdTrackAtIndex(1);
  auto* keeper = dynamic_cast<XAudioCDLayoutWaveformMarkerMenusKeeper*>(wf()->markerMenusKeeper());
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->audioCDLayoutGUI()->audioCDLayout().get(), layout.get());
  // sendEvent has to return while the menu is still up, so this relies on the menu being opened
  // without blocking. The result is null when no popup is active.
  auto openMenu = [](XAudioMarkerViewController* vc) -> QMenu* {
    QWidget* h = vc->headerView();
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), h->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(h, &e);
    QApplication::processEvents();
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return m;
  };
  // Items are found by action name because their texts change with the track's state, as with Lock
  // and Unlock. Returns null when the menu has no such action.
  auto item = [](QMenu* m, const char* action) -> QAction* {
    for (QAction* a : m->actions())
      if (XAudioTransportWaveformMarkerMenusKeeper::actionName(a) == QLatin1String(action)) return a;
    return nullptr;
  };
  // Held here: removing the track drops the pane's views of it.
  Ref<XAudioMarkerViewController> startRef = wf()->cdTrackStartMarkerViewsArray()[1];
  Ref<XAudioMarkerViewController> pauseRef = wf()->cdTrackPauseMarkerViewsArray()[1];
  XAudioMarkerViewController* startView = startRef.get();
  XAudioMarkerViewController* pauseView = pauseRef.get();
  QMenu* m = openMenu(startView);
  ASSERT_TRUE(m);
  EXPECT_EQ(m, startView->menu()) << "each marker view holds its own copy";
  // Each action carries the ID of the track's start marker, not a pointer. An ID can outlive its
  // track, which matters for the old menu copy used at the end.
  for (QAction* a : m->actions()) {
    if (!a->isSeparator()) {
      EXPECT_EQ(a->data().toLongLong(), int64_t(t->cdTrackStartMarker()->markerID()));
    }
  }
  // Read before triggering, so the test works from either initial state. The text names what the
  // click will do, not the present state: a locked pause offers Unlock.
  const bool locked = t->cdTrackPauseLocked();
  EXPECT_EQ(item(m, "lockUnlockCDTrack:")->text().toStdString(),
            locked ? "Unlock CD-Track Pause" : "Lock CD-Track Pause");
  item(m, "lockUnlockCDTrack:")->trigger();
  m->close();
  EXPECT_EQ(t->cdTrackPauseLocked(), !locked);

  m = openMenu(pauseView);
  ASSERT_TRUE(m);
  // The expected texts are swapped from those above, since the lock was just toggled through the
  // other marker's menu. Both menus must read the track's state, not keep their own.
  EXPECT_EQ(item(m, "lockUnlockCDTrack:")->text().toStdString(),
            !locked ? "Unlock CD-Track Pause" : "Lock CD-Track Pause");
  const int64_t mode = t->cdTrackPreGapMode();
  EXPECT_EQ(item(m, "pregapModeToAUTO:")->text().toStdString(),
            mode != 0 ? "Set PregapMode To MANUAL" : "Set PregapMode To AUTO");
  item(m, "pregapModeToAUTO:")->trigger();
  // The item toggles: any nonzero mode goes to 0, and 0 goes to 1.
  EXPECT_EQ(t->cdTrackPreGapMode(), mode != 0 ? 0 : 1);
  item(m, "playbackToCDTrack:")->trigger();
  EXPECT_EQ(layout->currentPosition(), t->cdTrackFirstFrame()) << "the pause marker goes to the pause";
  m->close();
  m = openMenu(startView);
  item(m, "playbackToCDTrack:")->trigger();
  EXPECT_EQ(layout->currentPosition(), t->cdTrackStart());
  item(m, "deleteCDTrack:")->trigger();
  m->close();
  EXPECT_EQ(layout->numOfCDTracks(), 2);

  // The views of the removed track are gone; an old copy of its menu acts
  // on nothing.
  QMenu* stale = startView->menu();
  // Emitting the signal runs the update that precedes a real opening, without putting the menu on
  // screen.
  emit stale->aboutToShow();
  EXPECT_FALSE(item(stale, "lockUnlockCDTrack:")->isEnabled());
  EXPECT_FALSE(item(stale, "pregapModeToAUTO:")->isEnabled());
  const uint64_t pos = layout->currentPosition();
  // These two items are judged by their effect, not their enabled state: neither the position nor
  // the number of tracks may change.
  item(stale, "playbackToCDTrack:")->trigger();
  item(stale, "deleteCDTrack:")->trigger();
  EXPECT_EQ(layout->currentPosition(), pos);
  EXPECT_EQ(layout->numOfCDTracks(), 2);
}

// Tests the overview by itself, in its own widget and without the pane that CDPaneMouse builds.
class CDOverviewMouse : public CDPaneFixture {
protected:
  void SetUp() override {
    CDPaneFixture::SetUp();
    overview = makeRef<XAudioCDLayoutOverviewView>();
    widget.reset(overview->view());
    // The widget gets its size and is shown before the layout is set, so the visible width is
    // already settled when the overview has to fit the layout into it.
    widget->resize(kWidth, 170);
    widget->show();
    QApplication::processEvents();
    overview->setAudioTransportUser(layout);
    QApplication::processEvents();
  }
  // The widget goes first, then the overview behind it, and last the base fixture that set up the
  // layout both show.
  void TearDown() override {
    widget.reset();
    overview = {};
    CDPaneFixture::TearDown();
  }
  XAudioCDWaveformOverviewViewController* ov() const { return overview->audioCDWaveformOverviewViewController(); }
  Ref<XAudioCDLayoutOverviewView> overview;
  std::unique_ptr<QWidget> widget;
};

TEST_F(CDOverviewMouse, TheOverviewFitsAndItsDragsMoveNothingAndRecordNothing) {
  const float width = float(ov()->scrollView()->visibleWidth());
  // The step is the layout's frames divided by the visible width, truncated: 1000000 frames over
  // 900 pixels would give 1111.
  EXPECT_EQ(ov()->numOfFramesPerPixelID(), int32_t(float(layout->numOfFrames()) / width));
  EXPECT_TRUE(ov()->envelopeCntrlsHidden());
  XAudioCDRegionWaveformView* v = ov()->regionViewAt(1);
  ASSERT_TRUE(v && v->isVisible());
  // The qualified call asks XWaveformView's own version, bypassing any override in the region
  // view.
  EXPECT_FALSE(v->XWaveformView::drawEnvelope());
  const uint64_t offset = region(1)->offset();
  const size_t steps = undoSteps();
  QWidget* back = ov()->view();
  // The point is kept in the background's coordinates and mapped into the region view for each
  // event, so the pointer's path would stay right even if the view moved.
  const QPoint p = v->geometry().center();
  sendMouse(v, QEvent::MouseButtonPress, v->mapFrom(back, p), Qt::LeftButton, Qt::LeftButton, {});
  for (int dx : {10, 20, 30})
    sendMouse(v, QEvent::MouseMove, v->mapFrom(back, p + QPoint(dx, 0)), Qt::NoButton, Qt::LeftButton, {});
  sendMouse(v, QEvent::MouseButtonRelease, v->mapFrom(back, p + QPoint(30, 0)), Qt::LeftButton, Qt::NoButton, {});
  QApplication::processEvents();
  settle();
  EXPECT_EQ(region(1)->offset(), offset);
  EXPECT_EQ(undoSteps(), steps) << "a drag in the overview records no step";
  // The press still acts as a click: it makes region 1 current and moves the playback. The
  // position expected below comes from the press point, and its tolerance of one pixel would not
  // admit the release point 30 pixels further on.
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  EXPECT_NEAR(double(layout->currentPosition()),
              double(offset) + double(v->mapFrom(back, p).x() +
                                      (v->regionFrame().x() - ov()->view()->visibleOriginX() - v->geometry().x())) *
                                   double(ov()->numOfFramesPerPixel()),
              double(ov()->numOfFramesPerPixel()));
  // An empty optional means the overview offers no cursor for the region.
  EXPECT_FALSE(ov()->waveformViewCurrentCursor(v, 0, 0).has_value());

  // Track markers stay put.
  Ref<XAudioCDTrack> t = layout->cdTrackAtIndex(1);
  const uint64_t start = t->cdTrackStart();
  XAudioMarkerViewController* m = ov()->cdTrackStartMarkerViewsArray()[1].get();
  QWidget* h = m->headerView();
  // Plain local coordinates are enough here, unlike in dragMarker, because the flag is expected to
  // stay where it is.
  sendMouse(h, QEvent::MouseButtonPress, QPointF(1, 3), Qt::LeftButton, Qt::LeftButton, {});
  sendMouse(h, QEvent::MouseMove, QPointF(40, 3), Qt::NoButton, Qt::LeftButton, {});
  sendMouse(h, QEvent::MouseButtonRelease, QPointF(40, 3), Qt::LeftButton, Qt::NoButton, {});
  settle();
  EXPECT_EQ(t->cdTrackStart(), start);
  // Compared with the count taken before the region drag, so neither of the two drags may have
  // recorded a step.
  EXPECT_EQ(undoSteps(), steps);
}

}  // namespace
