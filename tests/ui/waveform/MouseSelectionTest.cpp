// Presses, drags, Shift and click series on a player of a sox-made file,
// driven through the container as a person would: the selection and the
// playback position they leave.
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <functional>

#include "WaveformTestSupport.h"
#include "audiofile/XAudioSelection.h"

using namespace wftest;

namespace {

class Mouse : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 100);
    manager->setAutoZero(false);
    p = player(sox("sel.wav", "-r 44100 -c 2 -b 16", "200000s sine 300 vol 0.5"));
    attach(p);
  }
  void send(QEvent::Type type, int x, Qt::KeyboardModifiers mods) {
    const QPointF at(x, 50);
    QMouseEvent e(type, at, QPointF(view->mapToGlobal(QPoint(x, 50))), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(view, &e);
  }
  void moveTo(int x, Qt::KeyboardModifiers mods) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, 50), QPointF(view->mapToGlobal(QPoint(x, 50))), Qt::NoButton,
                  Qt::LeftButton, mods);
    QApplication::sendEvent(view, &e);
  }
  // A press at x, moves through `path`, and the release at its last point;
  // a person's press lasts longer than the first periodic event.
  void gesture(int x, std::vector<int> path, Qt::KeyboardModifiers mods = {}) {
    send(QEvent::MouseButtonPress, x, mods);
    QTest::qWait(15);
    for (int m : path) moveTo(m, mods);
    send(QEvent::MouseButtonRelease, path.empty() ? x : path.back(), mods);
  }
  struct Sel {
    uint64_t start, length;
  };
  Sel selection() const { return {p->audioSelectionStart(), p->audioSelectionLength()}; }
  // Until the click series' timer has fired (0.4 s after its first press).
  void waitForTheSeriesEnd() {
    for (int i = 0; i < 500 && controller->hasMouseClickTimer(); ++i) QTest::qWait(10);
    ASSERT_FALSE(controller->hasMouseClickTimer());
  }
  Ref<XAudioFilePlayer> p;
};

TEST_F(Mouse, ATableOfPressesDragsAndClicks) {
  struct Case {
    const char* what;
    int32_t id;
    std::function<void()> setup;
    int press;
    std::vector<int> path;
    Qt::KeyboardModifiers mods;
    // The playback position after it; kAny where the gesture does not decide it.
    uint64_t start, length, position;
  };
  constexpr uint64_t kAny = UINT64_MAX;
  const std::vector<Case> cases = {
      // ID 10: pixel 100 is frame 1000.
      {"a drag of 2 pixels stays empty", 10, [] {}, 100, {101, 102}, {}, 1000, 0, kAny},
      {"a drag of 3 pixels and on selects", 10, [] {}, 100, {101, 103, 130}, {}, 1000, 300, kAny},
      {"a drag to the left", 10, [] {}, 100, {99, 60}, {}, 600, 400, kAny},
      {"four pixels per frame: one frame passes", -4, [] {}, 400, {401, 404}, {}, 100, 1, kAny},
      {"four pixels per frame: two pixels do not", -4, [] {}, 400, {401, 402}, {}, 100, 0, kAny},
      {"a click moves the playback position", 10, [] {}, 250, {}, {}, 0, 0, 2500},
      {"a click clears a selection and keeps the position",
       10,
       [&] {
         p->setAudioSelection(5000, 1000);
         p->setPlaybackPosition(5500);
       },
       250,
       {},
       {},
       2500,
       0,
       5500},
      {"shift-click selects from the playback position",
       10,
       [&] { p->setPlaybackPosition(500); },
       250,
       {},
       Qt::ShiftModifier,
       500,
       2000,
       kAny},
      {"shift-click extends a selection",
       10,
       [&] {
         p->setAudioSelection(2000, 1000);
         p->setPlaybackPosition(2000);
       },
       350,
       {},
       Qt::ShiftModifier,
       2000,
       1500,
       kAny},
      {"a press left of the waveform is frame 0", 10, [] {}, -30, {}, {}, 0, 0, kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->cleanAudioSelection();
    p->setPlaybackPosition(0);
    controller->doHZoomByFramesPerPixel(c.id);
    controller->scrollView()->setOriginX(0);
    c.setup();
    gesture(c.press, c.path, c.mods);
    EXPECT_EQ(selection().start, c.start);
    EXPECT_EQ(selection().length, c.length);
    if (c.position != kAny) {
      EXPECT_EQ(p->currentPosition(), c.position);
    }
    EXPECT_FALSE(controller->waveformViewMouseStartedDrag());
    waitForTheSeriesEnd();
  }
}

TEST_F(Mouse, AQuickClickReleasedBeforeTheFirstTickIsStillAClick) {
  controller->doHZoomByFramesPerPixel(10);
  // No event loop between the press and the release.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(250, 50));
  EXPECT_EQ(p->currentPosition(), 2500u);
  EXPECT_EQ(selection().length, 0u);
  waitForTheSeriesEnd();

  p->setAudioSelection(5000, 1000);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(300, 50));
  EXPECT_EQ(selection().start, 3000u);
  EXPECT_EQ(selection().length, 0u);
  EXPECT_EQ(p->currentPosition(), 2500u);
  EXPECT_FALSE(view->isTrackingMouse());
  waitForTheSeriesEnd();
}

