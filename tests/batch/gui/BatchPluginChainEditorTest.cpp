// The plug-in slot's editor over the slot's own chain with eight mda-lv2
// effects loaded through the plug-in host: eight compact rows, no removal
// control, and a row dragged to another place reorders the chain. On the
// page, the chain's plug-in windows follow the editor shown.
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "BatchEditorTestSupport.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/gui/XBatchProcessorFxViewsTableViewController.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "batch/gui/XBatchProcessorMainViewController.h"
#include "batch/gui/XBatchProcessortAudioSendsManagerGUIController.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "ui/controls/XButton.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XAudioInsertFxTableItemViewController.h"
#include "ui/effects/XAudioInsertFxViewsTableView.h"
#include "ui/effects/XAudioSendsManagerGUI.h"

using namespace batchtest;

namespace {

// Loads plug-ins into the chain that belongs to slot 0's parameters and checks two views of that
// one chain. One test hands the chain straight to an editor, compares the chain's order with the
// order of the rows, and moves a row through a simulated drag. The other goes through the main
// page, where a switch between step editors has to hide and restore the plug-in windows. The
// fixture sets the component source and builds the plug-in list before the tests load effects by
// maker and name. The order here is also the load order, which the drag's result is measured
// against.
const char* const kEffects[8] = {"MDA Delay",   "MDA Ambience", "MDA ThruZero",  "MDA Detune",
                                 "MDA Limiter", "MDA Dynamics", "MDA Overdrive", "MDA Leslie"};

// Reads the names from the model, slot by slot. Checked beside rowTitles after the drag, it tells
// a reordered chain from a table that only looks reordered.
std::vector<std::string> chainNames(XAudioSendsManager& chain) {
  std::vector<std::string> v;
  for (uint32_t i = 0; i < chain.numOfInsertEffects(); ++i) v.push_back(chain.slot(i)->currentPluginName());
  return v;
}

std::vector<std::string> rowTitles(XAudioInsertFxViewsTableViewController& t) {
  std::vector<std::string> v;
  for (const auto& r : t.tableContents()) v.push_back(r->audioEffectControlGUI()->efxName());
  return v;
}

// The component source and the default manager are static state of XAUPluginsManager, so they are
// set up for each test and taken down after it; a test must not inherit the previous one's plug-in
// list.
struct PluginChainEditorTest : BatchTest {
  XAUPluginsManager* plugins = nullptr;
  void SetUp() override {
    guiApp();
    BatchTest::SetUp();
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so the
    // manager allocated above is released either way.
    ASSERT_EQ(plugins->buildPluginList(), 0);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the batch, whose chain holds loaded plug-ins, goes while the
    // manager still exists, and the component source is cleared last.
    BatchTest::TearDown();
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
  }
};

}  // namespace

