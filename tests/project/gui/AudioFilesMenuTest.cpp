// The documents list's menu of loaded audio files: one item per audio-file
// item in list order with its index as tag, "None" disabled without files,
// and choosing an item hands its entry back (here: load it into the editor).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <memory>

#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"
#include "support/TempDir.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-project-gui-tests"); }

}  // namespace

TEST(AudioFilesMenu, OneItemPerAudioFileTaggedByIndexAndNoneWithoutFiles) {
  // Qt needs the application object before a QMenu can be made.
  app();
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  auto project = makeRef<XAudioProjectDocument>();
  XAudioProjectDocument::setCurrentAudioProject(project);
  {
    // The inner block ends the list, both menus and the folder before the current project and
    // default manager are cleared below.
    auto list = makeRef<XAudioDocsListController>();
    // Holds the list by reference, so the menus that call it must not outlive the list; being
    // declared later, they are destroyed first. The tag is used as an index, and at() throws if it
    // is out of range.
    auto loadChosen = [&list](const XAudioDocsListMenuEntry& e) {
      list->loadItemIntoAudioFileEditor(list->audioFileItemsList().at(size_t(e.tag)));
    };
    std::unique_ptr<QMenu> empty(
        XAudioDocsListMenuBuilder::build(list->audioDocListControllerAudioFilesMenu(1), loadChosen));
    EXPECT_EQ(empty->title(), "Loaded Audio Files");
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_EQ(empty->actions()[0]->text(), "None");
    EXPECT_FALSE(empty->actions()[0]->isEnabled());

    brevtest::TempDir dir;
    // The editor opens the project's copies.
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.path().string(), true));
    for (const char* name : {"first.wav", "second.wav"}) {
      ASSERT_EQ(
          brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + dir.file(name) + " synth 0.2 sine 300 2>/dev/null"), 0);
      ASSERT_TRUE(list->addAudioFile(CfURL::fromFilePath(dir.file(name)).get()));
    }
    // Built anew because the first menu was made while the list was empty.
    std::unique_ptr<QMenu> menu(
        XAudioDocsListMenuBuilder::build(list->audioDocListControllerAudioFilesMenu(1), loadChosen));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "first");
    EXPECT_EQ(menu->actions()[1]->text(), "second");
    for (int i = 0; i < 2; ++i) {
      // Tag and position must agree, or loadChosen would load a different file from the one named
      // in the menu.
      EXPECT_EQ(menu->actions()[i]->property("tag").toInt(), i);
      EXPECT_TRUE(menu->actions()[i]->isEnabled());
    }
    // Fires the action as a click would, with no menu on screen: tag 1 picks the item at index 1,
    // second.wav.
    menu->actions()[1]->trigger();
    Ref<XAudioFileEditor> editor = list->audioFileEditor();
    ASSERT_TRUE(editor);
    Ref<XAudioFilePlayer> current = editor->currentAudioFilePlayer();
    ASSERT_TRUE(current && current->hasAudioFile());
    // The source was a .wav, so the .caf ending shows that the editor holds the project's copy and
    // not the file that was added.
    EXPECT_EQ(current->audioFileName(), "second.caf");
    // Closed while the list and the folder with its files still exist.
    list->closeAudioFileEditor();
  }
  XAudioProjectDocument::setCurrentAudioProject({});
  XFrameworkManager::setDefaultXFrameworkManager({});
}
