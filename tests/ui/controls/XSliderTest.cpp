/*
 * Checks how a slider turns its position, 0 to 1, into a table value and back, and how that feeds
 * decibel conversion, text display, wheel steps and mouse drags. The gain table's entries are
 * spaced evenly over the position, with straight lines between them. A journal records actions and
 * notifications in one list, so their order can be tested; a shown window serves the drags. The
 * text field is tested together with its slider, and the slider cell on its own with painted
 * images.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderCell.h"
#include "ui/controls/XSliderTextField.h"

namespace {

const double kGainTable[] = {-60, -20, 0, 6};

// Records the slider's actions and notifications in the order they happen.
struct Journal {
  // Actions and notifications share one list, which keeps their relative order.
  std::vector<std::string> events;
  explicit Journal(XSlider& s) {
    // This callback and the observers below hold the journal's address, so it must stay alive and
    // in place while the slider is used.
    s.setAction([this](XSlider*) { events.push_back("action"); });
    // Observes this slider's notification object only, so other sliders do not write into the
    // journal.
    for (const char* name : {XSliderMouseDown, XSliderMouseUp})
      NotificationCenter::defaultCenter().addObserver(this, name, s.notificationObject(),
                                                      [this](const Notification& n) { events.push_back(n.name); });
  }
  ~Journal() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  int count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
};

// Sends one wheel event to the middle of the widget and returns once it is handled. An angle of
// 120 is one notch of an ordinary wheel; positive turns away from the user.
void wheel(QWidget& w, int angleY, QPoint pixels = {}) {
  const QPointF at(w.width() / 2.0, w.height() / 2.0);
  QWheelEvent e(at, w.mapToGlobal(at), pixels, QPoint(0, angleY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(&w, &e);
}

struct ShownSlider {
  // Members are built in order, and a QWidget needs an application object. This empty first member
  // creates it before the window below is constructed.
  struct AppFirst {
    AppFirst() { brevtest::app(); }
  } appFirst;
  QWidget window;
  // Owned by the window, its parent, and deleted with it.
  XSlider* slider;
  ShownSlider() {
    brevtest::app();
    slider = new XSlider(Qt::Horizontal, &window);
    slider->setGeometry(0, 0, 201, 24);
    window.resize(201, 24);
    window.show();
    QApplication::processEvents();
  }
  // From the handle at the far left to the middle of the groove.
  void dragToMiddle(Qt::KeyboardModifiers releaseModifiers) {
    // Presses at x = 4, on the handle, and moves in two steps so that values change during the
    // drag. The modifiers apply to the release alone, the moment at which the restore is decided.
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, y));
    QTest::mouseMove(slider, QPoint(60, y));
    QTest::mouseMove(slider, QPoint(100, y));
    QTest::mouseRelease(slider, Qt::LeftButton, releaseModifiers, QPoint(100, y));
  }
};

}  // namespace

TEST(XSlider, TableMapsPositionsAndValues) {
  brevtest::app();
  XSlider s;
  ASSERT_EQ(s.setTable(kGainTable, 4), 0);
  EXPECT_DOUBLE_EQ(s.tableValue(), -60);  // reset to the first entry
  struct {
    double position, value;
  } cases[] = {{0, -60}, {1, 6}, {0.5, -10}, {1.0 / 3, -20}, {2.0 / 3, 0}};
  for (auto c : cases) {
    s.setNormalizedValue(c.position);
    EXPECT_NEAR(s.tableValue(), c.value, 1e-12) << c.position;
    s.setTableValue(c.value);
    EXPECT_NEAR(s.normalizedValue(), c.position, 1e-12) << c.value;
  }
  s.setTableValue(40);
  EXPECT_EQ(s.normalizedValue(), 1.0);
  s.setTableValue(-90);
  EXPECT_EQ(s.normalizedValue(), 0.0);
  EXPECT_TRUE(s.isTableMinValue(-60));
  EXPECT_FALSE(s.isTableMinValue(-59.9));

  const double repeated[] = {0, 1, 1, 2};
  ASSERT_EQ(s.setTable(repeated, 4), 0);
  // The value 1 stands at indexes 1 and 2, that is 1/3 and 2/3.
  EXPECT_NEAR(s.tableValueToNorm(1), 2.0 / 3, 1e-12);  // the last of the equal entries
}

TEST(XSlider, WithoutTableTheValueIsThePlainValue) {
  brevtest::app();
  XSlider s;
  s.setMinValue(0.2);
  s.setMaxValue(0.6);
  s.setNormalizedValue(0.5);
  // 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
  EXPECT_NEAR(s.doubleValue(), 0.4, 1e-12);
  EXPECT_NEAR(s.normalizedValue(), 0.5, 1e-12);
  EXPECT_EQ(s.tableValue(), s.doubleValue());
  // With no table both conversions hand their argument back, even 7, which no position can reach.
  EXPECT_EQ(s.normToTableValue(0.25), 0.25);
  EXPECT_EQ(s.tableValueToNorm(7), 7);
  EXPECT_TRUE(s.isTableMinValue(0.2));
  s.setNormalizedValue(3);  // clamped
  EXPECT_DOUBLE_EQ(s.doubleValue(), 0.6);
  s.setMaxValue(0.2);  // empty range
  // Minimum equals maximum here, so a plain division would be by zero; the position is defined as
  // 0.
  EXPECT_EQ(s.normalizedValue(), 0.0);
}

TEST(XSlider, TableInstallationFailuresChangeNothing) {
  brevtest::app();
  XSlider s;
  ASSERT_EQ(s.setTable(kGainTable, 4), 0);
  // Moves off the first entry, so an unwanted reset to -60 would be visible.
  s.setTableValue(0);
  SystemLogCapture log;
  EXPECT_EQ(s.setTable(kGainTable, 0), 0);
  EXPECT_EQ(s.setTable(nullptr, 4), kCXErrNilP);
  EXPECT_NEAR(s.tableValue(), 0, 1e-12);
  EXPECT_NEAR(s.normToTableValue(0.5), -10, 1e-12);  // the old table stays
  ASSERT_FALSE(log.lines().empty());
  // The call with a count of 0 came first under this capture, yet the first line is about the null
  // table: an empty table is ignored silently.
  EXPECT_EQ(log.lines()[0].rfind("[XSlider setTable] failed - err:'nilP'", 0), 0u) << log.lines()[0];
  // A new table reuses the mapper and returns to its first entry.
  const double pan[] = {-1, 0, 1};
  ASSERT_EQ(s.setTable(pan, 3), 0);
  EXPECT_EQ(s.tableValue(), -1);
}

TEST(XSlider, DecibelConversions) {
  brevtest::app();
  XSlider s;
  s.setTable(kGainTable, 4);
  // The formula would give 10^(-60/20) = 0.001 here; the lowest position is answered with exact
  // zero instead.
  EXPECT_EQ(s.dBToDoubleValue(), 0.0);  // the bottom is silence, not -60 dB
  s.setTableValue(-20);
  EXPECT_NEAR(s.dBToDoubleValue(), 0.1, 1e-7);
  s.setTableValue(6);
  // 10^(6/20) = 10^0.3, about 1.995.
  EXPECT_NEAR(s.dBToDoubleValue(), std::pow(10.0, 0.3), 1e-6);
  s.doubleTodBValue(0.1);
  EXPECT_NEAR(s.tableValue(), -20, 1e-9);
  s.doubleTodBValue(-0.5);
  EXPECT_EQ(s.normalizedValue(), 0.0);
  // Leaves the bottom first, as the previous check already put the slider there and would hide a
  // call that does nothing.
  s.setTableValue(0);
  s.doubleTodBValue(0);
  EXPECT_EQ(s.normalizedValue(), 0.0);
  EXPECT_EQ(s.getSliderTextValue(), "-60.00");
  s.setTableValue(6);
  EXPECT_EQ(s.getSliderTextValue(), "+6.00");
}

TEST(XSlider, WheelStepsAndClampsAtTheEnds) {
  brevtest::app();
  XSlider s;
  s.resize(200, 24);
  Journal j(s);
  s.setNormalizedValue(0.95);
  for (int i = 0; i < 10; ++i) wheel(s, 120);
  EXPECT_EQ(s.normalizedValue(), 1.0);
  const int actions = j.count("action");
  // One notch is 0.01, so five take 0.95 to the top. If the sum stays a hair below 1, a sixth
  // still changes the value; the remaining notches cause no action.
  EXPECT_GE(actions, 5);
  EXPECT_LE(actions, 6);  // at most one step for the rounding below 1
  wheel(s, 120);
  EXPECT_EQ(j.count("action"), actions);  // already at the top

  wheel(s, 0);  // no vertical movement
  EXPECT_EQ(j.count("action"), actions);
  EXPECT_EQ(s.normalizedValue(), 1.0);

  wheel(s, 0, QPoint(0, -3));  // a pixel delta alone counts
  // The step is a fixed 0.01 in the direction of the movement: three pixels count the same as a
  // full notch.
  EXPECT_NEAR(s.normalizedValue(), 0.99, 1e-12);
  s.setNormalizedValue(0);
  wheel(s, -120);
  EXPECT_EQ(s.normalizedValue(), 0.0);
  EXPECT_EQ(j.count(XSliderMouseDown), 0);  // the wheel posts nothing
  EXPECT_EQ(j.count(XSliderMouseUp), 0);
}

TEST(XSlider, ReleaseRestoresTheDefaultUnderTheModifierRules) {
  struct Case {
    bool elastic, hasDefault;
    Qt::KeyboardModifiers release;
    bool restores;
  } cases[] = {
      {true, true, Qt::NoModifier, true},   {true, true, Qt::ControlModifier, false},
      {false, true, Qt::NoModifier, false}, {false, true, Qt::ControlModifier, true},
      {true, false, Qt::NoModifier, false}, {false, false, Qt::ControlModifier, false},
      {true, true, Qt::AltModifier, true},  // only Command (Ctrl) counts
  };
  // With a default set, the release restores it when exactly one of elastic and Ctrl holds.
  // Without a default, the slider stays where it was dropped.
  for (const Case& c : cases) {
    ShownSlider w;
    XSlider& s = *w.slider;
    s.setTable(kGainTable, 4);
    s.setElastic(c.elastic);
    // Given in table units: 0 dB is position 2/3. The drop point must lie between 0.3 and 0.6, so
    // the two outcomes cannot be confused.
    if (c.hasDefault) s.setDefaultValue(0);
    Journal j(s);
    w.dragToMiddle(c.release);
    SCOPED_TRACE(testing::Message() << "elastic " << c.elastic << " default " << c.hasDefault << " mods "
                                    << c.release.toInt());
    if (c.restores) {
      EXPECT_NEAR(s.tableValue(), 0, 1e-9);
      // Stops the test before the index size - 2 below could go wrong.
      ASSERT_GE(j.events.size(), 3u);
      // The restore's action comes just before the release notification.
      EXPECT_EQ(j.events[j.events.size() - 2], "action");
    } else {
      EXPECT_GT(s.normalizedValue(), 0.3);
      EXPECT_LT(s.normalizedValue(), 0.6);
    }
    EXPECT_EQ(j.events.front(), XSliderMouseDown);
    EXPECT_EQ(j.events.back(), XSliderMouseUp);
    EXPECT_EQ(j.count(XSliderMouseDown), 1);
    EXPECT_EQ(j.count(XSliderMouseUp), 1);
    EXPECT_GE(j.count("action"), 1);  // the drag itself is continuous
  }
}

TEST(XSlider, ValueFieldShowsMinimumTextAndSetsTheSlider) {
  brevtest::app();
  XSlider s;
  s.setTable(kGainTable, 4);
  XSliderTextField field;
  field.setMinText("-INF");
  field.setTextControlDelegate(&s);
  field.takeDBValueFrom(&s);
  EXPECT_EQ(field.slider(), &s);
  EXPECT_EQ(field.stringValue(), "-INF");
  field.setCntrlTextValue("6");
  EXPECT_NEAR(s.tableValue(), 6, 1e-12);
  // The typed text goes to the slider and comes back in the slider's own format, with a sign and
  // two decimals.
  EXPECT_EQ(field.stringValue(), "+6.00");
  field.setCntrlTextValue("-20 dB");  // the leading number counts
  EXPECT_NEAR(s.tableValue(), -20, 1e-12);
  EXPECT_EQ(field.stringValue(), "-20.00");
  field.sliderTextValue(-90);  // below the table: the bottom
  EXPECT_EQ(field.stringValue(), "-INF");

  // Started only now, so the edits above are not in the record. Finishing an edit posts the
  // mouse-down notification and then the action, without a mouse-up.
  Journal j(s);
  s.textControlDone(&field, field.stringValue());
  EXPECT_EQ(j.events, (std::vector<std::string>{XSliderMouseDown, "action"}));
  EXPECT_EQ(s.textControlType(&field), 2);

  // A field whose slider has gone shows nothing new and does not crash.
  auto* gone = new XSlider;
  XSliderTextField orphan;
  orphan.setSlider(gone);
  delete gone;
  // The field notices the deletion by itself. The text "3" then stays as typed, as there is no
  // slider to turn it into "+3.00".
  EXPECT_EQ(orphan.slider(), nullptr);
  orphan.setCntrlTextValue("3");
  EXPECT_EQ(orphan.stringValue(), "3");
}

TEST(XSliderCell, SinglePrecisionDecibelsAndThumbPlacement) {
  XSliderCell cell;
  cell.setTable(kGainTable, 4);
  cell.setNormalizedValue(1.5);  // the cell does not clamp the position; the value is kept in range
  EXPECT_EQ(cell.doubleValue(), 1.0);
  // A float cannot hold numbers below about 1e-45, so the conversion to single precision is what
  // makes this 0.
  cell.doubleTodBValue(1e-60);  // not 0 as a double, 0 as a float: -400 dB, the bottom
  EXPECT_EQ(cell.normalizedValue(), 0.0);
  EXPECT_EQ(cell.dBToDoubleValue(), 0.0);
  cell.setTableValue(-20);
  EXPECT_NEAR(cell.dBToDoubleValue(), 0.1, 1e-6);

  QImage thumb(10, 6, QImage::Format_ARGB32);
  cell.setThumbImage(thumb);
  cell.setDoubleValue(0.25);
  // The knob travels over the length left beside the thumb: (110 - 10) * 0.25 = 25. Upright it is
  // counted from the top, (106 - 6) * (1 - 0.25) = 75.
  EXPECT_EQ(cell.knobPoint(QSize(110, 20), false), QPoint(25, 0));
  EXPECT_EQ(cell.knobPoint(QSize(20, 106), true), QPoint(0, 75));  // maximum at the top

  QImage canvas(110, 20, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  thumb.fill(Qt::red);
  // QImage shares its pixels until one copy is written to, so filling the thumb detaches it from
  // earlier copies and it must be handed over again.
  cell.setThumbImage(thumb);
  QPainter p(&canvas);
  EXPECT_FALSE(cell.drawBar(p, canvas.rect()));  // no bar image: the style draws it
  EXPECT_TRUE(cell.drawKnob(p, canvas.rect(), false));
  p.end();
  EXPECT_EQ(canvas.pixelColor(25, 0), QColor(Qt::red));
  // Red at 25 and black at 24 put the thumb's left edge exactly where knobPoint placed it.
  EXPECT_EQ(canvas.pixelColor(24, 0), QColor(Qt::black));
}
