// The editor's file tabs on three sox files opened through the editor model
// of a documents list: a tab click changes the model's current file and the
// view shown, closing a tab leaves the other two, "Close All" leaves the
// empty view, and each file's zoom step comes back from the project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "EditorPanesSupport.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XError.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/XTabControl.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// Runs the editor's tab manager against a real editor model and checks that the two stay in step.
// Three wav files are generated and listed as documents, but none is loaded until a test asks for
// it. Tests then act either on the model (load, set the current index) or on the manager (click,
// close, menu, restore) and compare the tab strip, the manager's controllers and the model's
// players, which share one index order. Qt events are processed after an action and before the
// view is checked. A last test carries zoom steps and the current index through a dictionary into
// a second manager.
class EditorTabs : public ::testing::Test {
protected:
  void SetUp() override {
    panestest::app();
    // The driver instance must exist and have its buffers before the output manager signs in to
    // it; TearDown undoes this in the opposite order, bus first and driver last.
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    ASSERT_EQ(XAudioDriver::currentAudioDriver()->allocateAudioBuffers(2, 2, 4096, 4096), 0);
    bus = makeRef<XAudioOutputManager>(2, 8, 0);
    ASSERT_EQ(bus->signInAudioDriver(), 0);
    project = makeRef<XAudioProjectDocument>();
    XAudioProjectDocument::setCurrentAudioProject(project);
    list = makeRef<XAudioDocsListController>();
    editor = list->audioFileEditor();
    ASSERT_TRUE(editor);
    // Seconds per file: at 48000 Hz these give 96000, 192000 and 288000 frames, so no two files
    // have the same length.
    const char* lengths[] = {"2", "4", "6"};
    for (int i = 0; i < 3; ++i) {
      paths.push_back(dir.file("take" + std::to_string(i) + ".wav"));
      ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 '" + paths.back() + "' synth " + lengths[i] +
                                     " sine 1000 vol 0.5"),
                0);
      list->addAudioFileItem(makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("take" + std::to_string(i)),
                                                                  CfURL::fromFilePath(paths.back()), Ref<CfURL>()));
    }
    manager = makeRef<XAudioFileEditorMainViewManager>();
    // The view is shown before the list is attached because shown() relies on isVisible(), which
    // Qt reports as true only when every ancestor is shown too.
    QWidget* v = manager->view();
    v->resize(900, 500);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    manager->setDocsListController(list);
  }
  // Takes things down from the user inward: the manager goes before the model it displays, the
  // model before the list that handed it out, and the audio bus before the driver it signed in to.
  void TearDown() override {
    manager = {};
    list->closeAudioFileEditor();
    editor = {};
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    bus->dispose();
    XAudioDriver::disposeXAudioDriverStaticInstance();
  }
  // Loads the files in the order of paths, so element i of the result is the player of take i and
  // also the one expected at tab i. The tests rely on the last one loaded, index 2, being current
  // afterwards.
  std::vector<Ref<XAudioFilePlayer>> openAll() {
    std::vector<Ref<XAudioFilePlayer>> out;
    for (const auto& p : paths) out.push_back(editor->loadAudioFileByURL(CfURL::fromFilePath(p), true));
    QApplication::processEvents();
    return out;
  }
  // The one per-file view in the container, and its player.
  XAudioFileEditorMainViewController* shown() const {
    // Checks every per-file controller and then the empty one, counting those both visible and
    // parented directly in the container. A count other than one is recorded as a failure without
    // stopping the test; the result is then null for none, or the last match for several.
    XAudioFileEditorMainViewController* found = nullptr;
    int visible = 0;
    auto consider = [&](XAudioFileEditorMainViewController* c) {
      if (c && c->view()->isVisible() &&
          c->view()->parentWidget() == manager->audioFileEditorMainViewControllerContainer()) {
        found = c;
        ++visible;
      }
    };
    for (size_t i = 0; i < manager->numOfAudioFileEditors(); ++i)
      consider(manager->audioFileEditorMainViewControllerWIndex(int64_t(i)));
    consider(manager->emptyAudioFileEditor());
    EXPECT_EQ(visible, 1);
    return found;
  }
  XTabControl& strip() const { return *manager->tabControl(); }
  // Clicks the tab's real button, so the selection travels the same way as a user's. The assertion
  // inside ends only this helper, not the test that called it.
  void clickTab(int64_t i) {
    XTabItemRef item = strip().tabItemWithIndex(i);
    ASSERT_TRUE(item);
    QTest::mouseClick(item->itemButton(), Qt::LeftButton);
    QApplication::processEvents();
  }

  // Declared first and therefore destroyed last, so the wav files are still on disk while the
  // other members are released.
  brevtest::TempDir dir;
  std::vector<std::string> paths;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFileEditor> editor;
  Ref<XAudioFileEditorMainViewManager> manager;
};

}  // namespace

