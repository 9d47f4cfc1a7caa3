/*
 * Puts knobs in a shown window, presses, drags and releases them, and checks the value, the label
 * and the order of notifications and actions. A knob's position can be read directly or, once a
 * table is set, in the table's own units, and the tests move between the two. Notifications and
 * actions go into one list, so their relative order can be compared. The last tests check drawing
 * angles and the choice of image frame without any mouse input.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XImageCircularSlider.h"

namespace {

// Holds one knob in its own window and logs what it sends. A knob passed in becomes the window's
// child and is deleted with it, so it must be allocated with new.
struct Knob {
  // Members are built in declaration order, and a QWidget can't be created before the application
  // object. This member therefore has to stay ahead of the window; the call in the constructor
  // body would come too late.
  struct AppFirst {
    AppFirst() { brevtest::app(); }
  } appFirst;
  QWidget window;
  XCircularSlider* knob;
  std::vector<std::string> events;
  explicit Knob(XCircularSlider* k = nullptr) {
    brevtest::app();
    knob = k ? k : new XCircularSlider;
    knob->setParent(&window);
    knob->setGeometry(0, 0, 40, 40);
    window.resize(300, 300);
    window.show();
    QApplication::processEvents();
    knob->setAction([this](XCircularSlider*) { events.push_back("action"); });
    for (const char* name : {XSliderMouseDown, XSliderMouseUp})
      NotificationCenter::defaultCenter().addObserver(this, name, knob->notificationObject(),
                                                      [this](const Notification& n) { events.push_back(n.name); });
  }
  // The observers capture this object, so they are removed before its members are destroyed.
  ~Knob() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  int count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }

  // Moves in steps of at most 10 pixels, as a real drag reports it.
  void drag(QPoint from, QPoint by, Qt::KeyboardModifiers releaseMods = Qt::NoModifier, bool doubleClick = false) {
    if (doubleClick)
      QTest::mouseDClick(knob, Qt::LeftButton, Qt::NoModifier, from);  // press, release, second press, release
    if (doubleClick) {
      // Qt's double click ends with a release; press again as the second click's press.
      QMouseEvent press(QEvent::MouseButtonDblClick, from, knob->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      // This press leaves the button held, so the moves that follow belong to the second click.
      // The earlier full double click has already logged events of its own, so tests using this
      // path look only at the last one.
      QApplication::sendEvent(knob, &press);
    } else {
      QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, from);
    }
    // A drag of (30, -20) takes max(1, 3, 2) = 3 steps, and the last lands exactly on the end
    // point. A zero drag still makes one move, to the point already pressed.
    const int steps = std::max({1, std::abs(by.x()) / 10, std::abs(by.y()) / 10});
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(knob, from + by * i / steps);
    QTest::mouseRelease(knob, Qt::LeftButton, releaseMods, from + by);
  }
};

}  // namespace

TEST(XCircularSlider, ValueIsLimitedAndTheLabelFollows) {
  Knob k;
  QLabel label;
  k.knob->setSliderValueLabel(&label);
  k.knob->setDoubleValue(1.7);
  EXPECT_EQ(k.knob->doubleValue(), 1.0);
  EXPECT_EQ(label.text(), "+1.00");
  k.knob->setDoubleValue(-0.2);
  EXPECT_EQ(k.knob->doubleValue(), 0.0);
  EXPECT_EQ(label.text(), "+0.00");
  k.knob->setMaxValue(0.5);  // only stored
  EXPECT_EQ(k.knob->doubleValue(), 0.0);
  k.knob->setNormalizedValue(1.5);  // not clamped here; the setter clamps
  EXPECT_EQ(k.knob->doubleValue(), 0.5);

  const double fader[] = {-70, -20, 0, 6};
  k.knob->setMaxValue(1);
  k.knob->setMinText("-INF");
  ASSERT_EQ(k.knob->setTable(fader, 4), 0);
  // The knob stood at 0.5 just before the table was set, yet the label now shows the minimum text.
  EXPECT_EQ(label.text(), "-INF");
  k.knob->setTableValue(6);
  EXPECT_EQ(label.text(), "+6.00");
  SystemLogCapture log;
  // A null table is refused with an error code, and the label keeps its text.
  EXPECT_EQ(k.knob->setTable(nullptr, 2), kCXErrNilP);
  EXPECT_EQ(label.text(), "+6.00");
}

// A screen reader reads and sets the knob as a dial named by its tool tip.
TEST(XCircularSlider, ReachableAsANamedDialWithItsValue) {
  Knob k;
  k.knob->setToolTip("Pan");
  const double pan[] = {-1, 0, 1};
  ASSERT_EQ(k.knob->setTable(pan, 3), 0);
  int actions = 0;
  k.knob->setAction([&](XCircularSlider*) { ++actions; });
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(k.knob);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::Dial);
  EXPECT_EQ(a->text(QAccessible::Name), "Pan");
  QAccessibleValueInterface* v = a->valueInterface();
  ASSERT_TRUE(v);
  // The accessible range is the knob's position, 0 to 1, and not the table's -1 to 1.
  EXPECT_EQ(v->minimumValue().toDouble(), 0.0);
  EXPECT_EQ(v->maximumValue().toDouble(), 1.0);
  v->setCurrentValue(0.75);
  EXPECT_EQ(k.knob->doubleValue(), 0.75);
  EXPECT_EQ(actions, 1) << "a value set from outside acts as a drag does";
  EXPECT_EQ(a->text(QAccessible::Value), k.knob->getSliderTextValue());
  // An explicit accessible name wins over the tool tip.
  k.knob->setAccessibleName("Balance");
  EXPECT_EQ(a->text(QAccessible::Name), "Balance");
}

TEST(XCircularSlider, DragMovesOneHundredthPerPixelByStyle) {
  struct Case {
    int32_t style;
    QPoint by;  // Qt's y grows downwards: -20 is 20 pixels up
    double moved;
  } cases[] = {
      {XCircularSlider::kHorizontal, {50, 0}, 0.5}, {XCircularSlider::kHorizontal, {0, -50}, 0.0},
      {XCircularSlider::kVertical, {0, -50}, 0.5},  {XCircularSlider::kVertical, {50, 0}, 0.0},
      {XCircularSlider::kBoth, {30, -20}, 0.5},     {XCircularSlider::kBoth, {-20, 0}, -0.2},
      {XCircularSlider::kBoth, {200, 0}, 0.7},  // stops at the maximum
  };
  for (const Case& c : cases) {
    Knob k;
    k.knob->setInteractionStyle(c.style);
    k.knob->setDoubleValue(0.3);
    k.drag({20, 20}, c.by);
    EXPECT_NEAR(k.knob->doubleValue(), 0.3 + c.moved, 1e-9)
        << "style " << c.style << " by " << c.by.x() << "," << c.by.y();
    EXPECT_EQ(k.events.front(), XSliderMouseDown);
    EXPECT_EQ(k.events.back(), XSliderMouseUp);
    // A drag along an axis the style ignores leaves the value alone and sends no action, though
    // both notifications still arrive.
    EXPECT_EQ(k.count("action") > 0, c.moved != 0.0);
  }
}

TEST(XCircularSlider, ReleaseRestoresTheDefault) {
  const double pan[] = {-1, 0, 1};
  // The table comes first because the default is given in its units. The start at 0.1 is away from
  // the centre, so a restore can be told from a value that never moved.
  auto setUp = [&](Knob& k) {
    k.knob->setInteractionStyle(XCircularSlider::kHorizontal);
    k.knob->setTable(pan, 3);
    k.knob->setDefaultValue(0);  // in table units: the centre
    k.knob->setNormalizedValue(0.1);
  };
  {  // a double click without movement restores
    Knob k;
    setUp(k);
    k.drag({20, 20}, {0, 0}, Qt::NoModifier, true);
    EXPECT_NEAR(k.knob->tableValue(), 0, 1e-12);
    EXPECT_EQ(k.events.back(), XSliderMouseUp);
  }
  {  // a double click and a drag keeps the dragged value
    Knob k;
    setUp(k);
    k.drag({20, 20}, {20, 0}, Qt::NoModifier, true);
    // The start at 0.1 plus 20 pixels at 0.01 each gives 0.3.
    EXPECT_NEAR(k.knob->normalizedValue(), 0.3, 1e-9);
  }
  {  // Control (Meta) on release restores even after a drag
    Knob k;
    setUp(k);
    // Only the release carries the modifier; the press and the moves are sent without it.
    k.drag({20, 20}, {20, 0}, Qt::MetaModifier);
    EXPECT_NEAR(k.knob->tableValue(), 0, 1e-12);
  }
  {  // a right click is a Control-click
    Knob k;
    setUp(k);
    QTest::mouseClick(k.knob, Qt::RightButton, Qt::NoModifier, {20, 20});
    EXPECT_NEAR(k.knob->tableValue(), 0, 1e-12);
    // The exact list also shows that the setters called in setUp send no action, since their calls
    // left no entry.
    EXPECT_EQ(k.events, (std::vector<std::string>{XSliderMouseDown, "action", XSliderMouseUp}));
  }
  {  // elastic always springs back
    Knob k;
    setUp(k);
    k.knob->setElastic(true);
    k.drag({20, 20}, {30, 0});
    EXPECT_NEAR(k.knob->tableValue(), 0, 1e-12);
  }
  {  // a plain press and release sends no action and keeps the value
    Knob k;
    setUp(k);
    QTest::mouseClick(k.knob, Qt::LeftButton, Qt::NoModifier, {20, 20});
    EXPECT_NEAR(k.knob->normalizedValue(), 0.1, 1e-12);
    EXPECT_EQ(k.events, (std::vector<std::string>{XSliderMouseDown, XSliderMouseUp}));
  }
}

TEST(XCircularSlider, LabelEventsReachTheKnob) {
  Knob k;
  auto* label = new QLabel("value", &k.window);
  label->setGeometry(100, 100, 60, 20);
  label->show();
  k.knob->setSliderValueLabel(label);
  k.knob->setInteractionStyle(XCircularSlider::kHorizontal);
  // The label lies elsewhere in the window, so what counts is the distance moved, not the place:
  // from x = 5 to x = 15 is 10 pixels, or 0.1.
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, {5, 5});
  QTest::mouseMove(label, {15, 5});
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, {15, 5});
  EXPECT_NEAR(k.knob->doubleValue(), 0.1, 1e-9);
  EXPECT_EQ(label->text(), "+0.10");
}

TEST(XCircularSlider, ArcAndPointerGeometry) {
  brevtest::app();
  XCircularSlider knob;
  double start = 0, end = 0;
  // Angles are in degrees, with 90 at the top and falling as the knob turns clockwise. The
  // one-sided arc ends at 240 - 300 * n, so 0.5 gives 90. The bipolar arc joins the top to the
  // value, and its start stays the larger angle: below the centre the value is the start, above it
  // the value is the end.
  struct {
    bool bipolar;
    double n, start, end;
  } cases[] = {
      {false, 0, 240, 240}, {false, 1, 240, -60}, {false, 0.5, 240, 90},
      {true, 0.5, 90, 90},  {true, 0, 240, 90},   {true, 1, 90, -60},
  };
  for (auto c : cases) {
    knob.setActsAroundCenter(c.bipolar);
    knob.setNormalizedValue(c.n);
    knob.arcAngles(start, end);
    EXPECT_DOUBLE_EQ(start, c.start) << c.bipolar << " " << c.n;
    EXPECT_DOUBLE_EQ(end, c.end) << c.bipolar << " " << c.n;
  }
  knob.setNormalizedValue(0);
  // The pointer is measured in radians from the top, negative to the left. Its lowest position is
  // 144 degrees from the top while the arc starts 150 degrees from it, so one can't stand in for
  // the other.
  EXPECT_NEAR(knob.pointerAngle(), -0.8 * 3.14159265358979, 1e-9);  // 144 degrees left of the top
  knob.setNormalizedValue(0.5);
  EXPECT_NEAR(knob.pointerAngle(), 0.0, 1e-12);
}

TEST(XImageCircularSlider, ChoosesTheFrameOfThePosition) {
  brevtest::app();
  std::vector<QString> loaded;
  XImageCircularSlider::setImageLoader([&](const QString& name) {
    loaded.push_back(name);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
  });
  XImageCircularSlider knob;
  knob.setImagesArray({});  // empty: nothing happens
  EXPECT_TRUE(loaded.empty());
  QStringList frames;
  // 129 frames have indices 0 to 128, so the frame is the position times 128 with the fraction
  // dropped: 127.9 gives 127, and only a full 1 reaches 128.
  for (int i = 0; i < 129; ++i) frames << QStringLiteral("knob_%1").arg(i);
  knob.setImagesArray(frames);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.back(), "knob_0");
  knob.setNormalizedValue(0.5 / 128);  // still frame 0: no reload
  EXPECT_EQ(loaded.size(), 1u);
  knob.setNormalizedValue(127.9 / 128);
  EXPECT_EQ(knob.currentImageID(), 127u);
  knob.setNormalizedValue(1);
  EXPECT_EQ(knob.currentImageID(), 128u);
  EXPECT_EQ(loaded.back(), "knob_128");
  // Three loads so far: frames 0, 127 and 128.
  EXPECT_EQ(loaded.size(), 3u);
  knob.setImagesArray(frames);  // a new array always reloads
  EXPECT_EQ(loaded.size(), 4u);
  EXPECT_FALSE(knob.knobImage().isNull());
  // The loader is static and refers to the local list of names, so it must be cleared before that
  // list goes out of scope.
  XImageCircularSlider::setImageLoader(nullptr);
}
