// The CD layout's waveform pane built from the real model: region views in
// their lanes at every zoom step, the picture they draw, the track markers
// over them, and what each of the layout's messages does to them.
#include <QImage>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <map>
#include <set>

#include "CDPaneTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "cd/ui/XAudioCDRegionViewController.h"
#include "ui/waveform/XAudioMarkerViewController.h"

namespace {

using namespace cdpanetest;

// Each test starts with the layout already shown in a pane, then changes zoom, scroll or model.
// The two helpers work out the expected geometry from the layout again on each call, so they can
// be run after any edit without knowing what it did.
class CDPaneLayout : public CDPaneFixture {
protected:
  void SetUp() override {
    CDPaneFixture::SetUp();
    makePane();
  }
  // Every region view at the frame the model gives it at this step.
  void expectLanes(const std::string& context) {
    // The count is asserted first because the loop fetches views by region index; a mismatch ends
    // the helper before a wrong index is used.
    const int64_t n = layout->numOfAudioCDRegions();
    ASSERT_EQ(wf()->numOfAudioRegionViews(), n) << context;
    // The lanes split the background's height (less the scroll bar's).
    const double H = double(back()->height());
    ASSERT_GT(H, kHeight - 30);
    // With H = 285, half is 142.5 and a lane is 142 - 2 = 140 high. Odd regions sit at y = 0 and
    // even ones at 145.5, which leaves a gap between the lanes.
    const double half = H * 0.5, lane = std::trunc(half) - 2;
    for (int64_t i = 0; i < n; ++i) {
      XAudioCDRegionWaveformView* v = regionView(i);
      ASSERT_TRUE(v) << context;
      const QRectF r = v->regionFrame();
      // The offset is narrowed to float before the division, and the expected value repeats that.
      // A float holds whole numbers exactly up to 16,777,216, so for longer offsets a division in
      // full precision could truncate to a neighbouring pixel.
      EXPECT_EQ(r.x(), std::trunc(double(float(region(i)->offset()) / f()))) << context << " region " << i;
      EXPECT_EQ(r.width(), std::trunc(double(float(region(i)->length()) / f()))) << context << " region " << i;
      EXPECT_EQ(r.height(), lane) << context;
      EXPECT_EQ(r.y(), i % 2 == 0 ? half + 3 : 0.0) << context << " region " << i;
      // Region frames are in layout pixels and widgets in pane pixels, so the scroll origin is
      // subtracted. A region that merely touches an edge of the pane counts as outside and its
      // widget must be hidden.
      const double origin = back()->visibleOriginX();
      if (r.right() <= origin || r.x() >= origin + kWidth) {
        EXPECT_FALSE(v->isVisible()) << context;
        continue;
      }
      // The widget covers the visible part of the region, in its lane.
      EXPECT_EQ(v->geometry().top(), int(H - r.y() - r.height())) << context;
      // The region frame measures y upwards and the widget measures top downwards. With H = 285
      // and a lane of 140, an odd region at y = 0 gets top 145, the lower lane, while an even one
      // gets top 0.
      EXPECT_EQ(v->geometry().height(), int(lane)) << context;
      // A region that starts left of the pane is cut off one pixel outside it. For x = 100 and
      // origin 500 the difference is -400, the expected left is -1, and -2 to 0 passes.
      EXPECT_LE(std::abs(v->geometry().left() - std::max(r.x() - origin, -1.0)), 1.0) << context;
    }
  }
  void expectMarkers(const std::string& context) {
    ASSERT_EQ(wf()->cdTrackStartMarkerViewsArray().size(), size_t(layout->numOfCDTracks())) << context;
    ASSERT_EQ(wf()->cdTrackPauseMarkerViewsArray().size(), size_t(layout->numOfCDTracks())) << context;
    for (int64_t i = 0; i < layout->numOfCDTracks(); ++i) {
      Ref<XAudioCDTrack> t = layout->cdTrackAtIndex(i);
      XAudioMarkerViewController* s = wf()->cdTrackStartMarkerViewsArray()[size_t(i)].get();
      // The pause flag's last pixel column falls on the pause line. A flag 12 pixels wide with its
      // line at 200 therefore starts at 200 - 11 = 189.
      XAudioMarkerViewController* p = wf()->cdTrackPauseMarkerViewsArray()[size_t(i)].get();
      // Pointers are compared here: the view must hold the track's own marker object, as an equal
      // copy would not follow later edits of the track.
      EXPECT_EQ(s->audioMarker().get(), t->cdTrackStartMarker().get()) << context;
      EXPECT_EQ(s->frameX(), std::trunc(wf()->framesToXCoord(double(t->cdTrackStart())))) << context;
      // The pause flag hangs to the left of its line.
      EXPECT_EQ(p->frameX(),
                std::trunc(wf()->framesToXCoord(double(t->cdTrackFirstFrame())) - double(p->view()->width() - 1)))
          << context;
      EXPECT_EQ(s->markerType(), kXAudioMarkerTypeCDTrackStart);
      EXPECT_EQ(p->markerType(), kXAudioMarkerTypeCDTrackPause);
    }
  }
};

TEST_F(CDPaneLayout, RegionsLieInTwoLanesAndMarkersAtTheirTracksAtEveryZoomStep) {
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  ASSERT_GT(region(1)->endFrameValue(), region(2)->offset()) << "the third region overlaps the second";
  const int32_t fit = wf()->numOfFramesPerPixelID();
  EXPECT_EQ(fit, wf()->numOfFramesPerPixelIDToFitFrameWidth(float(kWidth)));
  expectLanes("fit");
  expectMarkers("fit");
  // The steps are frames per pixel, so a smaller number is a closer zoom: 44100 frames take 100
  // pixels at 441 and 441 pixels at 100.
  for (int32_t step : {2000, 441, 100}) {
    wf()->doHZoomByFramesPerPixel(step);
    QApplication::processEvents();
    ASSERT_EQ(wf()->numOfFramesPerPixelID(), step);
    expectLanes("step " + std::to_string(step));
    expectMarkers("step " + std::to_string(step));
    // Scrolled to the square, the views follow.
    wf()->scrollToCenterFrame(region(1)->offset());
    QApplication::processEvents();
    expectLanes("scrolled, step " + std::to_string(step));
    // Going back to frame 0 gives the next step an unscrolled start, so its first check differs
    // from its second in the scroll position.
    wf()->scrollToFrame(0);
  }
}

TEST_F(CDPaneLayout, OnlyTheSquaresColumnsShowWaveformPixels) {
  // The list is built before the loop body runs, so its first entry is the step the pane opened
  // with and not one set by the loop.
  for (int32_t step : {wf()->numOfFramesPerPixelID(), 300}) {
    wf()->doHZoomByFramesPerPixel(step);
    QApplication::processEvents();
    // RGB32 gives each pixel the same opaque alpha, so colours can be compared as plain integers.
    const QImage img = back()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The column arithmetic below takes one image pixel as one widget pixel. A grab at a higher
    // device pixel ratio would be wider and stops here.
    ASSERT_EQ(img.width(), kWidth);
    if (const char* shot = std::getenv("BREV_CDPANE_SHOT"))
      img.save(QString::fromLatin1(shot) + QString::number(step) + ".png");
    const double origin = back()->visibleOriginX();
    auto columnsOf = [&](int64_t i) {
      const QRectF r = regionView(i)->regionFrame();
      return std::pair<int, int>(int(r.x() - origin), int(r.right() - origin));
    };
    // The square fills its lane with the waveform colour; silence draws
    // its zero lines only. The colour is the commonest in the square's middle.
    auto [sa, sb] = columnsOf(1);
    // The waveform colour is found from the picture, so the test does not depend on a colour
    // value: one column through the square's middle is counted by colour, and colours also found
    // in column 0 are left out as background.
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y) ++counts[img.pixel((sa + sb) / 2, y)];
    QRgb wave = 0;
    int most = 0;
    std::set<QRgb> plane;  // column 0 lies in the first track's pause, before any region
    for (int y = 0; y < img.height(); ++y) plane.insert(img.pixel(0, y));
    for (auto [c, n] : counts)
      if (n > most && !plane.count(c)) most = n, wave = c;
    // Too few pixels of the winning colour would mean that a line or an edge had been picked
    // instead of the waveform, and the column checks would then prove nothing.
    ASSERT_GT(most, 40) << "step " << step;
    for (int x = 0; x < kWidth; ++x) {
      int n = 0;
      for (int y = 0; y < img.height(); ++y) n += img.pixel(x, y) == wave;
      // Where the third region overlaps it the square fades out (AUTO fades).
      const int fade = columnsOf(2).first;
      // With sa = 100, sb = 300 and fade = 260, columns 101 to 258 must be filled and those below
      // 99 or above 301 nearly empty. The border columns and the fade between them are left
      // unchecked, because their height is not fixed.
      const bool inSquare = x >= sa + 1 && x < std::min(sb, fade) - 1, nearSquare = x >= sa - 1 && x <= sb + 1;
      if (inSquare) {
        EXPECT_GT(n, 40) << "column " << x << " step " << step;
      } else if (!nearSquare) {
        EXPECT_LE(n, 4) << "column " << x << " step " << step;
      }
    }
  }
}

