// The controller's zoom step rules, fits, range and full zooms, vertical
// limits, scrolling, and the answers it gives the rulers.
#include <QLabel>

#include "WaveformTestSupport.h"
#include "core/XUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"

using namespace wftest;

namespace {

class ZoomModel : public WaveformFixture {
protected:
  // One million frames in a view 1000 pixels wide: the most zoomed-out step is 1000.
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 120);
    long_ = player(sox("long.wav", "-r 44100 -c 1 -b 16", "1000000s sine 300 vol 0.5"));
    attach(long_);
  }
  Ref<XAudioFilePlayer> long_;
};

// A row sets the step `from`, zooms by `ratio` and expects the step `to`. A positive step is
// frames per pixel and a negative one pixels per frame, so -4 draws each frame four pixels wide.
// Ratios above 1 zoom in, those below 1 zoom out.
struct Step {
  int32_t from;
  float ratio;
  int32_t to;
};

TEST_F(ZoomModel, RatioStepsFollowTheRules) {
  // The rows that zoom out to 1000 rely on this limit.
  ASSERT_EQ(controller->maxSuggestedNumOfFramesPerPixelID(), 1000);
  // Zooming in from above 32 divides by the ratio and goes down to a multiple of 32: 100 / 1.1 =
  // 90.9 gives 64, and 2000 / 2 = 1000 gives 992. Zooming out from 64 upwards goes down to an even
  // number, 64 / 0.9 = 71.1 giving 70, but moves by at least 2: 34 / 0.98 = 34.7 would fall back
  // to 34 and becomes 36. The ends are -8 and the suggested maximum.
  const Step steps[] = {// in
                        {1, 1.1f, -2},
                        {3, 1.1f, 1},
                        {2, 2.0f, 1},
                        {7, 2.0f, 2},
                        {32, 2.0f, 16},
                        {40, 1.1f, 32},
                        {100, 1.1f, 64},
                        {64, 2.0f, 32},
                        {-2, 1.1f, -4},
                        {-4, 1.02f, -8},
                        {-8, 1.1f, -8},
                        {2000, 2.0f, 992},
                        {35, 1.02f, 32},
                        // out
                        {-8, 0.9f, -4},
                        {-3, 0.9f, -1},
                        {-2, 0.9f, 1},
                        {0, 0.9f, 1},
                        {1, 0.5f, 2},
                        {32, 0.9f, 64},
                        {64, 0.9f, 70},
                        {990, 0.5f, 1000},
                        {1000, 0.9f, 1000},
                        // the pinch's ratio: the step always moves
                        {34, 0.98f, 36},
                        {64, 0.98f, 66},
                        {96, 0.98f, 98},
                        {98, 0.98f, 100},
                        {200, 0.98f, 204},
                        // neither way
                        {16, 1.0f, 16}};
  for (const Step& s : steps) {
    // Setting a step directly is not held to the suggested maximum: 2000 is kept, or the row that
    // halves it could not arrive at 992.
    controller->doHZoomByFramesPerPixel(s.from);
    controller->doHZoomByRatio(s.ratio);
    EXPECT_EQ(controller->numOfFramesPerPixelID(), s.to) << s.from << " at " << s.ratio;
  }
}

TEST_F(ZoomModel, NonPositiveRatioIsReportedAndChangesNothing) {
  controller->doHZoomByFramesPerPixel(16);
  // Capturing starts after the valid zoom, ahead of the two refused calls.
  SystemLogCapture log;
  controller->doHZoomByRatio(0);
  controller->doHZoomByRatio(-1);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 16);
  int reports = 0;
  for (const std::string& line : log.lines())
    if (line.find("XWaveformViewController doHZoomInByRatio") != std::string::npos) {
      ++reports;
      EXPECT_NE(line.find("-50"), std::string::npos) << line;
    }
  // One report for each refused call, zero and negative alike.
  EXPECT_EQ(reports, 2);
}

