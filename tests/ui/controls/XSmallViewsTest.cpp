/*
 * Exercises a handful of small widgets and value holders through what a caller can observe:
 * grabbed pixels, child order, geometry, and values read back after a scope ends. The ownership
 * tests rely on an inner block, whose closing brace destroys an object before the next check runs.
 * The widget tests create the application object first through brevtest::app(), since Qt widgets
 * cannot be built without it. Two helpers find the installed panel and its colour by walking child
 * lists.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QPushButton>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XBackSquareViewController.h"
#include "ui/controls/XBooleanSetter.h"
#include "ui/controls/XColoredView.h"
#include "ui/controls/XDisabledViewController.h"
#include "ui/controls/XDisablingView.h"
#include "ui/controls/XMultipleControl.h"

namespace {

// Looks at direct children and returns the first panel, or null when none was installed.
// dynamic_cast works whether or not the class carries Q_OBJECT.
XBackSquareView* panelOf(QWidget& w) {
  for (QObject* c : w.children())
    if (auto* p = dynamic_cast<XBackSquareView*>(c)) return p;
  return nullptr;
}

// Takes the colour from the first QFrame inside the panel. With no frame the result is an invalid
// QColor, which equals no real colour, so the comparison in the test fails.
QColor panelColour(XBackSquareView* p) {
  for (QObject* c : p->children())
    if (auto* box = qobject_cast<QFrame*>(c)) return XBackSquareViewController::fillColorOf(box);
  return {};
}

}  // namespace

TEST(XColoredView, FillsWithItsColourOrWhite) {
  brevtest::app();
  XColoredView v;
  v.resize(10, 10);
  EXPECT_EQ(v.grab().toImage().pixel(5, 5), QColor(Qt::white).rgb());
  v.setColor(QColor(Qt::darkCyan));
  EXPECT_EQ(v.grab().toImage().pixel(5, 5), QColor(Qt::darkCyan).rgb());
}

TEST(XBackSquareView, PanelGoesBehindTheContentAndFollowsItsSize) {
  brevtest::app();
  XBackSquareView::installBackSquareView(nullptr, QColor(Qt::red));  // nothing to do, no crash

  QWidget view;
  view.resize(200, 120);
  view.show();
  auto* a = new QPushButton("a", &view);
  auto* b = new QPushButton("b", &view);
  XBackSquareView::installBackSquareView(&view);
  XBackSquareView* panel = panelOf(view);
  ASSERT_TRUE(panel);
  // Qt paints sibling widgets in child-list order, so index 0 puts the panel beneath both buttons
  // although it was added after them.
  EXPECT_EQ(view.children().indexOf(panel), 0);
  EXPECT_LT(view.children().indexOf(panel), view.children().indexOf(a));
  EXPECT_LT(view.children().indexOf(panel), view.children().indexOf(b));
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 200, 120));
  EXPECT_EQ(panelColour(panel), XBackSquareViewController::definitionFillColor());
  ASSERT_TRUE(panel->centralView());
  view.resize(320, 90);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 320, 90));

  QWidget tinted;
  XBackSquareView::installBackSquareView(&tinted, QColor(Qt::darkBlue));
  EXPECT_EQ(panelColour(panelOf(tinted)), QColor(Qt::darkBlue));
}

TEST(XBooleanSetter, VariableGetsTheValueOnlyOnRelease) {
  bool flag = true;
  {
    // holder has the one reference, so the closing brace releases the setter; flag is still true
    // just before that and false just after.
    auto holder = makeRef<XBooleanSetter>(&flag);
    EXPECT_TRUE(holder->booleanValue());
    holder->setBooleanValue(false);
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
  auto none = makeRef<XBooleanSetter>(nullptr);  // no variable: only the copy
  none->setBooleanValue(true);
  EXPECT_TRUE(none->booleanValue());
}

TEST(XMultipleControl, MembersAreNotOwned) {
  brevtest::app();
  auto group = makeRef<XMultipleControl>();
  {
    // The field dies at the end of this block while group lives on, and group must then answer
    // null instead of a stale pointer.
    XTextControl field;
    group->setTextControl(&field);
    EXPECT_EQ(group->textControl(), &field);
  }
  EXPECT_EQ(group->textControl(), nullptr);
  group->setMinValue(-60);
  group->setMaxValue(6);
  group->setTextControlType(XTextControl::kFloatType);
  EXPECT_EQ(group->minValue(), -60);
  EXPECT_EQ(group->textControlType(), 2);
}

TEST(XDisablingView, OverlayCoversAndSwallowsClicksAndResizes) {
  brevtest::app();
  QWidget window;
  window.resize(300, 200);
  int clicks = 0;
  auto* below = new QPushButton("under", &window);
  below->setGeometry(60, 60, 100, 40);
  QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
  auto* cover = new XDisablingView(&window);
  cover->setGeometry(50, 50, 150, 80);  // not at the origin
  window.show();
  QApplication::processEvents();

  ASSERT_TRUE(cover->overlay());
  // The overlay's geometry is relative to cover, hence the origin (0, 0) although cover itself
  // sits at (50, 50).
  EXPECT_EQ(cover->overlay()->geometry(), QRect(0, 0, 150, 80));
  // What a click at that place hits is the overlay, which keeps it.
  QWidget* hit = window.childAt(QPoint(80, 70));
  ASSERT_TRUE(hit);
  EXPECT_NE(hit, below);
  EXPECT_TRUE(hit == cover || cover->isAncestorOf(hit));
  // mouseClick wants coordinates local to the widget it is given. Window point (80, 70) lies
  // inside both the cover and the button below, and becomes (30, 20) relative to the cover.
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, QPoint(80, 70)));
  EXPECT_EQ(clicks, 0);
  cover->resize(240, 150);
  EXPECT_EQ(cover->overlay()->geometry(), QRect(0, 0, 240, 150));

  XDisabledViewController c;
  EXPECT_DOUBLE_EQ(c.hidingView()->alphaValue(), 0.9);
  EXPECT_EQ(*c.hidingView()->color(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.5f));
  EXPECT_EQ(*c.internalView()->color(), QColor::fromRgbF(0.1f, 0.1f, 0.1f));
}