// The cases run in order on one layout, each starting from what the one before left, so they
// cannot be reordered freely. The five tracks after the split and the region at index 3 that is
// removed later both depend on earlier cases.
TEST_F(CDPaneLayout, EachLayoutMessageLeavesTheViewsAsTheModelIs) {
  // The ID is taken once, before any edit, so the later edits name the same region without relying
  // on its index.
  const uint64_t id1 = region(1)->uniqueID();
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<void()> check;
  };
  // An empty check means that the lane and marker comparison after each edit is enough. The other
  // checks cover what that comparison does not look at, such as colour, cursor and exact counts.
  std::vector<Case> cases = {
      {"add region", [&] { appendRegion(square, 200); }, [&] { EXPECT_EQ(wf()->numOfAudioRegionViews(), 4); }},
      {"shift", [&] { layout->shiftAudioCDRegion(id1, 4410, true); }, [] {}},
      {"trim right", [&] { layout->trimRight(id1, -8820); }, [] {}},
      {"trim left", [&] { layout->trimLeft(id1, 4410); }, [] {}},
      {"extend left", [&] { layout->extendLeft(id1, -2205); }, [] {}},
      {"current region", [&] { layout->setCurrentAudioCDRegionIndex(2, true); },
       [&] {
         for (int64_t i = 0; i < wf()->numOfAudioRegionViews(); ++i)
           EXPECT_EQ(regionView(i)->emphasizeWaveformColor(), i == 2) << i;
       }},
      {"cursor mode", [&] { layout->setCursorMode(1); },
       [&] {
         // Cursors have no equality to rely on here, so the cache keys of their pixmaps are
         // compared; equal keys mean the same pixmap content.
         const auto& rects = regionView(1)->cursorRects();
         ASSERT_FALSE(rects.empty());
         for (const auto& r : rects)
           EXPECT_EQ(r.cursor.pixmap().cacheKey(),
                     XAudioCDWaveformViewController::cursorNamed("cursor_forbici").pixmap().cacheKey());
         // Mode 0 is put back so that the following cases do not run in the cutting mode.
         layout->setCursorMode(0);
       }},
      {"split track", [&] { layout->splitCDTrackAt(region(1)->offset() + kSecond / 2); },
       [&] { EXPECT_EQ(layout->numOfCDTracks(), 5); }},
      {"move track start",
       [&] {
         // The will-set call comes before the change, as in the other paired edits of the layout.
         layout->willSetCdTrackStart(2);
         layout->setCdTrackStart(2, layout->cdTrackAtIndex(2)->cdTrackStart() + 4410);
       },
       [] {}},
      {"pregap mode", [&] { layout->setCdTrackPreGapMode(1, 1, false); }, [] {}},
      {"remove track", [&] { layout->removeCDTrack(int64_t(1)); }, [] {}},
      {"undo", [&] { layout->undoManager()->undo(); }, [] {}},
      {"remove region", [&] { layout->removeAudioCDRegion(region(3)->uniqueID(), true); },
       [&] { EXPECT_EQ(wf()->numOfAudioRegionViews(), 3); }},
      {"remove all", [&] { layout->doRemoveAll(); },
       [&] {
         // With no region the pane reports a step of 0. The lane check divides by the step inside
         // its loop over regions, which does not run here.
         EXPECT_EQ(wf()->numOfAudioRegionViews(), 0);
         EXPECT_EQ(wf()->numOfFramesPerPixelID(), 0);
         EXPECT_EQ(back()->frameWidth(), double(kWidth)) << "an empty layout fills the scroll view";
       }},
      {"add first region again", [&] { appendRegion(silence, 0); },
       [&] {
         EXPECT_EQ(wf()->numOfAudioRegionViews(), 1);
         EXPECT_EQ(wf()->numOfFramesPerPixelID(), wf()->maxSuggestedNumOfFramesPerPixelID())
             << "the first region zooms to the whole layout";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    // Pending work is let finish before the views are read, so the checks see the result of this
    // edit and not a state halfway.
    settle();
    QApplication::processEvents();
    c.check();
    expectLanes(c.what);
    expectMarkers(c.what);
  }
}

TEST_F(CDPaneLayout, TheRegionMenuSwitchesFadeModes) {
  XAudioCDRegionViewController* c = wf()->audioRegionWaveformViewList()[1].get();
  QMenu* menu = c->audioCDRegionViewMenu();
  ASSERT_TRUE(menu);
  // The two fade-mode switches, then the region commands.
  ASSERT_EQ(menu->actions().size(), 7);
  // The names are read from index 3 on; the count of seven above fixes where the four commands
  // sit.
  std::vector<std::string> commands;
  for (int i = 3; i < 7; ++i) commands.push_back(menu->actions()[i]->text().toStdString());
  EXPECT_EQ(commands, (std::vector<std::string>{"AudioRegion Info", "Normalize AudioRegion", "Replace AudioRegion...",
                                                "Remove AudioRegion"}));
  // This is the signal Qt sends just before a menu opens. Emitting it by hand brings the titles up
  // to date without a popup.
  emit menu->aboutToShow();
  const int32_t in = region(1)->fadeInMode(), out = region(1)->fadeOutMode();
  EXPECT_EQ(menu->actions()[0]->text().toStdString(),
            in == 1 ? "Set Fade In Mode to MANUAL" : "Set Fade In Mode to AUTO");
  menu->actions()[0]->trigger();
  menu->actions()[1]->trigger();
  EXPECT_EQ(region(1)->fadeInMode(), in == 1 ? 0 : 1);
  EXPECT_EQ(region(1)->fadeOutMode(), out == 1 ? 0 : 1);
  emit menu->aboutToShow();
  // A title names the mode that a click would switch to. If the fade-out started at 1 it is 0 by
  // now, and the item offers AUTO.
  EXPECT_EQ(menu->actions()[1]->text().toStdString(),
            out == 1 ? "Set Fade Out Mode to AUTO" : "Set Fade Out Mode to MANUAL");
}

TEST_F(CDPaneLayout, AnotherSourceIsRefusedAndTheLayoutKept) {
  Ref<XAudioCDLayout> other = makeRef<XAudioCDLayout>(2, 0);
  // The pane is handed a region's player, which is a generator but not a CD layout. It must keep
  // the layout and the three views it has.
  wf()->setAudioTransportUser(Ref<XAudioGenerator>::retain(region(0)->audioCDRegionPlayer().get()));
  EXPECT_EQ(wf()->audioCDLayout(), layout.get());
  EXPECT_EQ(wf()->numOfAudioRegionViews(), 3);
  other->dispose();
}

}  // namespace

