/*
 * Drives the split view through moves, collapses and restores, then paints several widgets into
 * PNG files. The split tests share a fixture of three labelled panes and an object that serves as
 * both delegate and animation observer, so a test can read back what the view reported. Animated
 * moves finish in the event loop, which is why results are awaited rather than read at once. The
 * gallery test checks that the pictures were written, and copies them to a folder when
 * BREV_GALLERY_DIR is set.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "ControlsTestSupport.h"
#include "core/XProgress.h"
#include "support/TempDir.h"
#include "ui/controls/XAlert.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/controls/XProgressDLG.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XTabControl.h"

namespace {

// Stands in for the owner of a split view. The overloads that take a width store it when a side
// pane collapses, and the ones that return a width hand it back when the pane is restored.
struct Panes : XSplitViewDelegate, XSplitViewAnimationObserver {
  int64_t n = 3;
  float left = 0, right = 0;
  // Holds the reports in order: a finished animation leaves true, then false.
  std::vector<bool> animating;
  int64_t splitViewNumOfSubviews(XSplitView*) override { return n; }
  void splitViewLastLeftFrameWidth(XSplitView*, float w) override { left = w; }
  float splitViewLastLeftFrameWidth(XSplitView*) override { return left; }
  void splitViewLastRightFrameWidth(XSplitView*, float w) override { right = w; }
  float splitViewLastRightFrameWidth(XSplitView*) override { return right; }
  void splitViewIsAnimating(XSplitView*, bool a) override { animating.push_back(a); }
};

struct Split {
  XSplitView view;
  Split() {
    for (int i = 0; i < 3; ++i) view.addWidget(new QLabel(QStringLiteral("pane %1").arg(i)));
    view.setHandleWidth(1);
    view.resize(901, 200);
    // Panes and handles fill the view exactly: 300 + 300 + 299 plus two handles of 1 make 901.
    // Sizes that did not add up would be rescaled by QSplitter, and the exact positions checked in
    // the tests would shift.
    view.setSizes({300, 300, 299});
    view.show();
    QApplication::processEvents();
  }
};

}  // namespace

TEST(XSplitView, AnimatedMoveToTheFarEndHidesTheLastPane) {
  brevtest::app();
  Split s;
  Panes d;
  s.view.setAnimationObserver(&d);
  // Both calls are refused: the first gives two positions for one divider index, the second names
  // divider 1 twice and has more entries than the two dividers.
  EXPECT_FALSE(s.view.setPositions({100, 200}, {0}));
  EXPECT_FALSE(s.view.setPositions({1, 2, 3}, {0, 1, 1}));
  // 901 is the full width of the view, so the last pane is left without room and ends up hidden.
  ASSERT_TRUE(s.view.setPosition(901, 1, true));
  // Just the start has been reported here, because the end needs the event loop; QTRY_COMPARE runs
  // that loop until the second report arrives.
  EXPECT_EQ(d.animating, std::vector<bool>{true});
  QTRY_COMPARE(d.animating.size(), 2u);
  EXPECT_FALSE(d.animating[1]);
  EXPECT_TRUE(s.view.widget(2)->isHidden());
  EXPECT_TRUE(s.view.isRigthViewCollapsed());
  EXPECT_TRUE(s.view.setPosition(5, 7, false));  // without animation any index answers YES
  EXPECT_FALSE(s.view.setPosition(5, 7, true));
}

TEST(XSplitView, CollapseAndRestoreSidePanes) {
  brevtest::app();
  Split s;
  Panes d;
  // 200 + 499 + 200 plus two handles is 901 again, so the sizes are taken as given.
  s.view.setSizes({200, 499, 200});
  QApplication::processEvents();
  s.view.collapseRightView();  // no delegate: nothing
  EXPECT_FALSE(s.view.isRigthViewCollapsed());
  s.view.collapseLeftView();  // no delegate: still moves divider 0
  EXPECT_TRUE(s.view.isLeftViewCollapsed());
  EXPECT_EQ(s.view.positionOfDividerAtIndex(0), 0);

  s.view.setSizes({200, 499, 200});
  QApplication::processEvents();
  s.view.setDelegate(&d);
  EXPECT_EQ(s.view.subviewIndex(2), 2);
  s.view.collapseLeftView();
  // The width from before the collapse goes to the delegate, and uncollapsing reads it back: 200
  // out, 200 in.
  EXPECT_EQ(d.left, 200);
  s.view.uncollapseLeftView();
  EXPECT_EQ(s.view.sizes()[0], 200);
  s.view.collapseRightView();
  EXPECT_EQ(d.right, 200);
  EXPECT_TRUE(s.view.isRigthViewCollapsed());
  s.view.uncollapseRightView();
  // Pane 2 starts at 200 + 1 + 499 + 1 = 701, which is the expected value; the handle itself lies
  // one pixel before it, at 700.
  EXPECT_EQ(s.view.positionOfDividerAtIndex(1), 901 - 200);  // the divider takes its point from the pane
  s.view.setSizes({200, 0, 699});
  EXPECT_EQ(s.view.positionOfDividerAtIndex(1), 200);  // collapsed pane 1: edge of pane 0
}

// Saves a picture of each widget for a person to look at.
TEST(Gallery, GrabEachWidget) {
  brevtest::app();
  brevtest::TempDir dir;
  std::vector<std::string> saved;
  // ASSERT_TRUE returns from this lambda alone. After a failed save the path is not recorded and
  // the remaining widgets are still painted.
  auto grab = [&](QWidget* w, const char* name) {
    const std::string path = dir.file(name);
    ASSERT_TRUE(w->grab().save(QString::fromStdString(path))) << name;
    saved.push_back(path);
  };
  Ref<XProgressDLG> dlg = makeRef<XProgressDLG>();
  Ref<XProgress> p = makeRef<XProgress>(dlg, 200, "Rendering layout", "Blocks to do:", 500, true);
  uint64_t now = 0;
  // The progress object reads its time from now, so setting the variable to 1000 lets time pass
  // without any waiting.
  p->setClock([&] { return now; });
  p->progressStart(true);
  now = 1000;
  p->progressUpdate(120);
  grab(dlg->window(), "progress.png");
  p->progressEnd();

  auto alert =
      XAlert::setupAlert("The file could not be opened.", "It is damaged.", -50, QString(), "Cancel", QString());
  alert->setShowsSuppressionButton(true);
  alert->show();
  grab(alert.get(), "alert.png");
  alert->hide();

  // Fixed answers for twelve tabs. It is declared before the strip that keeps using it, so it is
  // destroyed after the strip.
  struct Tabs : XTabDataSource {
    std::vector<XTabItemRef> kept;
    int64_t tabControlNumberOfTabs(XTabControl*) override { return 12; }
    XTabItemRef tabControlItemAtIndex(XTabControl*, int64_t i) override {
      // Grows to fit the index asked for: asking for 5 first makes six slots, five of them null.
      // An item is made on its first request and the same one is returned afterwards.
      if (kept.size() <= static_cast<size_t>(i)) kept.resize(static_cast<size_t>(i) + 1);
      if (!kept[static_cast<size_t>(i)]) kept[static_cast<size_t>(i)] = std::make_shared<XTabItemViewController>();
      return kept[static_cast<size_t>(i)];
    }
    QString tabControlTitleForItem(XTabControl*, int64_t i) override { return QStringLiteral("Take %1").arg(i + 1); }
    int64_t tabControlSelectedItem(XTabControl*) override { return 1; }
    bool tabControlCanCloseItem(XTabControl*, int64_t) override { return true; }
    bool tabControlCloseItem(XTabControl*, int64_t) override { return false; }
    void tabControlDidChangeSelection(XTabControl*, int64_t) override {}
    bool tabControlCanReorderItem(XTabControl*, int64_t) override { return true; }
    void tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) override {}
  } tabs;
  XTabControl strip;
  strip.resize(420, 26);
  strip.show();
  strip.setDataSource(&tabs);
  QApplication::processEvents();
  grab(&strip, "tabstrip.png");

  Ref<XOutlineViewListController> c = makeRef<XOutlineViewListController>();
  auto root = makeRef<XOutlineViewRootItem>("Files", 1);
  root->addChild(makeRef<XOutlineViewListItem>("Take 1.wav"));
  root->addChild(makeRef<XOutlineViewListItem>("Take 2.wav"));
  c->setItems({root, makeRef<XOutlineViewRootItem>("Regions", 2)});
  XOutlineViewControllerOutlineView outline;
  c->setOutlineTable(&outline);
  c->reloadData();
  outline.resize(260, 160);
  outline.show();
  outline.setCurrentIndex(outline.indexForRow(2));
  QApplication::processEvents();
  grab(&outline, "outline.png");

  Split s;
  grab(&s.view, "split.png");
  // QFileInfo reports size 0 for a file that does not exist, so this catches missing pictures as
  // well as nearly empty ones.
  for (const std::string& f : saved) EXPECT_GT(QFileInfo(QString::fromStdString(f)).size(), 200) << f;
  // QFile::copy does not overwrite, so a picture already in that folder under the same name stays
  // as it is.
  if (const char* keep = getenv("BREV_GALLERY_DIR"))
    for (const std::string& f : saved)
      QFile::copy(QString::fromStdString(f),
                  QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(f)).fileName());
}
