// A scroll area as a screen reader walks it: the viewport and the shown
// scroll bars are its children, and an index kept from before a scroll bar
// hid (the waveform fitting its view, an outline losing rows) answers no
// child.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XScrollAreaAccessible.h"

namespace {

// The children's objects by their interfaces, in order.
QList<QObject*> childObjects(QAccessibleInterface* iface) {
  QList<QObject*> out;
  for (int i = 0; i < iface->childCount(); ++i)
    if (QAccessibleInterface* c = iface->child(i)) out << c->object();
  return out;
}

}  // namespace

TEST(ScrollAreaAccessible, ChildrenFollowTheScrollBarsAndAStaleIndexAnswersNothing) {
  brevtest::app();
  XScrollAreaAccessible::install();
  QScrollArea scroll;
  auto* content = new QLabel(QStringLiteral("content"));
  content->setFixedSize(2000, 2000);
  scroll.setWidget(content);
  QAbstractScrollArea plain;  // the waveform's scroll view is one
  for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(&scroll), &plain}) {
    area->resize(300, 200);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Client);
    ASSERT_EQ(iface->childCount(), 3);
    const QList<QObject*> shown = {area->viewport(), area->horizontalScrollBar()->parentWidget(),
                                   area->verticalScrollBar()->parentWidget()};
    EXPECT_EQ(childObjects(iface), shown);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(iface->indexOfChild(iface->child(i)), i);
    // A client counted three children; then both scroll bars hide.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QApplication::processEvents();
    EXPECT_EQ(iface->childCount(), 1);
    for (int stale : {1, 2, 3, -1}) EXPECT_EQ(iface->child(stale), nullptr) << stale;
    EXPECT_EQ(iface->child(0)->object(), area->viewport());
    area->hide();
  }
}
