// The two runs of the project window's cross-process test.
//   save <package> <viewID>: a new project's window shown on that view with
//                            the documents pane collapsed, saved as the
//                            package, its window closed (which keeps its
//                            frame in the settings).
//   open <package>:          opens the package with its window and prints
//                            "view <id> cd <state> frame <w>x<h> edited <0|1>".
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/XFrameworkManager.h"
#include "../ProjectTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainViewController.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectViewController.h"
#include "project/gui/XAudioProjectViewsServices.h"
#include "project/gui/XAudioProjectWindows.h"
#include "support/LayerLinks.h"

namespace {

XAudioProjectMainWindowController* windowOf(XAudioProjectDocument& p) {
  return dynamic_cast<XAudioProjectMainWindowController*>(p.audioProjectMainWindowController().get());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  XAudioProjectWindows::install();
  brevtest::installLayerLinks();
  XAudioProjectViewsServices::install();
  brevtest::DriverWithBuses driver;
  // The reopened window keeps its stored frame only with this setting on.
  auto settings = makeRef<XFrameworkManager>(2);
  settings->setRestoreProjectWindowSize(true);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  // Released on every return, before static destruction takes the
  // notification center its destructor leaves.
  struct ReleaseDefaultManager {
    ~ReleaseDefaultManager() { XFrameworkManager::setDefaultXFrameworkManager({}); }
  } releaseDefaultManager;
  const std::string mode = argv[1];
  Ref<CfURL> package = CfURL::fromFilePath(argv[2], true);
  if (mode == "save" && argc > 3) {
    Ref<XAudioProjectDocument> p = XAudioProjectDocument::init();
    if (!p) return 3;
    p->makeWindowControllers();
    XAudioProjectMainWindowController* wc = windowOf(*p);
    if (!wc) return 4;
    wc->window()->resize(1440, 810);
    p->showWindows();
    XAudioProjectViewController* pv = wc->audioProjectViewController();
    pv->mainViewController()->switchMainView(std::atoi(argv[3]));
    pv->collapseLeftView();
    if (!p->saveToURL(package.get(), Document::SaveOperation::saveAs)) return 5;
    wc->setWindowFrameAutosaveName(package->path());
    p->close();
    return UserDefaults::standard().synchronize() ? 0 : 6;
  }
  if (mode == "open") {
    Ref<XAudioProjectDocument> p = XAudioProjectDocument::openProject(package.get());
    if (!p) return 7;
    p->makeWindowControllers();
    XAudioProjectMainWindowController* wc = windowOf(*p);
    if (!wc) return 8;
    p->showWindows();
    QApplication::processEvents();
    XAudioProjectViewController* pv = wc->audioProjectViewController();
    std::printf("view %d cd %lld frame %dx%d edited %d\n", int(wc->currentViewID()),
                (long long)pv->audioCDButton()->state(), wc->window()->width(), wc->window()->height(),
                p->isDocumentEdited() ? 1 : 0);
    p->close();
    return 0;
  }
  return 2;
}