TEST_F(ZoomModel, PinchZoomOutFromOneFramePerPixelReachesTheWholeFile) {
  controller->doHFullZoomIn();
  int32_t last = controller->numOfFramesPerPixelID();
  ASSERT_EQ(last, 1);
  int steps = 0;
  // Repeats a small pinch until the step stops changing. A ratio this close to 1 could round back
  // to the step it came from, which would end the loop early with `last` below 1000. The limit of
  // 1000 rounds keeps a fault from looping forever.
  while (steps < 1000) {
    controller->doHZoomByRatio(0.98f);
    const int32_t now = controller->numOfFramesPerPixelID();
    if (now == last) break;
    ASSERT_GT(now, last);
    last = now;
    ++steps;
  }
  EXPECT_EQ(last, 1000);
  // Shows that the loop ended because the step stood still, not because the rounds ran out.
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(view->frameWidth(), 1000.0);
}

TEST_F(ZoomModel, RepeatedButtonZoomRunsThroughTheSteps) {
  XAudioFileEditorZoomController buttons;
  QLabel ratio;
  buttons.zoomRatioText = &ratio;
  controller->setZoomButtons(&buttons);
  controller->doHZoomByFramesPerPixel(64);
  std::vector<int32_t> in;
  for (int i = 0; i < 12; ++i) {
    buttons.hZoomInButtonAction();
    in.push_back(controller->numOfFramesPerPixelID());
  }
  // Nine presses reach -8 and the last three change nothing. The sequence goes from 1 straight to
  // -2, since 1 already means one pixel per frame.
  EXPECT_EQ(in, (std::vector<int32_t>{32, 16, 8, 4, 2, 1, -2, -4, -8, -8, -8, -8}));
  // The text reads pixels to frames: 8:1 for step -8, and 1:64 for step 64.
  EXPECT_EQ(ratio.text(), "8:1");
  std::vector<int32_t> out;
  for (int i = 0; i < 9; ++i) {
    buttons.hZoomOutButtonAction();
    out.push_back(controller->numOfFramesPerPixelID());
  }
  EXPECT_EQ(out, (std::vector<int32_t>{-4, -2, 1, 2, 4, 8, 16, 32, 64}));
  EXPECT_EQ(ratio.text(), "1:64");
}

TEST_F(ZoomModel, FitsAndWidths) {
  EXPECT_EQ(controller->numOfFramesPerPixelIDToFitFrameWidth(0), 1);
  EXPECT_EQ(controller->numOfFramesPerPixelIDToFitFrameWidth(-5), 1);
  // 1000000 / 3000 = 333.3, truncated. Widths of zero or less fall back to 1 instead of dividing.
  EXPECT_EQ(controller->numOfFramesPerPixelIDToFitFrameWidth(3000), 333);
  // This helper adds one pixel to the quotient: 1000000 / 1000 + 1. For a negative step it
  // multiplies instead, 1000000 * 4 + 1.
  EXPECT_FLOAT_EQ(controller->frameWidthByNumOfFramesPerPixelID(1000), 1001);
  EXPECT_FLOAT_EQ(controller->frameWidthByNumOfFramesPerPixelID(-4), 4000001);

  auto second = player(sox("second.wav", "-r 44100 -c 1 -b 16", "44100s sine 300"));
  attach(second);
  EXPECT_EQ(controller->numOfFramesPerPixelIDToFitFrameWidth(1000), 44);
  // Attaching a source fits it by itself: 44100 / 1000 = 44.1 gives step 44 with no zoom call in
  // the test.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 44);
  EXPECT_EQ(view->frameWidth(), 1002.0);  // 44100 / 44, truncated: no 1 added

  // Shorter than the view: zooming out stops at one frame per pixel.
  auto shortOne = player(sox("short.wav", "-r 44100 -c 1 -b 16", "500s sine 300"));
  attach(shortOne);
  // 500 frames over 1000 pixels would be half a frame per pixel, which is raised to 1. With the
  // long file the same ratio takes step 1 to 2, so it is the limit that holds it here.
  EXPECT_EQ(controller->maxSuggestedNumOfFramesPerPixelID(), 1);
  controller->doHZoomByRatio(0.5f);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1);
  controller->doHZoomByFramesPerPixel(-2);
  controller->doHZoomByRatio(0.5f);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1);
}