TEST_F(Mouse, DoubleAndTripleClicksAct04SecondsAfterTheFirstPress) {
  controller->doHZoomByFramesPerPixel(10);
  p->addGenericMarkerAt(500);
  p->addGenericMarkerAt(5000);
  auto clickSeries = [&](int n) {
    send(QEvent::MouseButtonPress, 100, {});
    QTest::qWait(15);
    send(QEvent::MouseButtonRelease, 100, {});
    if (n >= 2) {
      send(QEvent::MouseButtonDblClick, 100, {});
      send(QEvent::MouseButtonRelease, 100, {});
    }
    if (n >= 3) {
      send(QEvent::MouseButtonPress, 100, {});
      send(QEvent::MouseButtonRelease, 100, {});
    }
  };
  clickSeries(2);
  EXPECT_EQ(controller->mouseClickCount(), 2);
  EXPECT_TRUE(controller->hasMouseClickTimer());
  EXPECT_EQ(selection().length, 0u);  // nothing yet
  waitForTheSeriesEnd();
  // Between the markers around frame 1000 (the first click put the cursor there).
  EXPECT_EQ(selection().start, 500u);
  EXPECT_EQ(selection().length, 4500u);

  p->cleanAudioSelection();
  // A press soon after a double click would be its third click: a new series waits.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  clickSeries(3);
  EXPECT_EQ(controller->mouseClickCount(), 3);
  waitForTheSeriesEnd();
  EXPECT_EQ(selection().start, 0u);
  EXPECT_EQ(selection().length, p->numOfFrames());
}

TEST_F(Mouse, ADoubleClickInsideASelectionMovesOnlyItsStart) {
  controller->doHZoomByFramesPerPixel(10);
  p->addGenericMarkerAt(1500);
  p->addGenericMarkerAt(9000);
  p->setPlaybackPosition(0);
  p->setAudioSelection(2000, 6000);
  // The series as the view reports it.
  controller->waveformViewMouseDown(view, 3000, -1, 0, 0, 1);
  controller->waveformViewMouseDown(view, 3000, -1, 0, 0, 2);
  waitForTheSeriesEnd();
  EXPECT_EQ(selection().start, 1500u);
  EXPECT_EQ(p->audioSelectionEnd(), 8000u);
  // After the selection's end: only the end moves.
  controller->waveformViewMouseDown(view, 8500, -1, 0, 0, 1);
  controller->waveformViewMouseDown(view, 8500, -1, 0, 0, 2);
  waitForTheSeriesEnd();
  EXPECT_EQ(selection().start, 1500u);
  EXPECT_EQ(p->audioSelectionEnd(), 9000u);
}

TEST_F(Mouse, ADragWithin04SecondsCancelsTheDoubleClick) {
  controller->doHZoomByFramesPerPixel(10);
  send(QEvent::MouseButtonPress, 100, {});
  QTest::qWait(15);
  EXPECT_TRUE(controller->hasMouseClickTimer());
  moveTo(105, {});
  EXPECT_FALSE(controller->hasMouseClickTimer());
  moveTo(150, {});
  send(QEvent::MouseButtonRelease, 150, {});
  send(QEvent::MouseButtonDblClick, 150, {});
  send(QEvent::MouseButtonRelease, 150, {});
  QTest::qWait(450);
  // The count-2 press came without a timer of its own: the drag's selection stays.
  EXPECT_EQ(selection().start, 1000u);
  EXPECT_EQ(selection().length, 500u);
}

}  // namespace