TEST_F(EditorTabs, TabsFollowTheModelAndClicksGoThroughIt) {
  // With files listed but none loaded, the empty view is the one in the container.
  ASSERT_EQ(shown(), manager->emptyAudioFileEditor());
  EXPECT_EQ(strip().tabItems().size(), 0u);
  auto players = openAll();
  ASSERT_EQ(manager->numOfAudioFileEditors(), 3u);
  ASSERT_EQ(strip().tabItems().size(), 3u);
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(manager->audioFilePlayerByItemIndex(i), players[size_t(i)]);
    EXPECT_EQ(strip().tabItemWithIndex(i)->title(), QStringLiteral("take%1").arg(i));
  }
  // The last file loaded is the current one, which makes the click on tab 1 below a real change.
  EXPECT_EQ(shown()->audioFilePlayer(), players[2]);
  EXPECT_EQ(strip().selectedItemIndex(), 2);

  clickTab(1);
  EXPECT_EQ(editor->currentAudioFilePlayerIndex(), 1);
  EXPECT_EQ(shown()->audioFilePlayer(), players[1]);
  EXPECT_EQ(strip().selectedItemIndex(), 1);
  QMenu* menu = manager->tabControlMenu(&strip(), {});
  // Stays -1 if no item is checked, so a menu without a check mark cannot pass for one that marks
  // tab 1.
  int checked = -1;
  for (QAction* a : menu->actions())
    if (a->isChecked()) checked = a->property("tag").toInt();
  EXPECT_EQ(checked, 1);

  // Closing the shown tab leaves the other two and shows the model's new current file.
  ASSERT_TRUE(manager->tabControlCloseItem(&strip(), 1));
  QApplication::processEvents();
  ASSERT_EQ(manager->numOfAudioFileEditors(), 2u);
  EXPECT_EQ(manager->audioFilePlayerByItemIndex(0), players[0]);
  EXPECT_EQ(manager->audioFilePlayerByItemIndex(1), players[2]);
  EXPECT_EQ(strip().tabItems().size(), 2u);
  const int64_t current = editor->currentAudioFilePlayerIndex();
  // The cast turns a negative index such as -1 into a huge unsigned value, so this one comparison
  // rejects both ends of the range.
  ASSERT_LT(uint64_t(current), 2u);
  EXPECT_EQ(shown()->audioFilePlayer(), editor->currentAudioFilePlayer());
  EXPECT_EQ(strip().selectedItemIndex(), current);

  // Notifications of another model change nothing.
  NotificationCenter::defaultCenter().post(kXAudioFileEditorRemAllItems, CfRef());
  EXPECT_EQ(manager->numOfAudioFileEditors(), 2u);

  // "Close All" from the tab menu: no tabs, the empty view, the item disabled afterwards.
  menu = manager->tabControlMenu(&strip(), {});
  QAction* closeAll = nullptr;
  // Menu items are found by object name, which holds the action's name, so the lookup does not
  // depend on the visible title.
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("audioFileEditorRemoveAll:")) closeAll = a;
  ASSERT_TRUE(closeAll);
  ASSERT_TRUE(closeAll->isEnabled());
  closeAll->trigger();
  QApplication::processEvents();
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 0u);
  EXPECT_EQ(manager->numOfAudioFileEditors(), 0u);
  EXPECT_EQ(strip().tabItems().size(), 0u);
  EXPECT_EQ(shown(), manager->emptyAudioFileEditor());
  EXPECT_EQ(shown()->audioFilePlayer(), editor->emptyAudioFilePlayer());
  // The menu is requested again so that the enabled states checked are those after the files were
  // closed.
  menu = manager->tabControlMenu(&strip(), {});
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QStringLiteral("audioFileEditorRemoveAll:")) {
      EXPECT_FALSE(a->isEnabled());
    }
    if (a->text() == QStringLiteral("Empty")) {
      EXPECT_FALSE(a->isEnabled());
    }
  }
}

namespace {

// The titles of the tab menu's "Project Audio Files" submenu.
QStringList projectFiles(XAudioFileEditorMainViewManager& manager, XTabControl& strip) {
  QStringList titles;
  for (QAction* a : manager.tabControlMenu(&strip, {})->actions())
    if (a->text() == QStringLiteral("Project Audio Files") && a->menu())
      for (QAction* f : a->menu()->actions()) titles << f->text() + (f->isEnabled() ? "" : " (off)");
  return titles;
}

}  // namespace