TEST_F(ZoomModel, RangeZoomInEitherOrderAndFullZooms) {
  controller->doHZoomFromFrame(0, 100000);
  // 100000 frames over 1000 pixels ask for 100, brought down to 96. The middle of the range, frame
  // 50000, is centred: 520.8 - 500 leaves an origin of 20.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 96);
  EXPECT_EQ(controller->scrollView()->originX(), std::trunc(50000.0 / 96 - 500));
  // With the ends swapped the step is 1 and not 96, but the middle is still frame 50000, so the
  // origin is 50000 - 500.
  controller->doHZoomFromFrame(100000, 0);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1);
  EXPECT_EQ(controller->scrollView()->originX(), 49500.0);
  // Smaller than the view: one frame per pixel.
  controller->doHZoomFromFrame(5000, 5600);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1);

  controller->doHFullZoomOut();
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1000);
  EXPECT_EQ(view->frameWidth(), 1000.0);
  controller->doHFullZoomIn();
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1);
  EXPECT_EQ(view->frameWidth(), 1000000.0);
  // The factor is a percentage of one frame per pixel: 100 at step 1, and 400 at step -4.
  EXPECT_EQ(controller->xZoomFactor(), 100.0f);
  controller->doHZoomByFramesPerPixel(-4);
  EXPECT_EQ(view->frameWidth(), 4000000.0);
  EXPECT_EQ(controller->xZoomFactor(), 400.0f);
}

