// The waveform pane driven as a person would: wheel and pinch as sent events,
// a press dragged past the edge, a still hold, a ruler drag, the zoom
// buttons and the zoom lens.
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include "WaveformTestSupport.h"
#include "ui/controls/XButton.h"
#include "ui/waveform/XAudioFileEditorZoomController.h"
#include "ui/waveform/XWaveformZoomController.h"

using namespace wftest;

namespace {

// The pane is 1000 pixels wide and the file has 1000000 frames, so the whole file fits at 1000
// frames per pixel. That is the outermost zoom these tests expect.
class Driven : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 100);
    long_ = player(sox("long.wav", "-r 44100 -c 2 -b 16", "1000000s sine 300 sine 500 vol 0.5"));
    attach(long_);
  }
  // The pixel delta stays empty, so the angle alone carries the movement, as with a plain notched
  // wheel; 120 is one notch in Qt. The event goes straight to the view, so the real pointer's
  // place plays no part.
  void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers mods = {}) {
    QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(view, &e);
  }
  // The gesture sits at the middle of the pane, x 500, whatever the magnification. The pinch test
  // relies on this when it expects the playback position at the centre.
  void pinch(double magnification) {
    QNativeGestureEvent e(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(500, 50),
                          QPointF(500, 50), QPointF(view->mapToGlobal(QPoint(500, 50))), magnification, QPointF());
    QApplication::sendEvent(view, &e);
  }
  double origin() const { return controller->scrollView()->originX(); }
  Ref<XAudioFilePlayer> long_;
};

TEST_F(Driven, WheelZoomsAboutThePointerAndVerticallyWithCtrl) {
  controller->doHZoomByFramesPerPixel(64);
  controller->scrollView()->setOriginX(1000);
  // Frame (1000 + 300) * 64 stays under the pointer.
  wheel(QPoint(300, 50), QPoint(0, 120));
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 32);
  // Frame 83200 is at document pixel 2600 once a pixel holds 32 frames. With the pointer at 300
  // the origin must be 2300.
  EXPECT_EQ(origin(), 1300.0 * 64 / 32 - 300);
  wheel(QPoint(300, 50), QPoint(0, -120));
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  EXPECT_EQ(origin(), 1000.0);

  // With Ctrl the same notch goes to the vertical zoom. The horizontal step is checked again
  // below, because one event must not change both.
  wheel(QPoint(300, 50), QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(controller->yZoomFactor(), 2.0f);
  EXPECT_EQ(view->yZoomFactor(), 2.0f);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  wheel(QPoint(300, 50), QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(controller->yZoomFactor(), 1.0f);
}

TEST_F(Driven, AHorizontalWheelScrolls) {
  controller->doHZoomByFramesPerPixel(64);
  controller->scrollView()->setOriginX(1000);
  // Only the direction of the scroll is checked, not its length. A negative horizontal angle moves
  // towards later frames, and the unchanged step shows that it was not taken for a zoom.
  wheel(QPoint(300, 50), QPoint(-120, 0));
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  EXPECT_GT(origin(), 1000.0);
  const double after = origin();
  wheel(QPoint(300, 50), QPoint(120, 0));
  EXPECT_LT(origin(), after);
}

TEST_F(Driven, PinchZoomsAndCentresThePlaybackPosition) {
  controller->doHZoomByFramesPerPixel(64);
  long_->setCurrentPosition(500000);
  pinch(0.1);  // ratio 1.02
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 32);
  // 500000 / 32 is pixel 15625, so the origin is 15125. At 64 frames per pixel the result is
  // 7312.5 and the truncation matters: the origin becomes 7312.
  EXPECT_EQ(origin(), std::trunc(500000.0 / 32 - 500));
  pinch(-0.1);  // ratio 0.98
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  EXPECT_EQ(origin(), std::trunc(500000.0 / 64 - 500));
  pinch(0);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 64);
  // A run of pinches out reaches the whole file.
  for (int i = 0; i < 400; ++i) pinch(-0.1);
  // 1000000 frames over 1000 pixels give 1000. The surplus pinches must leave the step there
  // instead of going on past the whole file.
  EXPECT_EQ(controller->numOfFramesPerPixelID(), 1000);
}

