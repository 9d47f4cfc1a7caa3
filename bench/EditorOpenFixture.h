#pragma once
// The project window of the benchmarks that open a file in the editor as a
// person does (offscreen, the null device playing): the file listed in the
// documents pane, its row double-clicked until its waveform is painted, and
// between rounds the editor's tab closed and the item removed with its copy.

#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "core/XAppGlobals.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainViewController.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectViewController.h"
#include "project/gui/XAudioProjectWindows.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/editor/XAudioEditorUpperViewController.h"
#include "ui/editor/XAudioEditorViewController.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformViewController.h"

class EditorOpenFixture {
public:
  using Clock = std::chrono::steady_clock;

  // `name` prefixes the failures; the project lives in `root` (also BREV_HOME).
  EditorOpenFixture(const char* name, const std::filesystem::path& root) : name_(name) {
    setenv("BREV_HOME", root.c_str(), 1);
    XAppGlobals::initAppGlobals();
    XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
    XAudioProjectWindows::install();
    XAudioDriver::createXAudioDriverStaticInstance();
    if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) driver->allocateAudioBuffers(2, 2, 4096, 4096);
    project_ = XAudioProjectDocument::init();
    if (!project_->docsListController()) project_->setDocsListController(makeRef<XAudioDocsListController>());
    if (!project_->writeUntitledPackage(CfURL::fromFilePath((root / "Untitled.brevproject").string(), true).get()))
      die("the project package could not be written");
    project_->makeWindowControllers();
    wc_ = dynamic_cast<XAudioProjectMainWindowController*>(project_->audioProjectMainWindowController().get());
    if (!wc_) die("no project window");
    wc_->window()->resize(1600, 900);
    project_->showWindows();
    project_->switchProjectMainView(1);
    if (!QTest::qWaitForWindowExposed(wc_->window(), 2000)) die("the project window was not shown");
    list_ = project_->docsListController();
    outline_ = dynamic_cast<XOutlineViewControllerOutlineView*>(list_->outlineTable());
    editor_ = list_->audioFileEditor();
    if (!outline_ || !editor_) die("no documents outline or editor");
  }
  ~EditorOpenFixture() {
    project_->close();
    project_ = {};
    XAudioDriver::disposeXAudioDriverStaticInstance();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  EditorOpenFixture(const EditorOpenFixture&) = delete;
  EditorOpenFixture& operator=(const EditorOpenFixture&) = delete;

  [[noreturn]] void die(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", name_, what);
    std::exit(3);
  }

  // The file listed as a person adds it (its open check included).
  Ref<XAudioDocsListAudioFileItem> add(const CfURL* source) {
    Ref<XAudioDocsListAudioFileItem> item = list_->addAudioFile(source);
    if (!item) die("the file was not listed");
    return item;
  }

  // The item's row clicked, then double-clicked until the editor paints its
  // waveform: the nanoseconds from the double-click. *longest becomes the
  // longest the window went without answering meanwhile (the longest time
  // between two turns of its event loop, which a timer of 1 ms wakes), where
  // that is longer than what it holds.
  double open(XAudioDocsListAudioFileItem& item, int timeoutSeconds, double* longest) {
    outline_->expandItem(list_->rootItemByType(4).get(), true);
    QApplication::processEvents();
    const QRect r = outline_->visualRect(outline_->indexForRow(outline_->rowForItem(&item)));
    QTest::mouseClick(outline_->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    auto beat = Clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      *longest = std::max(*longest, std::chrono::duration<double, std::milli>(now - beat).count());
      beat = now;
    });
    ticker.start();
    const auto t0 = Clock::now();
    beat = t0;
    QTest::mouseDClick(outline_->viewport(), Qt::LeftButton, {}, r.center());
    XWaveformContainerView* shown = nullptr;
    while (!(shown = shownWaveform(item.importedFileURL().get()))) {
      if (Clock::now() - t0 > std::chrono::seconds(timeoutSeconds)) die("the waveform was not shown");
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    shown->repaint();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    ticker.stop();
    *longest = std::max(*longest, std::chrono::duration<double, std::milli>(Clock::now() - beat).count());
    return ns;
  }

  // Back to the project without the file: the tab closed, the item removed
  // with its copy and the overviews.
  void remove(const Ref<XAudioDocsListAudioFileItem>& item) {
    editor_->removeAllAudioFilePlayers();
    const Ref<CfURL> copy = item->importedFileURL();
    list_->removeItem(4, item);
    if (copy) std::filesystem::remove(copy->path());
    if (Ref<XAudioFileFactory> f = project_->audioFileFactory()) f->deleteAllProjectOverviewFiles();
    QApplication::processEvents();
  }

private:
  // The editor's waveform of `url`, once its tab is the one shown.
  XWaveformContainerView* shownWaveform(const CfURL* url) const {
    if (!url || !editor_->audioFilePlayerByURL(url)) return nullptr;
    XAudioEditorViewController* ev =
        wc_->audioProjectViewController()->mainViewController()->audioEditorViewController();
    XAudioFileEditorMainViewController* perFile =
        ev ? ev->upperViewController()->audioFileEditorMainViewManager()->currentAudioFileEditorMainViewController()
           : nullptr;
    if (!perFile || !perFile->bottomViewController()) return nullptr;
    XWaveformContainerView* c = perFile->bottomViewController()->waveformView()->view();
    return c && c->isVisible() ? c : nullptr;
  }

  const char* name_;
  Ref<XAudioProjectDocument> project_;
  XAudioProjectMainWindowController* wc_ = nullptr;
  Ref<XAudioDocsListController> list_;
  XOutlineViewControllerOutlineView* outline_ = nullptr;
  Ref<XAudioFileEditor> editor_;
};