TEST_F(ZoomModel, ZoomNotificationAfterEveryChange) {
  int heard = 0;
  const uint64_t id = NotificationCenter::defaultCenter().addObserver(
      this, kXWaveformViewControllerUpdtNumOfFramesPerPixel, controller.get(), [&](const Notification&) { ++heard; });
  controller->doHZoomByFramesPerPixel(64);
  // A change of width may be announced more than once, so the first zoom asks for at least one
  // notification. The repeated zoom must give exactly one.
  EXPECT_GE(heard, 1);
  heard = 0;
  controller->doHZoomByFramesPerPixel(64);  // same width: still told
  EXPECT_EQ(heard, 1);
  // The observer's lambda holds a reference to the local `heard`, so it has to be removed before
  // the test returns.
  NotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(ZoomModel, VerticalLimitsAndAContainerThatRefusesZooming) {
  for (int i = 0; i < 15; ++i) controller->doVZoomIn();
  // Fifteen doublings from 1 give 2 to the power of 15, the upper limit. The sixteenth call has no
  // effect.
  EXPECT_EQ(controller->yZoomFactor(), 32768.0f);
  EXPECT_EQ(view->yZoomFactor(), 32768.0f);
  controller->doVZoomIn();
  EXPECT_EQ(controller->yZoomFactor(), 32768.0f);
  controller->doVZoomOut();
  EXPECT_EQ(controller->yZoomFactor(), 16384.0f);
  for (int i = 0; i < 20; ++i) controller->doVZoomOut();
  // Fourteen steps bring 16384 down to 1, and the other six stop there.
  EXPECT_EQ(controller->yZoomFactor(), 1.0f);

  controller->doVZoomIn();
  controller->doHZoomByFramesPerPixel(64);
  view->setCanZoomInOut(false);
  controller->doHZoomByFramesPerPixel(8);
  controller->doHZoomByRatio(2.0f);
  controller->doHZoomByRatio(0.5f);
  controller->doHFullZoomIn();
  // With zooming refused, neither a direct step nor a ratio nor the full zoom in may move the step
  // from 64.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  controller->doVZoomIn();
  controller->doVZoomOut();
  EXPECT_EQ(controller->yZoomFactor(), 2.0f);
  controller->doVFullZoomOut();
  // The full vertical zoom out is the exception: it works even while the container refuses
  // zooming.
  EXPECT_EQ(controller->yZoomFactor(), 1.0f);
}

TEST_F(ZoomModel, ScrollingToAndByFrames) {
  controller->doHZoomByFramesPerPixel(10);  // 100000 pixels
  controller->scrollToCenterFrame(300000);
  // Frame 300000 lies at pixel 30000, and half the view is taken off. Read back as a frame, the
  // origin is 29500 * 10 = 295000.
  EXPECT_EQ(controller->scrollView()->originX(), 29500.0);
  EXPECT_EQ(controller->scrollXCoordToFrame(), 295000u);
  controller->scrollToFrame(300000);
  // Unlike centring, this leaves 50 pixels in front of the frame: 30000 - 50.
  EXPECT_EQ(controller->scrollView()->originX(), 29950.0);
  controller->scrollToCenterFrame(1000);  // left of half the view
  EXPECT_EQ(controller->scrollView()->originX(), 0.0);
  controller->scrollToCenterFrame(999000);  // kept inside the document
  // Centring would ask for 99400, but the last possible origin is the document's 100000 pixels
  // less the view's 1000.
  EXPECT_EQ(controller->scrollView()->originX(), 99000.0);

  controller->scrollView()->setOriginX(100);
  // A positive delta moves the content to the right and so lowers the origin: 100 - 30 = 70.
  controller->scrollByDeltaX(30);
  EXPECT_EQ(controller->scrollView()->originX(), 70.0);
  controller->scrollByDeltaX(500);  // larger than the offset: stops at 0
  EXPECT_EQ(controller->scrollView()->originX(), 0.0);
  controller->scrollByDeltaX(-250);
  EXPECT_EQ(controller->scrollView()->originX(), 250.0);
  controller->scrollByDeltaX(0);
  EXPECT_EQ(controller->scrollView()->originX(), 250.0);

  // Zoom about a frame keeps it where it was on screen.
  controller->scrollView()->setOriginX(20000);
  // The frame is at 25000 - 20000 = 5000, outside the visible part, and the zoom has to keep even
  // that distance.
  const double before = controller->framesToXCoord(250000) - controller->scrollView()->originX();
  controller->doHZoomByRatio(2.0f, 250000.0f);
  // 10 / 2 = 5 goes down to the next power of two, 4. Below 32 the steps are not multiples of 32.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 4);
  EXPECT_NEAR(controller->framesToXCoord(250000) - controller->scrollView()->originX(), before, 1.0);
}

TEST_F(ZoomModel, RefitAfterResizeAndEdit) {
  auto p = player(sox("three.wav", "-r 44100 -c 1 -b 16", "3000s sine 300"));
  attach(p);
  // 3000 frames over 1000 pixels. Having been fitted, the step follows the later resize without
  // another call.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 3);
  pane->resize(pane->width() + 500, pane->height());
  pane->layout()->activate();
  QApplication::processEvents();
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 2);  // 3000 / 1500
  controller->doHZoomByFramesPerPixel(-2);
  // A deliberately wrong width, which the end of editing has to replace with one worked out from
  // the source: 3000 * 2 + 1.
  view->setFrameWidth(10);
  controller->doEndEditing();
  EXPECT_EQ(view->frameWidth(), 6001.0);
}

TEST_F(ZoomModel, TimeLabelsInEachUnit) {
  // At this step pixel 100 is frame 44100, exactly one second at the file's rate, which gives the
  // expected string in each unit.
  controller->doHZoomByFramesPerPixel(441);
  for (int64_t unit = 0; unit <= 4; ++unit) {
    manager->setXAxisDefaultUnitID(unit);
    const std::optional<QString> text = controller->waveformHRulerStringAt(controller->waveformHRuler(), 100);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), XUtilities::framesToTime(44100, 44100.0, unit)) << unit;
  }
  manager->setXAxisDefaultUnitID(1);
  // Unit 1 shows plain frames. The ruler argument may be null.
  EXPECT_EQ(controller->waveformHRulerStringAt(nullptr, 100)->toStdString(), "44100");
}

