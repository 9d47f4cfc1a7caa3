/*
 * Checks a pad that turns mouse positions into fractions of its container and reports them to a
 * delegate as start, continue and stop. Recorder stores these calls as a list of Report entries,
 * which the tests compare with the positions they sent. Pad supplies a container of known size, so
 * the expected fractions can be worked out by hand. The last test leaves tracking aside and
 * compares the painted frame pixel by pixel with one drawn by a pen.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/X_XYController.h"

namespace {

// The phase is s for start, c for continue and e for stop. A start carries no change, so its dx
// and dy are stored as zero.
struct Report {
  char phase;
  QPointF at;
  float dx, dy;
};

struct Recorder : X_XYControllerDelegate {
  std::vector<Report> reports;
  void xyControllerStartTrackingAt(X_XYController*, QPointF at) override { reports.push_back({'s', at, 0, 0}); }
  void xyControllerContinueTrackingAt(X_XYController*, QPointF at, float dx, float dy) override {
    reports.push_back({'c', at, dx, dy});
  }
  void xyControllerStopTrackingAt(X_XYController*, QPointF at, float dx, float dy) override {
    reports.push_back({'e', at, dx, dy});
  }
};

// A pad filling a 200 x 100 container.
struct Pad {
  // Comes first among the members so that app() runs before the container, a QWidget, is built.
  struct AppFirst {
    AppFirst() { brevtest::app(); }
  } appFirst;
  QWidget container;
  // The container owns the pad and deletes it. It must stay declared above this line, because the
  // initialiser uses it as parent.
  X_XYController* pad = new X_XYController(&container);
  Recorder rec;
  explicit Pad(QSize size = {200, 100}) {
    container.resize(size);
    pad->setGeometry(QRect(QPoint(0, 0), size));
    pad->setXyControllerDelegate(&rec);
    container.show();
    QApplication::processEvents();
  }
};

}  // namespace

// In a container of 200 by 100, the point (150, 25) gives x = 150/200 = 0.75 and y = 1 - 25/100 =
// 0.75. Changes count from the previous report, not from the press, so a release at the last
// position reports zero for both.
TEST(X_XYController, ReportsFractionsOfTheContainerWithChanges) {
  Pad p;
  QTest::mousePress(p.pad, Qt::LeftButton, Qt::NoModifier, {100, 50});
  QTest::mouseMove(p.pad, {150, 50});
  QTest::mouseMove(p.pad, {150, 25});  // upwards: y grows
  QTest::mouseRelease(p.pad, Qt::LeftButton, Qt::NoModifier, {150, 25});
  ASSERT_EQ(p.rec.reports.size(), 4u);
  EXPECT_EQ(p.rec.reports[0].phase, 's');
  EXPECT_EQ(p.rec.reports[0].at, QPointF(0.5, 0.5));
  EXPECT_EQ(p.rec.reports[1].phase, 'c');
  EXPECT_EQ(p.rec.reports[1].at, QPointF(0.75, 0.5));
  EXPECT_FLOAT_EQ(p.rec.reports[1].dx, 0.25f);
  EXPECT_FLOAT_EQ(p.rec.reports[1].dy, 0.0f);
  EXPECT_EQ(p.rec.reports[2].at, QPointF(0.75, 0.75));
  EXPECT_FLOAT_EQ(p.rec.reports[2].dy, 0.25f);
  EXPECT_EQ(p.rec.reports[3].phase, 'e');
  EXPECT_FLOAT_EQ(p.rec.reports[3].dx, 0.0f);
  EXPECT_FLOAT_EQ(p.rec.reports[3].dy, 0.0f);
}

TEST(X_XYController, LimitToTheUnitSquare) {
  for (bool limit : {true, false}) {
    Pad p;
    p.pad->setLimitXYToUnityRange(limit);
    QTest::mousePress(p.pad, Qt::LeftButton, Qt::NoModifier, {190, 50});
    // 250/200 is 1.25, which the limit cuts to 1.0. The next move to 300 gives 1.5: limited, it
    // stays at 1.0 and the change is 0; unlimited, the change is 0.25.
    QTest::mouseMove(p.pad, {250, 50});
    QTest::mouseMove(p.pad, {300, 50});
    QTest::mouseRelease(p.pad, Qt::LeftButton, Qt::NoModifier, {300, 50});
    ASSERT_EQ(p.rec.reports.size(), 4u);
    if (limit) {
      EXPECT_EQ(p.rec.reports[1].at.x(), 1.0);
      EXPECT_FLOAT_EQ(p.rec.reports[2].dx, 0.0f);  // further outward: no change
    } else {
      EXPECT_DOUBLE_EQ(p.rec.reports[2].at.x(), 1.5);
      EXPECT_FLOAT_EQ(p.rec.reports[2].dx, 0.25f);
    }
  }
}

TEST(X_XYController, ClickWithoutMovementAndEmptyContainer) {
  {
    Pad p;
    // Gives x = 20/200 = 0.1 and y = 1 - 80/100 = 0.2. Neither has an exact binary form, hence the
    // tolerance below.
    QTest::mouseClick(p.pad, Qt::LeftButton, Qt::NoModifier, {20, 80});
    ASSERT_EQ(p.rec.reports.size(), 2u);
    EXPECT_EQ(p.rec.reports[0].phase, 's');
    EXPECT_EQ(p.rec.reports[1].phase, 'e');
    EXPECT_NEAR(p.rec.reports[1].at.x(), 0.1, 1e-12);
    EXPECT_NEAR(p.rec.reports[1].at.y(), 0.2, 1e-12);
    EXPECT_EQ(p.rec.reports[1].dx, 0.0f);
    EXPECT_EQ(p.rec.reports[1].dy, 0.0f);
  }
  {
    brevtest::app();
    X_XYController lone;  // no container: zero width and height
    Recorder rec;
    lone.setXyControllerDelegate(&rec);
    lone.resize(10, 10);
    // The capture must exist before the click, as the warnings come with the press.
    SystemLogCapture log;
    QTest::mouseClick(&lone, Qt::LeftButton, Qt::NoModifier, {5, 5});
    // One warning for each missing dimension and none from the release. Tracking is still
    // reported, with one start and one stop.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Warning - X_XYController mouseDown - containerWidth == 0",
                                                     "Warning - X_XYController mouseDown - containerHeigth == 0"}));
    ASSERT_EQ(rec.reports.size(), 2u);
    EXPECT_EQ(lone.cursor().shape(), Qt::CrossCursor);
  }
}

// A pad without an icon draws its frame as a 2-pixel pen centred on its
// edges would, opaque or see-through, at the sizes the strips use.
TEST(X_XYController, FrameMatchesATwoPixelPenOnTheEdges) {
  brevtest::app();
  for (const QSize size : {QSize(9, 9), QSize(12, 7), QSize(3, 3)})
    for (const QColor colour : {QColor(255, 255, 255), QColor(40, 200, 90, 128)}) {
      X_XYController pad;
      pad.resize(size);
      pad.setStrokeColor(colour);
      QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::black);
      // The flags leave out DrawWindowBackground, so the black fill stays beneath the frame just
      // as in the reference image.
      pad.render(&drawn, {}, {}, QWidget::DrawChildren);
      QImage pen(size, QImage::Format_ARGB32_Premultiplied);
      pen.fill(Qt::black);
      {
        // The inner block ends this painter before the two images are compared.
        QPainter p(&pen);
        p.setPen(QPen(colour, 2.0));
        p.drawRect(QRectF(QRect(QPoint(0, 0), size)));
      }
      EXPECT_EQ(drawn, pen) << size.width() << "x" << size.height() << " alpha " << colour.alpha();
    }
}
