/*
 * Drives a tab strip with synthetic mouse events and checks which order of tabs it shows and
 * reports to its data source. Tabs plays the data source: it hands out titles and items, takes
 * over a reported order and keeps a copy of the report. A press on a tab's button is followed by a
 * call to reorderTab; after that, moves and the release go to whichever widget has grabbed the
 * mouse. The tests compare the reports made during the drag with those made at its end.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XTabControl.h"

namespace {

// Titles and items are parallel lists: index i in one belongs to index i in the other, so a
// reorder must replace both together.
struct Tabs : XTabDataSource {
  std::vector<QString> titles{"A", "B", "C", "D", "E"};
  std::vector<XTabItemRef> items;
  std::vector<std::vector<QString>> reports;
  int64_t selected = 0;

  int64_t tabControlNumberOfTabs(XTabControl*) override { return static_cast<int64_t>(titles.size()); }
  // Items are created on the first request, up to the number of titles, and the same objects are
  // returned afterwards. The index must lie within the titles, as nothing checks it. The fixed
  // width of 100 gives the drag distances in the tests their meaning.
  XTabItemRef tabControlItemAtIndex(XTabControl*, int64_t i) override {
    while (items.size() < titles.size()) items.push_back(std::make_shared<XTabItemViewController>());
    auto& item = items[static_cast<size_t>(i)];
    item->view()->resize(100, 24);
    return item;
  }
  QString tabControlTitleForItem(XTabControl*, int64_t i) override { return titles[static_cast<size_t>(i)]; }
  int64_t tabControlSelectedItem(XTabControl*) override { return selected; }
  bool tabControlCanCloseItem(XTabControl*, int64_t) override { return false; }
  bool tabControlCloseItem(XTabControl*, int64_t) override { return false; }
  void tabControlDidChangeSelection(XTabControl*, int64_t i) override { selected = i; }
  bool tabControlCanReorderItem(XTabControl*, int64_t) override { return true; }
  void tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>& ordered) override {
    // The data source takes the new order as its own.
    std::vector<QString> t;
    std::vector<XTabItemRef> it;
    // Titles are read back from the items rather than looked up by index, so a report shows what
    // the moved items themselves carry.
    for (const auto& o : ordered) {
      t.push_back(o->title());
      it.push_back(o);
    }
    reports.push_back(t);
    titles = t;
    items = it;
  }
};

// Presses the first tab, hands the press to the strip and drags it right.
void dragFirstTab(XTabControl& strip, int dx) {
  XToggleButton* button = strip.tabItemWithIndex(0)->itemButton();
  const QPoint start(50, 12);
  QTest::mousePress(button, Qt::LeftButton, {}, start);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), button->mapToGlobal(QPointF(start)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  strip.reorderTab(button, &press);
  ASSERT_TRUE(strip.isReordering());
  // The pointer moves over the strip; the tabs move under it.
  // The pointer moves over the strip while the tabs move under it; the
  // events go where the window system sends them, to the mouse grabber.
  QWidget* grabber = QWidget::mouseGrabber();
  ASSERT_TRUE(grabber);
  // Taken once, before the first move: the button may shift during the drag, so mapping from it
  // again would give a drifting origin.
  const QPoint origin = button->mapToGlobal(start);
  // With dx 310 this sends 31 moves; with dx 0 it sends none, and the release follows the press
  // directly.
  for (int x = 10; x <= dx; x += 10) QTest::mouseMove(grabber, grabber->mapFromGlobal(origin + QPoint(x, 0)));
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, grabber->mapFromGlobal(origin + QPoint(dx, 0)));
}

std::vector<QString> shownTitles(XTabControl& strip) {
  std::vector<QString> t;
  for (const auto& i : strip.tabItems()) t.push_back(i->title());
  return t;
}

}  // namespace

TEST(XTabReorder, DragAcrossThreeTabsReportsOnceAtRelease) {
  brevtest::app();
  // Declared before the strip, so it is destroyed after it and the strip's pointer to its data
  // source stays valid.
  Tabs tabs;
  XTabControl strip;
  strip.resize(700, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();

  // 310 pixels is just over three tab widths, which takes A past B, C and D but not past E.
  dragFirstTab(strip, 310);
  EXPECT_FALSE(strip.isReordering());
  ASSERT_EQ(tabs.reports.size(), 1u);
  EXPECT_EQ(tabs.reports[0], (std::vector<QString>{"B", "C", "D", "A", "E"}));
  EXPECT_EQ(shownTitles(strip), (std::vector<QString>{"B", "C", "D", "A", "E"}));
  EXPECT_EQ(strip.selectedItemIndex(), 0);  // the drag was no click
  for (const auto& i : strip.tabItems()) EXPECT_TRUE(i->view()->isVisible());
}

TEST(XTabReorder, PartialReordersReportEveryExchange) {
  brevtest::app();
  Tabs tabs;
  XTabControl strip;
  strip.setNotifiesOnPartialReorder(true);
  strip.resize(700, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();

  // The drag is written out here because dragFirstTab releases before it returns, which leaves no
  // moment to inspect the dragging copy.
  XToggleButton* button = strip.tabItemWithIndex(0)->itemButton();
  const QPoint start(50, 12);
  QTest::mousePress(button, Qt::LeftButton, {}, start);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), button->mapToGlobal(QPointF(start)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  strip.reorderTab(button, &press);
  QWidget* grabber = QWidget::mouseGrabber();
  ASSERT_TRUE(grabber);
  const QPoint origin = button->mapToGlobal(start);
  QTest::mouseMove(grabber, grabber->mapFromGlobal(origin + QPoint(10, 0)));
  ASSERT_TRUE(strip.reorderDraggingCopy());
  // The copy takes left and right borders once the drag begins.
  EXPECT_EQ(strip.reorderDraggingCopy()->borderMask(), 14);
  // The real tab is hidden while its copy follows the pointer.
  EXPECT_FALSE(strip.tabItemWithIndex(0)->view()->isVisible());
  for (int x = 20; x <= 310; x += 10) QTest::mouseMove(grabber, grabber->mapFromGlobal(origin + QPoint(x, 0)));
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, grabber->mapFromGlobal(origin + QPoint(310, 0)));
  // Passing B, C and D makes three exchanges and so three reports; the release adds no fourth.
  ASSERT_EQ(tabs.reports.size(), 3u);
  EXPECT_EQ(tabs.reports.back(), (std::vector<QString>{"B", "C", "D", "A", "E"}));
}

TEST(XTabReorder, PressWithoutMovementChangesNothing) {
  brevtest::app();
  Tabs tabs;
  XTabControl strip;
  strip.resize(700, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  // The strip does enter its reordering state, as the helper asserts, yet a release without a move
  // must not produce a report.
  dragFirstTab(strip, 0);
  EXPECT_TRUE(tabs.reports.empty());
  EXPECT_EQ(shownTitles(strip), (std::vector<QString>{"A", "B", "C", "D", "E"}));
}