TEST_F(ZoomModel, TimeLabelWithoutASource) {
  auto bare = makeRef<XWaveformViewController>();
  bare->doHZoomByFramesPerPixel(441);  // no view: only the step is stored
  // 200 * 441 = 88200 frames come out as 2000 ms, so without a source the rate is taken as 44100.
  // The channel count falls back to 2.
  EXPECT_EQ(bare->waveformHRulerStringAt(nullptr, 200)->toStdString(), XUtilities::msecsToTime(2000));
  EXPECT_EQ(bare->waveformVRulerNumOfChannels(), 2);
}

TEST_F(ZoomModel, AmplitudeLabels) {
  struct Case {
    int64_t unit;
    int zoomIns;
    int64_t n;
    QStringList texts;
  };
  // The values from the top are 1, 1/2, 1/3 and so on, divided by the vertical zoom factor, and
  // the last label is always zero. Five labels in unit 1 are decibels: 1/3 gives -9.5, 1/4 gives
  // -12, and zero gives -INF. Two zooms in unit 0 divide by 4, so 1/2 becomes 0.125, shown as
  // 0.12. With one label or none there is a single "0.0" in both units.
  const Case cases[] = {
      {1, 0, 5, {"+0.0", "-6.0", "-9.5", "-12", "-INF"}},
      {0, 0, 3, {"1.00", "0.50", "0.00"}},
      {0, 2, 4, {"0.25", "0.12", "0.08", "0.00"}},
      {0, 8, 2, {"4e-03", "0.00"}},  // 1/256: exponent notation below 0.01
      {0, 0, 1, {"0.0"}},
      {1, 0, 0, {"0.0"}},
  };
  for (const Case& c : cases) {
    manager->setYAxisDefaultUnitID(c.unit);
    // `zoomIns` counts from factor 1, so the zoom left by the previous row has to go first.
    controller->doVFullZoomOut();
    for (int i = 0; i < c.zoomIns; ++i) controller->doVZoomIn();
    EXPECT_EQ(controller->waveformVRulerLabelsArray(c.n), c.texts) << c.unit << " " << c.zoomIns << " " << c.n;
  }
  EXPECT_EQ(controller->waveformVRulerNumOfChannels(), 1);
}

TEST_F(ZoomModel, CycleRangeInPixels) {
  XWaveformHRuler* ruler = controller->waveformHRuler();
  ruler->setTimeRulerMustDrawCycle(true);
  controller->doHZoomByFramesPerPixel(100);
  long_->setCycleMode(kXAudioTransportUserCycleLoop);
  long_->setCycleStart(4000);
  long_->setCycleLength(10000);
  controller->updateTimeRulerCycle();
  ASSERT_TRUE(ruler->cycle());
  // The ruler keeps its range in pixels: 4000 / 100 = 40 for the start and 10000 / 100 = 100 for
  // the length.
  EXPECT_EQ(ruler->cycle()->start(), 40u);
  EXPECT_EQ(ruler->cycle()->length(), 100u);
  // Zooming moves it.
  controller->doHZoomByFramesPerPixel(50);
  // 4000 / 50. No update is asked for here, so the zoom itself has to recompute the range.
  EXPECT_EQ(ruler->cycle()->start(), 80u);
  // The whole source, or the whole-source mode: no range.
  long_->setCycleStart(0);
  long_->setCycleLength(1000000);
  controller->updateTimeRulerCycle();
  // No range is told by a length of 0; the cycle object itself stays and can still be read.
  EXPECT_EQ(ruler->cycle()->length(), 0u);
  // With the start off zero the range no longer equals the whole source, so the empty result below
  // can come only from the mode.
  long_->setCycleStart(4000);
  long_->setCycleMode(kXAudioTransportUserCycleAll);
  controller->updateTimeRulerCycle();
  EXPECT_EQ(ruler->cycle()->length(), 0u);
}

}  // namespace
