/*
 * Paints meter widgets into an image and counts green pixels along one row or column, so a level
 * in decibels can be checked as a lit length. The ON image is plain green and the OFF image plain
 * black, which makes each sampled pixel either lit or unlit. The last test runs a shown meter
 * through the event loop instead and counts its paint events.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ControlsTestSupport.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XHMeterView.h"
#include "ui/controls/XVMeterView.h"

namespace {

const double kMeterTable[] = {-60, -40, -20, 0};

// Counts its own paints.
template <class Meter>
struct CountingMeter : Meter {
  int paints = 0;
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    Meter::paintEvent(e);
  }
};

QImage onImage(QSize size) {
  QImage i(size, QImage::Format_ARGB32);
  i.fill(Qt::green);
  return i;
}

QImage offImage(QSize size) {
  QImage i(size, QImage::Format_ARGB32);
  i.fill(Qt::black);
  return i;
}

int litPixelsOfRow(const QImage& grab, int y) {
  int lit = 0;
  // The comparison adds 1 for a green pixel and 0 otherwise.
  for (int x = 0; x < grab.width(); ++x) lit += grab.pixelColor(x, y) == QColor(Qt::green);
  return lit;
}

int litPixelsOfColumn(const QImage& grab, int x, int* firstLitRow) {
  int lit = 0;
  *firstLitRow = -1;
  for (int y = 0; y < grab.height(); ++y)
    if (grab.pixelColor(x, y) == QColor(Qt::green)) {
      if (*firstLitRow < 0) *firstLitRow = y;
      ++lit;
    }
  return lit;
}

}  // namespace

TEST(XMeterView, HorizontalMeterLightsTheTableShareOfTheLevel) {
  brevtest::app();
  XHMeterView meter;
  meter.resize(200, 10);
  meter.setMeterImageON(onImage(meter.size()));
  meter.setMeterImageOFF(offImage(meter.size()));
  meter.setDBValue(-30);
  EXPECT_EQ(litPixelsOfRow(meter.grab().toImage(), 5), 0);  // without a table nothing lights
  ASSERT_EQ(meter.setTable(kMeterTable, 4), 0);
  EXPECT_EQ(meter.dBValue(), -60);  // reset to the first entry
  struct {
    double level;
    int lit;
  } cases[] = {{-30, 100}, {0, 200}, {12, 200}, {-60, 0}, {-90, 0}, {-40, 66}};
  // The four entries split the width into three equal parts. -30 lies halfway between entries 1
  // and 2, so 1.5 / 3 * 200 = 100; -40 gives 66.67, cut to 66.
  for (auto c : cases) {
    meter.setDBValue(c.level);
    EXPECT_EQ(litPixelsOfRow(meter.grab().toImage(), 5), c.lit) << c.level;
  }
}

TEST(XMeterView, VerticalMeterLightsFromTheBottom) {
  brevtest::app();
  XVMeterView meter;
  meter.resize(8, 120);
  meter.setMeterImageON(onImage(meter.size()));
  meter.setMeterImageOFF(offImage(meter.size()));
  meter.setTable(kMeterTable, 4);
  meter.setDBValue(-30);
  int first = 0;
  EXPECT_EQ(litPixelsOfColumn(meter.grab().toImage(), 4, &first), 60);
  // Rows count from the top, so 60 lit rows starting at row 60 are the lower half of 120.
  EXPECT_EQ(first, 60);
}

TEST(XMeterView, RedrawsOnlyWhenTheValueChanges) {
  brevtest::app();
  CountingMeter<XHMeterView> meter;
  meter.resize(50, 6);
  meter.setTable(kMeterTable, 4);
  meter.show();
  QApplication::processEvents();
  // Taken after the first paints have been handled, so only repaints caused by the value count.
  const int before = meter.paints;
  meter.setDBValue(-12);
  QApplication::processEvents();
  meter.setDBValue(-12);
  QApplication::processEvents();
  EXPECT_EQ(meter.paints, before + 1);

  SystemLogCapture log;
  EXPECT_EQ(meter.setTable(nullptr, 4), kCXErrNilP);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0].rfind("[XMeterView setTable] failed", 0), 0u);
  EXPECT_EQ(meter.setTable(kMeterTable, 0), 0);
  EXPECT_EQ(meter.dBValue(), -12);  // neither resets
}