// The gain handle follows the pane's height: at rest on its lane's middle
// line, on top where it is drawn, and a drag down on it lowers the gain.
TEST_F(CDPaneLayout, TheGainHandleIsGrabbedWhereItIsDrawnInPanesOfEveryHeight) {
  // The growth adds up, because each round starts from the height the last one left: the pane is
  // tested at its first height, 150 above it and 550 above it.
  for (int extra : {0, 150, 400}) {
    SCOPED_TRACE(extra);
    paneWidget->resize(paneWidget->width(), paneWidget->height() + extra);
    // Activating the layout gives the children their new geometry at once, before the handle's
    // position is read.
    paneWidget->layout()->activate();
    QApplication::processEvents();
    XAudioCDRegionWaveformView* v = regionView(1);
    QWidget* handle = nullptr;
    for (QWidget* c : v->findChildren<QWidget*>())
      if (c->accessibleName() == "Gain") handle = c;
    ASSERT_TRUE(handle && handle->isVisible());
    // Both centres are rounded to whole pixels, so one pixel of difference is allowed.
    EXPECT_LE(std::abs(handle->geometry().center().y() - v->height() / 2), 1);
    const QPoint centre = handle->rect().center();
    // childAt() returns the topmost widget at a point, so this fails if the handle is drawn but
    // another widget would take the click.
    EXPECT_EQ(paneWidget->childAt(handle->mapTo(paneWidget.get(), centre)), handle);
    const size_t steps = undoSteps();
    QTest::mousePress(handle, Qt::LeftButton, {}, centre);
    for (int i = 1; i <= 4; ++i) {
      const QPointF at = centre + QPoint(0, i * v->height() / 16);
      // A move event carries no button of its own; the held left button goes in the second button
      // argument, which marks it as a drag. The four moves go down by 1/16 of the view each, a
      // quarter in total.
      QMouseEvent e(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(handle, &e);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + QPoint(0, v->height() / 4));
    QApplication::processEvents();
    settle();
    EXPECT_LT(region(1)->gain(), 0.9f);
    EXPECT_EQ(undoSteps(), steps + 1);
    // Undoing brings the gain back to 1, so the handle rests on the middle line again when the
    // next height is tested.
    layout->undoManager()->undo();
    ASSERT_EQ(region(1)->gain(), 1.0f);
  }
}
