/*
 * Builds a complete project window for a test in open() and takes it down in close(). open() swaps
 * the process-wide progress and settings for its own, makes the project, fills the CD layout and
 * the batch list from the same wave files, then clicks the first file into the editor and waits
 * for its player. Its checks are fatal assertions, which return from open() alone, so a test must
 * look for a fatal failure before it uses the fields. No destructor calls close(), so the test has
 * to.
 */
#pragma once
// An untitled project's window with three takes of sox's sine in its CD
// layout, its batch list and its documents, the first opened in the editor
// by a double-click on its row, as a person starts. For the project window's
// tests that read or type into every view; the test makes the application.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "ui/controls/XProgressDLG.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectWindows.h"
#include "support/TempDir.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace brevtest {

struct ProjectWindowWithTakes {
  // Takes of `seconds` each; `restoreWindowSize` is the setting of that name.
  void open(TempDir& dir, int seconds, bool restoreWindowSize = false) {
    XAudioProjectWindows::install();
    XProgressDLG::installAsDefaultWindow();
    previousProgress = XProgress::setDefaultProgress(makeRef<XProgress>());
    // Read before the new manager is installed below; read later, it would be the test's own, and
    // close() would put that back.
    previousSettings = XFrameworkManager::defaultXFrameworkManager();
    settings = makeRef<XFrameworkManager>(2);
    if (restoreWindowSize) settings->setRestoreProjectWindowSize(true);
    settings->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(settings);
    project = XAudioProjectDocument::init();
    project->setDocsListController(makeRef<XAudioDocsListController>());
    ASSERT_TRUE(project->writeUntitledPackage(CfURL::fromFilePath(dir.file("Untitled.brevproject"), true).get()));
    project->makeWindowControllers();
    // A plain pointer that shares no ownership: it is good only while the project keeps its window
    // controller.
    wc = dynamic_cast<XAudioProjectMainWindowController*>(project->audioProjectMainWindowController().get());
    ASSERT_TRUE(wc);
    wc->window()->resize(1600, 900);
    project->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wc->window(), 2000));
    list = project->docsListController();
    std::vector<std::string> files;
    for (const char* n : {"first take", "second take", "third take"}) {
      files.push_back(dir.file(std::string(n) + ".wav"));
      // The quotes keep the space in each file name within one shell word. With seconds = 2 each
      // take holds 2 x 44100 = 88200 stereo frames.
      ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 '" + files.back() + "' synth " + std::to_string(seconds) +
                           " sine 440 vol 0.5"),
                0);
    }
    layout = list->audioCDLayout();
    ASSERT_TRUE(layout);
    for (const std::string& f : files)
      ASSERT_TRUE(
          layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 500, nullptr, {}, true, nullptr, nullptr));
    Ref<XBatchProcessor> batch = list->batchProcessor();
    ASSERT_TRUE(batch);
    for (const std::string& f : files) ASSERT_TRUE(batch->addBatchProcessorItemByURL(CfURL::fromFilePath(f).get()));
    project->switchProjectMainView(1);
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(files[0]).get());
    ASSERT_TRUE(item);
    auto* outline = dynamic_cast<XOutlineViewControllerOutlineView*>(list->outlineTable());
    ASSERT_TRUE(outline);
    // A row under a collapsed parent has no rectangle to click, so the parent is expanded and
    // pending events run before the row is measured.
    outline->expandItem(list->rootItemByType(4).get(), true);
    QApplication::processEvents();
    const QRect r = outline->visualRect(outline->indexForRow(outline->rowForItem(item.get())));
    // visualRect answers in the viewport's coordinates, so the clicks go to the viewport and not
    // to the outline itself.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, r.center());
    // At most 3000 waits of 10 ms, about 30 s. qWait runs events meanwhile, and the loop ends as
    // soon as a player is there.
    for (int i = 0; i < 3000 && !player(); ++i) QTest::qWait(10);
    ASSERT_TRUE(player());
  }

  void close() {
    // open() swaps both globals before its first assertion, so the saved values are set even when
    // it stopped half-way.
    XProgress::setDefaultProgress(previousProgress);
    XFrameworkManager::setDefaultXFrameworkManager(previousSettings);
    if (project) project->close();
    // Gone before the test's driver and folder are.
    layout = {};
    list = {};
    project = {};
    wc = nullptr;
  }

  // Null while there is no list, no editor or no current player, which is what open() polls on.
  Ref<XAudioFilePlayer> player() const {
    return list && list->audioFileEditor() ? list->audioFileEditor()->currentAudioFilePlayer() : nullptr;
  }

  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioCDLayout> layout;
  XAudioProjectMainWindowController* wc = nullptr;
  Ref<XProgress> previousProgress;
  Ref<XFrameworkManager> settings, previousSettings;
};

}  // namespace brevtest