TEST_F(Driven, ADragPastTheRightEdgeScrollsByAThirdOfTheOvershootEachTick) {
  controller->doHFullZoomIn();
  controller->scrollView()->setOriginX(1000);
  std::vector<double> deltas;
  double last = origin();
  // Added after the origin is set to 1000, so that this jump is not recorded as a tick. Each entry
  // is the change since the previous scroll.
  controller->scrollView()->addScrollListener([&] {
    deltas.push_back(origin() - last);
    last = origin();
  });
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(500, 50));
  // 40 pixels past the edge, outside the window too: sent to the view as its grab would.
  QMouseEvent move(QEvent::MouseMove, QPointF(1040, 50), QPointF(view->mapToGlobal(QPoint(1040, 50))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  // qWait runs the event loop, which the scroll ticks need while the pointer stands still. The
  // loop ends at five ticks, or gives up after about three seconds.
  for (int i = 0; i < 300 && deltas.size() < 5; ++i) QTest::qWait(10);
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(1040, 50));
  // Without this stop an empty list would pass the loop below unchecked.
  ASSERT_GE(deltas.size(), 5u);
  for (double d : deltas) EXPECT_EQ(d, 12.0);
  const size_t after = deltas.size();
  QTest::qWait(50);
  EXPECT_EQ(deltas.size(), after);  // released: no more ticks
  EXPECT_FALSE(view->isTrackingMouse());
}

TEST_F(Driven, AStillHoldStartsTheDragOutAndAMovedOneNever) {
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 50));
  for (int i = 0; i < 300 && view->dragOuts == 0; ++i) QTest::qWait(10);
  EXPECT_EQ(view->dragOuts, 1);
  // The drag-out ends the tracking by itself, before any release has arrived.
  EXPECT_FALSE(view->isTrackingMouse());
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 50));

  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 50));
  // A single pixel is enough to rule out the drag-out for this press. After 1.2 seconds the view
  // still tracks the mouse, and the count stays at the 1 left by the first press.
  QTest::mouseMove(view, QPoint(401, 50));
  QTest::qWait(1200);
  EXPECT_TRUE(view->isTrackingMouse());
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(401, 50));
  EXPECT_EQ(view->dragOuts, 1);
  EXPECT_FALSE(view->isTrackingMouse());
}

TEST_F(Driven, ARulerDragScrollsLikePaper) {
  controller->doHZoomByFramesPerPixel(16);
  controller->scrollView()->setOriginX(5000);
  XWaveformHRuler* ruler = controller->waveformHRuler();
  QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(300, 10));
  QTest::mouseMove(ruler, QPoint(250, 10));  // to the left: on towards the end
  EXPECT_EQ(origin(), 5050.0);
  QTest::mouseMove(ruler, QPoint(270, 10));
  // The offset is that from the press: 300 - 270 is 30, so the origin is 5030. The content stays
  // under the pointer when the drag turns back.
  EXPECT_EQ(origin(), 5030.0);
  QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(270, 10));
  EXPECT_EQ(ruler->originX(), 5030.0);
  // The position kept is the last one of the drag, x 270 and not the press at 300, and it is in
  // the window's coordinates.
  EXPECT_EQ(controller->timeRulerMouseClickPosition(), QPointF(ruler->mapTo(ruler->window(), QPoint(270, 10))));
}

TEST_F(Driven, ZoomButtonsChangeTheStepAndShowTheRatio) {
  XButton in("+"), out("-"), vIn("V+"), vOut("V-");
  QLabel ratio;
  // Declared after the widgets it points to, so it is destroyed before them. The pointers are
  // filled in before connectButtons, which works on them.
  XAudioFileEditorZoomController buttons;
  buttons.hZoomInButton = &in;
  buttons.hZoomOutButton = &out;
  buttons.vZoomInButton = &vIn;
  buttons.vZoomOutButton = &vOut;
  buttons.zoomRatioText = &ratio;
  buttons.connectButtons();
  controller->setZoomButtons(&buttons);
  EXPECT_EQ(ratio.text(), "1:1000");
  const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
  EXPECT_EQ(ratio.palette().color(QPalette::WindowText), grey);

  controller->doHZoomByFramesPerPixel(2);
  // The three clicks go from 2 through 1 and -2 to -4. A negative ID counts pixels per frame,
  // hence the text 4:1.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(&in, Qt::LeftButton);
  EXPECT_EQ(controller->numOfFramesPerPixelID(), -4);
  EXPECT_EQ(ratio.text(), "4:1");
  EXPECT_EQ(ratio.palette().color(QPalette::WindowText), QColor(Qt::red));
  QTest::mouseClick(&out, Qt::LeftButton);
  EXPECT_EQ(ratio.text(), "2:1");
  QTest::mouseClick(&vIn, Qt::LeftButton);
  EXPECT_EQ(controller->yZoomFactor(), 2.0f);
  QTest::mouseClick(&vOut, Qt::LeftButton);
  EXPECT_EQ(controller->yZoomFactor(), 1.0f);
  // Zero stands for no ratio: the text is emptied and the red of the magnified state goes back to
  // grey.
  buttons.updateZoomRatioText(0);
  EXPECT_EQ(ratio.text(), "");
  EXPECT_EQ(ratio.palette().color(QPalette::WindowText), grey);
  // Without a delegate every menu item is enabled.
  XAudioFileEditorZoomController alone;
  EXPECT_TRUE(alone.validateMenuItem(nullptr));
}

