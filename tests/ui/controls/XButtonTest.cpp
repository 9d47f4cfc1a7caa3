/*
 * Sends synthetic mouse and hover events to the buttons and checks which callbacks run, in what
 * order, and what is shown afterwards. Pixmaps are compared by cache key, which copies of one
 * QPixmap share, so a match means the same image was passed on and not just one that looks alike.
 * Two checks also paint the widget and read a pixel, to show that the chosen image reaches the
 * screen.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"

namespace {

// The size matches the 32 by 20 toggle button that draws these images.
QPixmap solid(const QColor& c) {
  QPixmap pm(32, 20);
  pm.fill(c);
  return pm;
}

// Samples the middle column at row 2, which is pixel (16, 2) on a 32 by 20 button.
QRgb centrePixel(QWidget& w) { return w.grab().toImage().pixel(w.width() / 2, 2); }

// The events go straight to the widget, so the result doesn't depend on where the real pointer is.
void hover(QWidget& w, bool enter) {
  if (enter) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&w, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
  }
}

}  // namespace

TEST(XButton, TitleIsNeverEmptyAndKeepsItsColour) {
  brevtest::app();
  XButton b;
  EXPECT_EQ(b.title(), " ");
  b.setTitle("Play");
  b.setTitle(QString());
  EXPECT_EQ(b.title(), " ");
  b.setStringValue("");
  EXPECT_EQ(b.stringValue(), " ");

  // Font and colour are set before the title changes, to show that a new title resets neither.
  QFont f = b.font();
  f.setBold(true);
  b.setFont(f);
  b.setTitleTextColor(QColor(Qt::red));
  b.setTitle("Stop");
  EXPECT_EQ(b.title(), "Stop");
  EXPECT_EQ(b.palette().color(QPalette::ButtonText), QColor(Qt::red));
  EXPECT_TRUE(b.font().bold());
  EXPECT_TRUE(b.acceptsFirstMouse());
}

TEST(XButton, MouseDownActionFiresOnPressEvenWhenReleasedOutside) {
  brevtest::app();
  QWidget window;
  window.resize(200, 100);
  auto* b = new XButton("Rec", &window);
  b->setGeometry(10, 10, 60, 24);
  window.show();
  std::vector<std::string> log;
  b->setMouseDownAction([&](XButton*) { log.push_back("down"); });
  b->setAction([&](XButton*) { log.push_back("click"); });

  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "click"}));

  log.clear();
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  // The point is in the button's own coordinates. The button is 60 by 24, so (150, 80) lies
  // outside and no click follows, though the press action has already run.
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(150, 80));  // outside
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
}

TEST(XToggleButton, StatePicksItsImagePairOnceSetUp) {
  brevtest::app();
  XToggleButton b;
  b.resize(32, 20);
  const QPixmap off = solid(Qt::darkGray), offAlt = solid(Qt::gray);
  const QPixmap on = solid(Qt::red), onAlt = solid(Qt::darkRed);
  b.setImage(off);
  b.setAlternateImage(offAlt);
  b.setState(XToggleButton::kOnState);  // before setup nothing swaps
  EXPECT_EQ(b.image().cacheKey(), off.cacheKey());
  b.setState(XToggleButton::kOffState);

  // Setup takes the current image and alternate image as the off pair, so both have to be set
  // before this call.
  b.awakeFromNib();
  EXPECT_EQ(b.image1().cacheKey(), off.cacheKey());
  EXPECT_EQ(b.alternateImage1().cacheKey(), offAlt.cacheKey());
  b.setImage2(on);
  b.setAlternateImage2(onAlt);

  QTest::mouseClick(&b, Qt::LeftButton);  // a click toggles it on
  EXPECT_EQ(b.state(), XToggleButton::kOnState);
  EXPECT_EQ(b.image().cacheKey(), on.cacheKey());
  EXPECT_EQ(b.alternateImage().cacheKey(), onAlt.cacheKey());
  EXPECT_EQ(centrePixel(b), QColor(Qt::red).rgb());

  // The mixed state is entered from on here, so the image that stays is the red one.
  b.setState(XToggleButton::kMixedState);  // keeps the images it has
  EXPECT_EQ(b.image().cacheKey(), on.cacheKey());
  b.setState(XToggleButton::kOffState);
  EXPECT_EQ(b.image().cacheKey(), off.cacheKey());
  EXPECT_EQ(centrePixel(b), QColor(Qt::darkGray).rgb());
}

TEST(XToggleButton, MouseDownActionComesBeforeTheToggle) {
  brevtest::app();
  XToggleButton b;
  b.resize(40, 20);
  std::vector<int64_t> statesAtDown, statesAtClick;
  // Each callback records the state it sees: still 0 at the press, already 1 when the click action
  // runs.
  b.setMouseDownAction([&](XButton*) { statesAtDown.push_back(b.state()); });
  b.setAction([&](XButton*) { statesAtClick.push_back(b.state()); });
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(statesAtDown, std::vector<int64_t>{0});
  EXPECT_EQ(statesAtClick, std::vector<int64_t>{1});
}

TEST(XToggleButton, OnPairCanBeSwitchedOffClassWide) {
  brevtest::app();
  XToggleButton b;
  b.awakeFromNib();
  const QPixmap first = solid(Qt::green), second = solid(Qt::blue);
  b.setImage2(first);
  XToggleButton::setImage2Enabled(false);
  b.setImage2(second);
  b.setAlternateImage2(second);
  // The switch is shared by all toggle buttons, so it is turned on again before the checks. The
  // image stored earlier survives the refused call, and the alternate, never stored, stays null.
  XToggleButton::setImage2Enabled(true);
  EXPECT_EQ(b.imageON().cacheKey(), first.cacheKey());
  EXPECT_TRUE(b.altImageON().isNull());
}

TEST(XToggleButton, HoverTitleNeedsTheTrackingSwitch) {
  brevtest::app();
  XToggleButton b;
  b.setTitle("Mute");
  b.setMouseEnteredTitleText("Unmute");
  // A tracking area alone doesn't change the title: the first hover leaves "Mute" in place until
  // the switch is turned on.
  EXPECT_TRUE(b.hasTrackingArea());
  hover(b, true);
  EXPECT_EQ(b.title(), "Mute");
  hover(b, false);

  b.setTrackingAreaEnabled(true);
  hover(b, true);
  EXPECT_EQ(b.title(), "Unmute");
  hover(b, false);
  EXPECT_EQ(b.title(), "Mute");
}
