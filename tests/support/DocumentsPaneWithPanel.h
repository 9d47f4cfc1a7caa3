#pragma once
// A project's documents pane on screen with the file-open panel installed,
// and its menu entries driven through that panel as a person does.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "project/DocsListTestSupport.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"

namespace brevtest {

struct DocumentsPaneWithPanel {
  // The project lives in `folder`.
  void open(const std::string& folder) {
    project = std::make_unique<DocsListProject>(folder);
    list = project->list.get();
    previousPanel = XAudioDocsListController::installedOpenPanel();
    XAudioDocsListFileOpenPanel::install();
    pane = makeRef<XAudioProjectDocumentsViewController>();
    pane->view()->resize(320, 560);
    pane->view()->show();
    pane->setDocsListController(Ref<XAudioDocsListController>::retain(list));
  }

  void close() {
    pane = {};
    XAudioDocsListController::setOpenPanel(previousPanel);
    if (list) list->closeAudioFileEditor();
    list = nullptr;
    project.reset();
  }

  // Chooses the pane's menu entry; `use` gets the panel once it shows, and
  // the call returns once it is gone.
  void throughPanel(const char* entryName, const std::function<void(QFileDialog*)>& use) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
      for (int i = 0; i < 500 && !XAudioDocsListFileOpenPanel::sharedPanel().dialog(); ++i) QTest::qWait(10);
      QFileDialog* d = XAudioDocsListFileOpenPanel::sharedPanel().dialog();
      ASSERT_TRUE(d);
      shown = true;
      use(d);
    });
    QAction* entry = pane->addDocButtonMenu()->findChild<QAction*>(entryName);
    ASSERT_TRUE(entry);
    entry->trigger();
    for (int i = 0; i < 500 && (!shown || XAudioDocsListFileOpenPanel::sharedPanel().dialog()); ++i) QTest::qWait(10);
    EXPECT_TRUE(shown);
  }

  std::unique_ptr<DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  XAudioDocsListOpenPanel* previousPanel = nullptr;
  Ref<XAudioProjectDocumentsViewController> pane;
};

}  // namespace brevtest