TEST_F(Driven, TheLensRangeFromDragsAndClicks) {
  XWaveformZoomController lens;
  lens.resize(500, 20);
  lens.show();
  lens.setAudioGenerator(long_);  // 2000 frames per pixel
  EXPECT_EQ(lens.from(), 0.0f);
  EXPECT_EQ(lens.to(), 1000000.0f);
  EXPECT_EQ(lens.cursor().hotSpot(), QPoint(14, 10));

  QTest::mousePress(&lens, Qt::LeftButton, {}, QPoint(100, 10));
  // The start frame is known from the press on: pixel 100 times 2000.
  EXPECT_EQ(lens.startFrame(), 200000u);
  QTest::mouseMove(&lens, QPoint(102, 10));  // two pixels: nothing
  EXPECT_FALSE(lens.dragChangedZoom());
  EXPECT_EQ(lens.to(), 1000000.0f);
  QTest::mouseMove(&lens, QPoint(200, 10));
  QTest::mouseRelease(&lens, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_TRUE(lens.dragChangedZoom());
  EXPECT_EQ(lens.from(), 200000.0f);
  EXPECT_EQ(lens.to(), 400000.0f);

  const QImage img = lens.grab().toImage();
  const QRgb orange = QColor(255, 128, 0).rgb(), inner = QColor::fromRgbF(0.25f, 0.25f, 0.25f).rgb();
  EXPECT_EQ(img.pixel(150, 10), orange);
  EXPECT_EQ(img.pixel(101, 10), orange);
  // The range covers pixels 100 to 200, but its orange begins one pixel to the right of the start,
  // at 101. The coordinates are those of an image with a device pixel ratio of 1.
  EXPECT_EQ(img.pixel(100, 10), inner);
  EXPECT_EQ(img.pixel(201, 10), inner);

  // A click without a drag centres the range on the click.
  QTest::mouseClick(&lens, Qt::LeftButton, {}, QPoint(250, 10));
  EXPECT_TRUE(lens.dragChangedZoom());
  // The width of 200000 frames is kept: pixel 250 is frame 500000, with 100000 to each side.
  EXPECT_EQ(lens.from(), 400000.0f);
  EXPECT_EQ(lens.to(), 600000.0f);
  // Alt-drag moves the range, keeping its width; at the end it stops.
  QTest::mousePress(&lens, Qt::LeftButton, Qt::AltModifier, QPoint(250, 10));
  QTest::mouseMove(&lens, QPoint(400, 10));
  // The pointer has gone 150 pixels from the press, which is 300000 frames added to both ends.
  EXPECT_EQ(lens.from(), 700000.0f);
  EXPECT_EQ(lens.to(), 900000.0f);
  QTest::mouseMove(&lens, QPoint(490, 10));
  // 240 pixels would give 880000 to 1080000. The range is pushed back as a whole, so it ends at
  // the last frame with its width intact.
  EXPECT_EQ(lens.from(), 800000.0f);
  EXPECT_EQ(lens.to(), 1000000.0f);
  QTest::mouseRelease(&lens, Qt::LeftButton, Qt::AltModifier, QPoint(490, 10));
}

TEST_F(Driven, LensRangeLimits) {
  XWaveformZoomController lens;
  auto small = player(sox("small.wav", "-r 44100 -c 1 -b 16", "300s sine 300"));
  lens.setAudioGenerator(small);
  // The ends come in reverse order and one lies past the file's 300 frames. They are put in order
  // and cut to the file, giving 100 to 300.
  lens.setZoomFrom(500, 100);
  EXPECT_EQ(lens.from(), 100.0f);
  EXPECT_EQ(lens.to(), 300.0f);
  auto thousand = player(sox("thousand.wav", "-r 44100 -c 1 -b 16", "1000s sine 300"));
  lens.setAudioGenerator(thousand);
  lens.setZoomFrom(0, 100);
  // Centred on 10 the range would be -40 to 60. It is shifted, not cut, so its 100 frames remain;
  // near the other end 940 to 1040 becomes 900 to 1000 in the same way.
  lens.centerZoomOn(10);
  EXPECT_EQ(lens.from(), 0.0f);
  EXPECT_EQ(lens.to(), 100.0f);
  lens.centerZoomOn(990);
  EXPECT_EQ(lens.from(), 900.0f);
  EXPECT_EQ(lens.to(), 1000.0f);
}

}  // namespace