TEST_F(EditorTabs, TheProjectsFilesLoadFromTheTabMenuAndOutsideAnyProjectNothingDoes) {
  EXPECT_EQ(manager->audioFileEditor(), editor);
  // The submenu lists the documents, not the open files: all three appear although nothing has
  // been loaded yet.
  EXPECT_EQ(projectFiles(*manager, strip()), (QStringList{"take0", "take1", "take2"}));
  // take1 as one already copied into the project.
  list->audioFileItemsList().at(1)->setImportedFileURL(CfURL::fromFilePath(paths[1]));
  for (QAction* a : manager->tabControlMenu(&strip(), {})->actions())
    if (a->text() == QStringLiteral("Project Audio Files")) a->menu()->actions().at(1)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(editor->numOfAudioFilePlayers(), 1u);
  EXPECT_EQ(manager->numOfAudioFileEditors(), 1u);
  EXPECT_EQ(strip().tabItems().size(), 1u);

  // Without the views' link the manager reaches no list: no model, "None",
  // no tab closes and Close All leaves the editor's file open.
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::install(nullptr);
  EXPECT_FALSE(manager->audioFileEditor());
  EXPECT_EQ(projectFiles(*manager, strip()), QStringList{"None (off)"});
  EXPECT_FALSE(manager->tabControlCloseItem(&strip(), 0));
  manager->audioFileEditorRemoveAll(nullptr);
  manager->openAudioFile(nullptr);
  XAudioProjectViewsLink::install(link);
  // The count is read through the fixture's own reference to the model, which works whether or not
  // the manager can reach it.
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 1u);

  // A list that is no documents list holds no editor model.
  Ref<XOutlineViewListController> plain = makeRef<XOutlineViewListController>();
  manager->setDocsListController(plain);
  EXPECT_FALSE(manager->audioFileEditor());
  EXPECT_EQ(projectFiles(*manager, strip()), QStringList{"None (off)"});
  manager->setDocsListController(list);
  EXPECT_EQ(manager->audioFileEditor(), editor);
}

TEST_F(EditorTabs, ATabWithUnsavedChangesClosesOnlyWhenTheUserDoesNotCancel) {
  auto players = openAll();
  // Marking the player as edited is what makes closing its tab ask first.
  players[0]->setEdited(true);
  {
    // Each answer has its own block, so the cancelling presenter is destroyed before the
    // discarding one is created.
    brevtest::RecordingAlertPresenter cancel(kAlertSecondButtonReturn);
    EXPECT_FALSE(manager->tabControlCloseItem(&strip(), 0));
    EXPECT_EQ(cancel.alerts.size(), 1u);
  }
  QApplication::processEvents();
  EXPECT_EQ(manager->numOfAudioFileEditors(), 3u);
  EXPECT_EQ(editor->numOfAudioFilePlayers(), 3u);
  // Tab 0 is not the shown one, and a cancelled close must not switch to it either.
  EXPECT_EQ(shown()->audioFilePlayer(), players[2]);
  {
    brevtest::RecordingAlertPresenter discard(kAlertThirdButtonReturn);
    EXPECT_TRUE(manager->tabControlCloseItem(&strip(), 0));
  }
  QApplication::processEvents();
  ASSERT_EQ(manager->numOfAudioFileEditors(), 2u);
  EXPECT_EQ(manager->audioFilePlayerByItemIndex(0), players[1]);
  EXPECT_EQ(shown()->audioFilePlayer(), editor->currentAudioFilePlayer());
}

TEST_F(EditorTabs, EachFilesZoomAndTheCurrentFileComeBackFromTheProject) {
  auto players = openAll();
  auto* a = manager->audioFileEditorMainViewControllerWIndex(0);
  auto* b = manager->audioFileEditorMainViewControllerWIndex(2);
  // Two different zooms, so a restore that mixed up the files could show: the first covers frames
  // 0 to 24000, half a second, and the other is a single step in.
  a->doHZoomFromFrame(nullptr, 0, 24000);
  b->doHZoomIn(nullptr);
  // The steps are copied out as numbers because both controllers belong to the manager that is
  // replaced further down.
  const int32_t za = a->bottomViewController()->numOfFramesPerPixelID();
  const int32_t zb = b->bottomViewController()->numOfFramesPerPixelID();
  editor->setCurrentAudioFilePlayerIndex(0);
  QApplication::processEvents();
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(manager->prepareProjectRestore(*state, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioFileEditorMainViewManager"));
  ASSERT_TRUE(mine);
  EXPECT_EQ(dynamic_cast<CfNumber*>(mine->objectForKey("currentAudioFileEditorIndex"))->int64Value(), 0);
  auto* data = dynamic_cast<CfArray*>(mine->objectForKey("audioFileEditorListData"));
  ASSERT_TRUE(data);
  // One entry per open file, including the middle one, whose zoom was never touched.
  EXPECT_EQ(data->count(), 3u);

  // A fresh manager over the same model: both steps come back.
  manager = makeRef<XAudioFileEditorMainViewManager>();
  manager->view()->resize(900, 500);
  manager->view()->show();
  manager->setDocsListController(list);
  // The model is moved to file 2 on purpose: the saved index is 0, so players[0] being shown at
  // the end can only come from the restore.
  editor->setCurrentAudioFilePlayerIndex(2);
  QApplication::processEvents();
  ASSERT_TRUE(manager->projectRestore(*state, nullptr));
  EXPECT_EQ(manager->audioFileEditorMainViewControllerWIndex(0)->bottomViewController()->numOfFramesPerPixelID(), za);
  EXPECT_EQ(manager->audioFileEditorMainViewControllerWIndex(2)->bottomViewController()->numOfFramesPerPixelID(), zb);
  EXPECT_EQ(shown()->audioFilePlayer(), players[0]);

  Ref<XError> error;
  Ref<CfDictionary> empty = CfDictionary::make(true);
  // A dictionary without the manager's own entry is refused, and the caller gets an error object
  // as well as the false result.
  EXPECT_FALSE(manager->projectRestore(*empty, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 1766158962);
}
