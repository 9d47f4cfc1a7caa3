// Opening the project window (window, project view, the editor as the shown
// main view and one strip per output bus, shown and laid out, then released)
// for a project of 1,000 audio-file items and eight output buses, against the
// same for an empty project with one bus, alternated in pairs in one run.
// Goal: at most 1.5 times the empty project's time.
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PairedTiming.h"
#include "core/XAppGlobals.h"
#include "engine/XAudioDriver.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindowController.h"

namespace {

Ref<XAudioProjectDocument> makeProject(uint64_t buses, int items, const std::filesystem::path& file) {
  XAppGlobals::appGlobals()->setNumOfAudioOutBussesValue(buses);
  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  for (int i = 0; i < items; ++i)
    list->addAudioFileItem(
        makeRef<XAudioDocsListAudioFileItem>("Take " + std::to_string(i), CfURL::fromFilePath(file.string())));
  return doc;
}

// The steps of an open apart, for instruction counts of each
// (--toggle-collect='*stepShow*' and the like).
__attribute__((noinline)) Ref<XAudioProjectMainWindowController> stepBuild(XAudioProjectDocument& doc) {
  auto wc = makeRef<XAudioProjectMainWindowController>(doc);
  wc->window()->resize(1600, 900);
  return wc;
}
__attribute__((noinline)) void stepSwitch(XAudioProjectDocument& doc) { doc.switchProjectMainView(1); }
__attribute__((noinline)) void stepShow(XAudioProjectMainWindowController& wc) { wc.window()->show(); }
__attribute__((noinline)) void stepEvents() { QApplication::processEvents(); }
__attribute__((noinline)) void stepRelease(Ref<XAudioProjectMainWindowController>& wc) { wc = {}; }

void openWindow(XAudioProjectDocument& doc) {
  auto wc = stepBuild(doc);
  // As the application opens a window: on the editor (the other main views
  // are built when first shown).
  stepSwitch(doc);
  stepShow(*wc);
  stepEvents();
  stepRelease(wc);
}

// One kind of window opened `opens` times after one warm-up, for instruction
// counts of each window apart:
//   valgrind --tool=callgrind --toggle-collect='*measuredOpens*'
//     brev_bench_ProjectWindowOpen --one full|empty [opens]
__attribute__((noinline)) void measuredOpens(XAudioProjectDocument& doc, int opens) {
  for (int i = 0; i < opens; ++i) openWindow(doc);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const bool one = argc > 2 && std::string(argv[1]) == "--one";
  const int pairs = !one && argc > 1 ? std::atoi(argv[1]) : 7;
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-window-" + std::to_string(::getpid()));
  fs::create_directories(root);
  setenv("BREV_HOME", root.c_str(), 1);
  const fs::path file = root / "take.wav";
  std::ofstream(file) << "x";
  XAppGlobals::initAppGlobals();
  XAudioDriver::createXAudioDriverStaticInstance();
  if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) driver->allocateAudioBuffers(2, 2, 4096, 4096);

  Ref<XAudioProjectDocument> full = makeProject(8, 1000, file);
  Ref<XAudioProjectDocument> empty = makeProject(1, 0, file);
  if (full->docsListController()->numOfAudioOutputManagers() != 8 ||
      full->docsListController()->numOfItems(4) != 1000) {
    std::fprintf(stderr, "the project is not the one measured\n");
    return 1;
  }
  auto release = [&] {
    full->dispose();
    empty->dispose();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    std::error_code ec;
    fs::remove_all(root, ec);
  };
  // What the window shows, for comparing builds: --grab full|empty file.png
  if (argc > 3 && std::string(argv[1]) == "--grab") {
    XAudioProjectDocument& doc = std::string(argv[2]) == "full" ? *full : *empty;
    auto wc = stepBuild(doc);
    stepSwitch(doc);
    stepShow(*wc);
    stepEvents();
    const bool saved = wc->window()->grab().save(QString::fromStdString(argv[3]));
    stepRelease(wc);
    release();
    return saved ? 0 : 1;
  }
  if (one) {
    XAudioProjectDocument& doc = std::string(argv[2]) == "full" ? *full : *empty;
    openWindow(doc);
    measuredOpens(doc, argc > 3 ? std::atoi(argv[3]) : 3);
    release();
    return 0;
  }
  printPairHeader("the window of an empty project with one bus");
  const PairedTiming t = timePairs([&] { openWindow(*full); }, [&] { openWindow(*empty); }, pairs, 5);
  printPair("window, 1000 items, 8 buses", t, 1.5);
  release();
  return t.ratio <= 1.5 ? 0 : 2;
}
