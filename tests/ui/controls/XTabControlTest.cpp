/*
 * Runs the tab strip against a data source whose answers the tests change between steps. The strip
 * pulls titles, items and the selection from that source when it loads, and reports user choices
 * and close requests back, where they are logged in order. Tabs have known widths, so scroll
 * positions and overflow can be worked out to the pixel. Scrolling is awaited with the QTRY
 * macros, while layout changes are settled by processing events.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "ControlsTestSupport.h"
#include "ui/controls/XTabControl.h"

namespace {

// The strip stores no titles of its own choosing: it asks here by index, so a test alters the
// vectors or flags and then reloads or clicks.
struct Tabs : XTabDataSource {
  std::vector<QString> titles;
  std::vector<XTabItemRef> kept;
  int64_t selected = 0;
  std::vector<int64_t> selections;
  std::vector<int64_t> closes;
  // allowClose decides whether closing is offered at all; closeAnswer decides whether a request
  // that was made is carried out.
  bool allowSelect = true, allowClose = true, closeAnswer = true;
  int width = 100;

  int64_t tabControlNumberOfTabs(XTabControl*) override { return static_cast<int64_t>(titles.size()); }
  // Items are kept by position and reused, but the width and tag are set again on each request, so
  // a changed width takes effect at the next reload.
  XTabItemRef tabControlItemAtIndex(XTabControl*, int64_t i) override {
    if (kept.size() <= static_cast<size_t>(i)) kept.resize(static_cast<size_t>(i) + 1);
    auto& item = kept[static_cast<size_t>(i)];
    if (!item) item = std::make_shared<XTabItemViewController>();
    item->view()->resize(width, 24);
    item->setTag(i);
    return item;
  }
  QString tabControlTitleForItem(XTabControl*, int64_t i) override { return titles[static_cast<size_t>(i)]; }
  int64_t tabControlSelectedItem(XTabControl*) override { return selected; }
  bool tabControlCanCloseItem(XTabControl*, int64_t) override { return allowClose; }
  bool tabControlCloseItem(XTabControl*, int64_t i) override {
    closes.push_back(i);
    // Drops the title and leaves kept alone. After closing index 1 of three, the item object at
    // position 1 is reused and carries the title of the former third tab.
    if (closeAnswer) titles.erase(titles.begin() + i);
    return closeAnswer;
  }
  void tabControlDidChangeSelection(XTabControl*, int64_t i) override {
    // Remembers the choice so that a later reload is told the same selection.
    selected = i;
    selections.push_back(i);
  }
  bool tabControlCanReorderItem(XTabControl*, int64_t) override { return true; }
  void tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) override {}
  bool tabControlCanSelectItem(XTabControl*, int64_t) override { return allowSelect; }
};

Tabs twelveTabs() {
  Tabs t;
  for (int i = 0; i < 12; ++i) t.titles.push_back(QStringLiteral("Take %1").arg(i + 1));
  t.selected = 3;
  return t;
}

}  // namespace

TEST(XTabControl, NarrowStripScrollsAndItsMenuListsTheTabs) {
  brevtest::app();
  Tabs tabs = twelveTabs();
  XTabControl strip;
  strip.resize(400, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  EXPECT_TRUE(strip.scrollLeftButton()->isVisible());
  EXPECT_TRUE(strip.scrollRightButton()->isVisible());
  // Twelve tabs of 100 make 1200, far beyond the 400 of the strip, so both arrows are needed.
  EXPECT_EQ(strip.documentView()->width(), 1200);
  EXPECT_EQ(strip.selectedItemIndex(), 3);
  EXPECT_TRUE(tabs.selections.empty());  // reload mirrors, never reports

  QTest::mouseClick(strip.menuButton(), Qt::LeftButton);
  QMenu* menu = strip.shownMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title(), "Menu Title");
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(actions[i]->text(), tabs.titles[static_cast<size_t>(i)]);
    EXPECT_EQ(actions[i]->isChecked(), i == 3) << i;
  }
  // Choosing from the menu is a user action, so unlike the reload above it is reported. Tab 10
  // spans 1000 to 1100 and starts out of sight.
  actions[10]->trigger();
  EXPECT_EQ(strip.selectedItemIndex(), 10);
  EXPECT_EQ(tabs.selections, std::vector<int64_t>{10});
  // The chosen tab scrolls into sight.
  QTRY_VERIFY(strip.visibleRect().contains(strip.tabItemWithIndex(10)->view()->geometry()));
  menu->close();
}

TEST(XTabControl, ScrollButtonsAppearOnlyOnOverflow) {
  brevtest::app();
  Tabs tabs;
  tabs.titles = {"a", "b", "c"};
  XTabControl strip;
  strip.resize(400, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  // The viewport width is known only after a first layout, so the tabs are sized in a second pass.
  const int viewport = strip.scrollView()->viewport()->width();
  tabs.width = viewport / 3;
  // The last tab takes up the remainder of the division: a viewport of 350 gives 116, 116 and 118.
  const int exact = viewport - 2 * tabs.width;  // three tabs fill the viewport exactly
  // Dropping the kept items makes the reload build new ones.
  tabs.kept.clear();
  strip.reloadData();
  strip.tabItemWithIndex(2)->view()->resize(exact, 24);
  strip.documentView()->resize(viewport, 24);
  QApplication::processEvents();
  EXPECT_FALSE(strip.scrollLeftButton()->isVisible());
  // A single pixel more than the viewport is enough to bring the arrows back.
  strip.documentView()->resize(viewport + 1, 24);
  QApplication::processEvents();
  EXPECT_TRUE(strip.scrollLeftButton()->isVisible());
  EXPECT_TRUE(strip.scrollRightButton()->isVisible());
}

// Tabs that fit once the arrows are gone lose them when the strip widens
// to that room; narrowed again, the arrows come back.
TEST(XTabControl, ArrowsGoWhenTheTabsFitTheRoomTheyLeave) {
  brevtest::app();
  Tabs tabs;
  tabs.titles = {"a", "b", "c"};
  tabs.width = 80;
  XTabControl strip;
  strip.resize(200, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  // Three tabs of 80 need 240, and the strip is just 200 wide.
  ASSERT_TRUE(strip.scrollLeftButton()->isVisible());
  // Measured while the arrows are showing, to be subtracted from the viewport at the end.
  const int arrows = strip.scrollLeftButton()->width() + strip.scrollRightButton()->width();
  const int others = strip.menuButton()->width() + strip.addButton()->width();
  // With the arrows still in place the viewport would be 240 minus their width and the tabs would
  // seem not to fit. The strip has to compare against the room it has without them.
  strip.resize(240 + others, 24);  // room for the tabs only without the arrows
  QApplication::processEvents();
  EXPECT_FALSE(strip.scrollLeftButton()->isVisible());
  EXPECT_FALSE(strip.scrollRightButton()->isVisible());
  EXPECT_EQ(strip.scrollView()->viewport()->width(), 240);
  strip.resize(239 + others, 24);
  QApplication::processEvents();
  EXPECT_TRUE(strip.scrollLeftButton()->isVisible());
  // One pixel short, so the arrows return and take their own width out of the 239.
  EXPECT_EQ(strip.scrollView()->viewport()->width(), 239 - arrows);
}

// A tab that never closes takes its title's width with the margin it is given.
TEST(XTabControl, ATitleMarginSizesTheTabToItsTitle) {
  brevtest::app();
  auto item = XTabControl::makeTitledItem(0, QStringLiteral("Info"));
  const int text = QFontMetrics(item->itemButton()->font()).horizontalAdvance(QStringLiteral("Info"));
  EXPECT_EQ(item->view()->width(), XTabItemViewController::kDefaultWidth) << "a short title keeps the default";
  item->setTitleMargin(6);
  // The margin of 6 counts on both sides, hence 12; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(item->view()->width(), text + 12, 1);
  EXPECT_EQ(item->itemButton()->width(), item->view()->width());
  item->setTitle(QStringLiteral("Info"));
  EXPECT_NEAR(item->view()->width(), text + 12, 1) << "the same title again keeps the width";
}

TEST(XTabControl, GoLeftAndRightMoveByWholeTabs) {
  brevtest::app();
  Tabs tabs = twelveTabs();
  tabs.selected = 0;
  XTabControl strip;
  strip.resize(400, 24);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  QScrollBar* bar = strip.scrollView()->horizontalScrollBar();
  // Tab n starts at 100 * n here, so bar values translate directly into tabs.
  QTest::mouseClick(strip.scrollRightButton(), Qt::LeftButton);  // at the start: the second tab
  QTRY_COMPARE(bar->value(), 100);
  bar->setValue(300);  // exactly on a boundary: the cut tab is the one ending there
  QTest::mouseClick(strip.scrollLeftButton(), Qt::LeftButton);
  QTRY_COMPARE(bar->value(), 200);
  // Both moves to the right fit one rule: go to the start of the tab after the first whole one.
  // From 0 the first whole tab is 0, giving 100; from 250 it is tab 3, giving 400.
  bar->setValue(250);  // tab 2 is cut: right goes to tab 4
  QTest::mouseClick(strip.scrollRightButton(), Qt::LeftButton);
  QTRY_COMPARE(bar->value(), 400);
}

TEST(XTabControl, ClicksSelectUnlessRefusedAndLongTitlesAreIndented) {
  brevtest::app();
  Tabs tabs;
  // The lengths straddle the limit: 23 characters are shown as they are, 24 get eight spaces in
  // front.
  tabs.titles = {"short", QString(23, 'x'), QString(24, 'y')};
  XTabControl strip;
  strip.resize(600, 24);
  strip.show();
  strip.setDataSource(&tabs);
  EXPECT_EQ(strip.tabItemWithIndex(1)->title(), QString(23, 'x'));
  EXPECT_EQ(strip.tabItemWithIndex(2)->title(), QString(8, ' ') + QString(24, 'y'));

  QTest::mouseClick(strip.tabItemWithIndex(1)->itemButton(), Qt::LeftButton);
  EXPECT_EQ(strip.selectedItemIndex(), 1);
  EXPECT_EQ(tabs.selections, std::vector<int64_t>{1});

  tabs.allowSelect = false;
  QTest::mouseClick(strip.tabItemWithIndex(2)->itemButton(), Qt::LeftButton);
  EXPECT_EQ(strip.selectedItemIndex(), 1);
  // The refused tab's button must not stay checked, or two tabs would look selected.
  EXPECT_FALSE(strip.tabItemWithIndex(2)->itemButton()->isChecked());
  EXPECT_EQ(tabs.selections.size(), 1u);

  // Takes the selection over from the data source's side, so nothing is reported back, and it
  // works even while allowSelect is false.
  strip.syncSelectItemToDataSource(0);
  EXPECT_EQ(strip.selectedItemIndex(), 0);
  EXPECT_EQ(tabs.selections.size(), 1u);
}

TEST(XTabControl, CloseButtonShowsOnHoverAndClosesWhenAllowed) {
  brevtest::app();
  Tabs tabs;
  tabs.titles = {"one", "two", "three"};
  XTabControl strip;
  strip.resize(600, 24);
  strip.show();
  strip.setDataSource(&tabs);
  XTabItemRef second = strip.tabItemWithIndex(1);
  // Enter and leave events are sent by hand, so the test does not depend on where the real pointer
  // is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(second->view(), &enter);
  EXPECT_TRUE(second->closeButton()->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(second->view(), &leave);
  EXPECT_FALSE(second->closeButton()->isVisible());

  // Permission is asked again on hover, so the change takes effect with no reload.
  tabs.allowClose = false;
  QApplication::sendEvent(second->view(), &enter);
  EXPECT_FALSE(second->closeButton()->isVisible());

  tabs.allowClose = true;
  tabs.closeAnswer = false;  // refused: nothing reloads
  QApplication::sendEvent(second->view(), &enter);
  QTest::mouseClick(second->closeButton(), Qt::LeftButton);
  EXPECT_EQ(strip.tabItems().size(), 3u);
  EXPECT_EQ(strip.tabItemWithIndex(1), second);

  tabs.closeAnswer = true;
  // No leave event came in between, so the button is still showing and can be clicked again. Both
  // requests name index 1, but just this one removes a tab.
  QTest::mouseClick(second->closeButton(), Qt::LeftButton);
  EXPECT_EQ(tabs.closes, (std::vector<int64_t>{1, 1}));
  ASSERT_EQ(strip.tabItems().size(), 2u);
  EXPECT_EQ(strip.tabItemWithIndex(1)->title(), "three");
}

TEST(XTabControl, EmptyStripMenuSaysEmpty) {
  brevtest::app();
  Tabs tabs;
  XTabControl strip;
  strip.resize(300, 24);
  strip.show();
  strip.setDataSource(&tabs);
  // The data source still answers 0 for the selection, but with no tabs the strip reports that
  // nothing is selected.
  EXPECT_EQ(strip.selectedItemIndex(), XTabControl::kNotFound);
  strip.showMenu();
  ASSERT_TRUE(strip.shownMenu());
  // An empty strip still opens a menu, with one entry that says so.
  ASSERT_EQ(strip.shownMenu()->actions().size(), 1);
  EXPECT_EQ(strip.shownMenu()->actions()[0]->text(), "Empty");
  strip.shownMenu()->close();
}
