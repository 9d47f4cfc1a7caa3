/*
 * Tests the tab button and its cell by measuring, clicking and painting them. Paint requests are
 * counted with an event filter, and drawing is judged by reading single pixels from a grabbed
 * image, so sizes are fixed at 198 by 24 wherever coordinates matter. The last test covers the
 * tint helper used on images.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XImageWithTint.h"
#include "ui/controls/XTabButton.h"

namespace {

// Counts the paints a widget gets, to see whether a setter asked for one.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not suppress the
  // painting.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Delivers pending events, then returns the count and resets it, so a call covers what happened
// since the previous one. The test's first call discards the paints caused by showing the button.
int settledPaints(PaintCounter& c) {
  QApplication::processEvents();
  const int n = c.paints;
  c.paints = 0;
  return n;
}

}  // namespace

TEST(XTabButton, NewCellHoldsTheWidthBetweenBothLimits) {
  brevtest::app();
  XTabButton b;
  EXPECT_TRUE(b.hasMinWidthConstraint());
  EXPECT_TRUE(b.hasMaxWidthConstraint());
  EXPECT_EQ(b.minimumWidth(), 198);
  EXPECT_EQ(b.maximumWidth(), 198);
  // Zero removes the lower limit and leaves the upper one in force.
  b.setMinWidth(0);
  EXPECT_FALSE(b.hasMinWidthConstraint());
  EXPECT_EQ(b.minimumWidth(), 0);
  EXPECT_TRUE(b.hasMaxWidthConstraint());
  b.setMaxWidth(250);
  EXPECT_EQ(b.maximumWidth(), 250);
}

TEST(XTabButton, BorderSettersRedisplayOnlyOnChange) {
  brevtest::app();
  XTabButton b;
  b.resize(198, 24);
  b.show();
  PaintCounter counter;
  b.installEventFilter(&counter);
  settledPaints(counter);
  b.setBorderMask(6);
  EXPECT_GT(settledPaints(counter), 0);
  b.setBorderMask(6);
  // These setters repeat values the button already has, and must not cause a repaint.
  b.setBorderColor(b.borderColor());
  b.cell()->setBorderWidth(1.0);
  b.setShowsMenu(false);
  EXPECT_EQ(settledPaints(counter), 0);
}

TEST(XTabButton, CellSizeCountsTheArrowOnlyWithAMenu) {
  brevtest::app();
  XTabCell cell("Region 4");
  const double titleW = QFontMetricsF(cell.font()).horizontalAdvance("Region 4");
  EXPECT_DOUBLE_EQ(cell.cellSizeForBounds({}).width(), titleW + 36);
  QMenu menu;
  menu.addAction("Rename");
  cell.setMenu(&menu);
  ASSERT_EQ(XTabCell::popupImage().width(), 7);
  // The same title needs 14 more once the cell has a menu; the 36 is there either way.
  EXPECT_DOUBLE_EQ(cell.cellSizeForBounds({}).width(), titleW + 36 + 14);
  // The title keeps clear of the arrow on both sides.
  const QRectF frame(0, 0, 198, 24);
  const QRectF title = cell.titleRectForBounds(frame);
  EXPECT_LE(title.right(), cell.popupRectWithFrame(frame).left());
  // The left margin equals the right one, so the title stays centred: if it had to end at 170 to
  // clear the arrow, it would start at 28.
  EXPECT_DOUBLE_EQ(title.left(), frame.right() - title.right());
}

TEST(XTabButton, ArrowOpensTheMenuOnceAndHidesItself) {
  brevtest::app();
  XTabButton b;
  b.resize(198, 24);
  b.show();
  QMenu menu;
  menu.addAction("Close others");
  b.setTabMenu(&menu);
  b.setShowsMenu(true);
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });

  // The point comes from the cell's own layout, so the click still hits if the arrow moves.
  const QPoint arrow = b.cell()->popupRectWithFrame(QRectF(b.rect())).center().toPoint();
  QTest::mouseClick(&b, Qt::LeftButton, {}, arrow);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_TRUE(b.isShowingMenu());
  // Opening the menu turns off the arrow that setShowsMenu(true) had turned on, and the click is
  // not passed on as a tab click.
  EXPECT_FALSE(b.showsMenu());
  EXPECT_EQ(clicks, 0);
  menu.hide();
  QApplication::processEvents();
  EXPECT_FALSE(b.isShowingMenu());

  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(20, 12));  // elsewhere: a click
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b.isChecked());
}

TEST(XTabButton, DrawsBordersAndStateColouredTitle) {
  brevtest::app();
  XTabButton b;
  b.resize(198, 24);
  b.setTitle("WWWWWWWW");
  b.setTitleColor(QColor(Qt::black));
  b.setTitleHighlightColor(QColor(Qt::blue));
  b.setBorderColor(QColor(Qt::red));

  struct Case {
    int32_t mask;
    bool top, left, right, bottom;
  };
  // The masks add up from single bits: 1 is the top edge, and 14 differs from 6 by 8, the bottom
  // edge. Left and right share 2 and 4, and these cases do not tell which is which.
  const Case cases[] = {{14, false, true, true, true}, {6, false, true, true, false}, {1, true, false, false, false}};
  for (const Case& c : cases) {
    b.setBorderMask(c.mask);
    const QImage img = b.grab().toImage();
    const QRgb red = QColor(Qt::red).rgb();
    // Samples one pixel near the middle of an edge; in a 198 by 24 image the last column is 197
    // and the last row 23.
    EXPECT_EQ(img.pixel(100, 0) == red, c.top) << c.mask;
    EXPECT_EQ(img.pixel(0, 12) == red, c.left) << c.mask;
    EXPECT_EQ(img.pixel(197, 12) == red, c.right) << c.mask;
    EXPECT_EQ(img.pixel(100, 23) == red, c.bottom) << c.mask;
  }

  // Looks for an exact colour match, skipping 4 columns at either side where the borders run.
  // Antialiased edges blend into other colours, so the title uses wide letters to get fully
  // covered pixels.
  auto hasInk = [&](const QColor& ink) {
    const QImage img = b.grab().toImage();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 4; x < img.width() - 4; ++x)
        if (img.pixel(x, y) == ink.rgb()) return true;
    return false;
  };
  b.setChecked(false);
  EXPECT_TRUE(hasInk(Qt::black));
  EXPECT_FALSE(hasInk(Qt::blue));
  b.setChecked(true);
  EXPECT_TRUE(hasInk(Qt::blue));
  EXPECT_FALSE(hasInk(Qt::black));
}

TEST(XTabButton, TintKeepsTheShapeAndLeavesTheSourceAlone) {
  brevtest::app();
  QPixmap src(8, 8);
  // A new QPixmap holds undefined pixels; the fill makes the right half truly transparent before
  // the left half is painted.
  src.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is read.
    QPainter p(&src);
    p.fillRect(0, 0, 4, 8, Qt::white);
  }
  const QImage tinted = imageWithTint(src, Qt::green).toImage();
  EXPECT_EQ(tinted.pixel(1, 1), QColor(Qt::green).rgb());
  EXPECT_EQ(qAlpha(tinted.pixel(6, 1)), 0);
  EXPECT_EQ(src.toImage().pixel(1, 1), QColor(Qt::white).rgb());
}
