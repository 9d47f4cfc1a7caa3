// The project window as a screen reader walks it while its views are made,
// rebuilt and deleted: a file in the editor with its information pane on
// the Regions tab, regions and markers added, moved, hidden and removed
// (the waveform's marker views and the outline rebuilt each time), undone,
// the four main views switched (the batch page's chain rebuilt), and every
// node of the window asked what a screen reader asks after each step, the
// ids of the walk before looked up again, also once the window has closed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTreeView>

#include "../ProjectTestSupport.h"
#include "app/BREVAppDelegate.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "platform/corefoundation/CfArray.h"
#include "batch/XBatchProcessor.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/UndoManager.h"
#include "project/gui/XAudioProjectViewController.h"
#include "support/AccessibleTreeWalk.h"
#include "support/ProjectWindowWithTakes.h"
#include "ui/controls/XItemViewAccessible.h"
#include "ui/controls/XScrollAreaAccessible.h"
#include "ui/controls/XTabControl.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

class AccessibleWalkTest : public ::testing::Test, protected brevtest::ProjectWindowWithTakes {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "brev_project_accessible_tests", *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    BREVAppDelegate::initializeClass();
    // As the program installs it at start-up.
    XScrollAreaAccessible::install();
    XItemViewAccessible::install();
    ASSERT_NO_FATAL_FAILURE(open(dir, 30));
  }
  void TearDown() override { close(); }

  // Deferred deletes run, then the whole window is walked.
  void walk(const QString& when) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    reader.walk(wc->window());
    EXPECT_TRUE(reader.faults.isEmpty()) << when.toStdString() << ": " << reader.faults.join("; ").toStdString();
    EXPECT_GT(reader.nodes, 50) << when.toStdString();
    ++walks;
  }

  void show(int view) {
    project->switchProjectMainView(view);
    QApplication::processEvents();
    for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
  }

  // The information pane's tab control, of four tabs, shown.
  XTabControl* infoTabs() const {
    for (QWidget* w : wc->window()->findChildren<QWidget*>())
      if (auto* tabs = dynamic_cast<XTabControl*>(w); tabs && w->isVisible() && tabs->tabItems().size() == 4)
        return tabs;
    return nullptr;
  }

  QAbstractButton* infoButton() const {
    for (QAbstractButton* b : wc->audioProjectViewController()->header2Container()->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && b->text() == QLatin1String("Info")) return b;
    return nullptr;
  }

  void endEvent() {
    if (list && list->audioFileEditor())
      if (Ref<UndoManager> u = list->audioFileEditor()->undoManager()) u->endEventGroup();
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  brevtest::AccessibleTreeWalk reader;
  int walks = 0;
};

}  // namespace

TEST_F(AccessibleWalkTest, EveryNodeHandsOutLiveObjectsWhileRegionsMarkersAndViewsAreRebuilt) {
  Ref<XAudioFilePlayer> p = player();
  ASSERT_TRUE(p);
  walk("the window as opened");
  if (!infoTabs())
    if (QAbstractButton* info = infoButton()) {
      info->click();
      for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
    }
  XTabControl* tabs = infoTabs();
  ASSERT_TRUE(tabs);
  tabs->setSelectedItem(tabs->tabItems()[2]);
  walk("the Regions tab shown");
  const uint64_t n = p->numOfFrames();
  for (int i = 0; i < 6; ++i) {
    p->setAudioSelection(n / 10 * uint64_t(i), n / 12);
    p->regionFromSelection(CfRef());
    endEvent();
    walk(QStringLiteral("region %1 made from the selection").arg(i + 1));
  }
  for (int i = 0; i < 40; ++i) p->addGenericMarkerAt(n / 41 * uint64_t(i + 1));
  endEvent();
  walk("40 markers set");
  Ref<CfArray> regions = p->audioFileRegionsList();
  ASSERT_TRUE(regions && regions->count() == 6);
  const auto regionID = [&](size_t i) { return static_cast<XAudioRegion*>(regions->objectAt(i))->regionID(); };
  p->setAudioFileRegionStart(regionID(1), n / 20);
  p->setAudioFileRegionHidden(regionID(2), true);
  p->renameAudioFileRegion(regionID(3), CfString::fromUTF8("Renamed"));
  endEvent();
  walk("regions moved, hidden and renamed");
  p->removeAudioFileRegionByID(regionID(0));
  endEvent();
  walk("a region removed");
  // The outline and the waveform rebuild all their region rows and views.
  p->setAllAudioFileRegionsHidden(false);
  p->genericMarkerListToRegionList(false);
  endEvent();
  walk("the markers made regions");
  for (int i = 0; i < 3; ++i) {
    if (Ref<UndoManager> u = list->audioFileEditor()->undoManager()) u->undo();
    walk(QStringLiteral("undo %1").arg(i + 1));
  }
  p->removeAllAudioFileRegions();
  p->removeAllGenericMarkers();
  endEvent();
  walk("every region and marker removed");
  for (int i = 0; i < 4; ++i) tabs->setSelectedItem(tabs->tabItems()[size_t(i)]);
  walk("the information tabs switched");
  // The other main views: the CD layout's tables, the batch page's chain.
  for (int view : {1, 2, 3, 0}) {
    show(view);
    walk(QStringLiteral("main view %1 shown").arg(view));
  }
  Ref<XBatchProcessor> batch = list->batchProcessor();
  ASSERT_TRUE(batch);
  show(2);
  for (int64_t funcID : {5, 6, 2}) {
    batch->setItemFuncID(0, funcID);
    walk(QStringLiteral("the chain's first step set to function %1").arg(funcID));
  }
  batch->reorderBatchProcessorFuncItems({0}, 2);
  walk("the chain reordered");
  batch->resetAllFunc();
  walk("the chain reset");
  EXPECT_GT(walks, 20);
  // The window closes as a new project replaces it: its views stay until
  // the deferred delete, and a screen reader may still ask about them.
  close();
  reader.askKept();
  EXPECT_TRUE(reader.faults.isEmpty()) << "the closed window: " << reader.faults.join("; ").toStdString();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  reader.askKept();
  EXPECT_TRUE(reader.faults.isEmpty()) << "the closed window deleted: " << reader.faults.join("; ").toStdString();
}