TEST_F(PluginChainEditorTest, ShowsTheSlotsChainWithoutRemovalAndReordersByDrag) {
  batch->setItemFuncID(0, 4);
  endEvent();
  auto prms = refCast<XBatchProcessorPluginsFuncPrms>(batch->funcPrmsByIndex(0));
  ASSERT_TRUE(prms);
  Ref<XAudioSendsManager> chain = prms->audioSendsManager();
  ASSERT_EQ(chain->numOfInsertEffects(), 8u);
  const std::string maker = "David Robillard";
  for (uint32_t i = 0; i < 8; ++i) {
    const std::string name = kEffects[i];
    // The maker and the name are passed by pointer, so both strings are locals that outlive the
    // call. Zero means loaded; the streamed name tells which of the eight failed.
    ASSERT_EQ(chain->slot(i)->loadEffectAUPlugIn(&maker, &name), 0) << name;
  }
  endEvent();

  auto editor = makeRef<XBatchProcessortAudioSendsManagerGUIController>();
  QWidget* v = editor->view();
  // The chain is set after view() has been called, so the editor has to fill a view that already
  // exists.
  editor->setAudioSendManager(chain);
  v->resize(460, 360);
  v->show();
  QApplication::processEvents();
  EXPECT_EQ(v->objectName(), XBatchProcessortAudioSendsManagerGUIController::kNibName);
  EXPECT_EQ(editor->tableItemViewNibName(), XAudioInsertFxTableItemViewController::kSlimNibName);
  ASSERT_EQ(editor->numberOfRows(), 8);
  EXPECT_EQ(rowTitles(*editor), std::vector<std::string>(std::begin(kEffects), std::end(kEffects)));
  for (int64_t r = 0; r < 8; ++r) {
    EXPECT_EQ(editor->tableView()->rowHeight(static_cast<int>(r)), 32);
    auto& row = editor->tableContents()[static_cast<size_t>(r)];
    EXPECT_FALSE(row->canRemEfxSlot());
    // A row may lack the button or merely hide it, and both count as no removal control. The null
    // test comes first so that isVisible() is not called on a null button.
    EXPECT_TRUE(!row->remEfxSlotButton() || !row->remEfxSlotButton()->isVisible()) << r;
  }
  EXPECT_TRUE(editor->commandsMenu());
  // Nor is a slot added: the chain keeps its eight.
  ASSERT_TRUE(editor->audioGeneratorGUI()->fxAddSlotButton());
  EXPECT_FALSE(editor->audioGeneratorGUI()->fxAddSlotButton()->isVisible());
  // Qt reports isVisible() as false for any child of a hidden window. A visible title shows that
  // the buttons above are hidden themselves and not just part of a hidden view.
  EXPECT_TRUE(editor->titleText()->isVisible());
  shoot(v, "batch-editor-plugins");

  // Row 0 dragged below row 2, delivered the way the drag runner does.
  XAudioInsertFxViewsTableView* table = editor->tableView();
  bool dropped = false;
  // A real drag would wait for the platform's pointer, so the runner replaces it. It receives the
  // QDrag made by the table, which means the drop carries the table's own mime data, and its
  // return value stands for the drag's result.
  XAudioInsertFxViewsTableView::setDragRunner([&](QDrag& drag) {
    // Four pixels below the top of row 3, which is 32 high, so the drop falls between rows 2 and
    // 3. With row 0 lifted out, rows 1 and 2 move up and it lands at index 2: Delay, Ambience,
    // ThruZero becomes Ambience, ThruZero, Delay.
    const QPoint at = table->visualRect(table->model()->index(3, 0)).topLeft() + QPoint(20, 4);
    // Qt's item views take drag events on their viewport. Enter and move go ahead of the drop, as
    // in a real drag, so that handlers keeping state between them see the usual order.
    QDragEnterEvent enter(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &drop);
    dropped = drop.isAccepted();
    return dropped ? drop.dropAction() : Qt::IgnoreAction;
  });
  QWidget* grip = editor->tableContents()[0]->fxSlotTitle();
  QTest::mouseClick(grip, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
  // startDragDistance() is the travel Qt advises before a press counts as a drag; four pixels more
  // put this move past it.
  QTest::mouseMove(grip, QPoint(5, 5 + QApplication::startDragDistance() + 4));
  QApplication::processEvents();
  QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(5, 9));
  // The runner is static and its lambda refers to the locals table and dropped. It has to be
  // cleared before they go out of scope, and before the assertion below, which may leave the test
  // early.
  XAudioInsertFxViewsTableView::setDragRunner({});
  ASSERT_TRUE(dropped);
  const std::vector<std::string> moved = {"MDA Ambience", "MDA ThruZero", "MDA Delay",     "MDA Detune",
                                          "MDA Limiter",  "MDA Dynamics", "MDA Overdrive", "MDA Leslie"};
  EXPECT_EQ(chainNames(*chain), moved);
  EXPECT_EQ(rowTitles(*editor), moved);
  EXPECT_EQ(chain->numOfInsertEffects(), 8u);
  editor = {};
  QApplication::processEvents();
}

// On the page: the plug-ins step's windows hide while another step's editor
// is shown and come back, the closed one staying closed, when the plug-ins
// editor is shown again by its Edit button.
TEST_F(PluginChainEditorTest, PlugInWindowsHideWhileAnotherStepEditorShows) {
  XAudioEffectEditorWindow::install();
  auto page = makeRef<XBatchProcessorMainViewController>();
  page->setBatchProcessor(batch);
  page->view()->resize(1400, 800);
  page->view()->show();
  XBatchProcessorGUI* gui = page->batchProcessorGUI();
  XBatchProcessorFxViewsTableViewController* steps = page->batchProcessorFxViewsTableViewController();
  // Two steps are needed so that there is another editor to switch to: slot 0 holds the plug-in
  // chain, slot 1 a fade-in.
  batch->setItemFuncID(0, 4);
  batch->setItemFuncID(1, 11);
  endEvent();
  Ref<XAudioSendsManager> chain =
      refCast<XBatchProcessorPluginsFuncPrms>(batch->funcPrmsByIndex(0))->audioSendsManager();
  const std::string maker = "David Robillard";
  // Two effects are enough. One window will be opened and the other left closed, which tells
  // restoring the former state from simply showing them all.
  for (uint32_t i = 0; i < 2; ++i) {
    const std::string name = kEffects[i];
    ASSERT_EQ(chain->slot(i)->loadEffectAUPlugIn(&maker, &name), 0) << name;
  }
  endEvent();
  auto windowsShown = [&] {
    return std::vector<bool>{chain->slot(0)->isPlugInEditorVisible(), chain->slot(1)->isPlugInEditorVisible()};
  };
  // A failed ASSERT here leaves the lambda, not the test. The events are run at the end so that
  // the switch of editors is finished before the caller checks the windows.
  auto editStep = [&](int row) {
    ASSERT_FALSE(steps->row(row)->editEfxButton()->isHidden()) << row;
    QTest::mouseClick(steps->row(row)->editEfxButton(), Qt::LeftButton);
    endEvent();
    QApplication::processEvents();
  };

  editStep(0);
  ASSERT_EQ(gui->currentFxEditorViewID(), 0);
  ASSERT_TRUE(gui->pluginsEditor());
  ASSERT_EQ(gui->pluginsEditor()->numberOfRows(), 8);
  // The Delay's window opened by its row's Edit button (the first click selects the row, the
  // second opens it); the Ambience's stays closed.
  XToggleButton* edit = gui->pluginsEditor()->tableContents()[0]->audioEffectControlGUI()->editEfxButton();
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(windowsShown(), (std::vector<bool>{false, false}));
  QTest::mouseClick(edit, Qt::LeftButton);
  endEvent();
  QApplication::processEvents();
  ASSERT_EQ(windowsShown(), (std::vector<bool>{true, false}));

  editStep(1);
  // Editor view IDs differ from function IDs: function 4 is shown in view 0, function 11 in view
  // 6.
  EXPECT_EQ(gui->currentFxEditorViewID(), 6);
  // The page offers no plug-ins editor now, so rows taken from it earlier, such as the one edit
  // belongs to, have to be fetched anew after a switch back.
  EXPECT_FALSE(gui->pluginsEditor());
  EXPECT_EQ(windowsShown(), (std::vector<bool>{false, false}));
  shoot(page->view(), "batch-page-plugin-windows-hidden");

  editStep(0);
  EXPECT_EQ(gui->currentFxEditorViewID(), 0);
  EXPECT_EQ(windowsShown(), (std::vector<bool>{true, false}));
  // And again, after a second round.
  editStep(1);
  EXPECT_EQ(windowsShown(), (std::vector<bool>{false, false}));
  editStep(0);
  // A remembered state that the first restore used up would fail here.
  EXPECT_EQ(windowsShown(), (std::vector<bool>{true, false}));
  // The Delay's window is still open, so it is hidden before the page is let go.
  chain->hideAllPlugInEditorWindows(true);
  page = {};
  QApplication::processEvents();
}
