// A 10-minute stereo 44.1 kHz compressed file (AAC in an M4A, Ogg Vorbis,
// Opus; encoded by ffmpeg from a sox-made tone and noise) double-clicked in
// the documents pane of a shown project window until its waveform is painted
// in the editor (the open check, the decode, the copy into the project, its
// overview and the editor's tab), against `ffmpeg -i x -f wav out.wav` of the
// same file, alternated in pairs in one run. Between the rounds the editor's
// tab is closed and the item removed with its copy, so each round opens
// afresh. The null device plays. The longest time the window went without
// answering during an open is printed. Goal: median ratio at most 1.0.
//
//   QT_QPA_PLATFORM=offscreen brev_bench_EditorOpenCompressed [pairs] [minutes] [m4a|ogg|opus]
//   (defaults 5, 10, all three)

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
#include <utility>
#include <vector>

#include "PairedTiming.h"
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

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "EditorOpenCompressed: %s\n", what);
  std::exit(3);
}

// The editor's waveform of `url`, once its tab is the one shown.
XWaveformContainerView* shownWaveform(XAudioProjectMainWindowController& wc, XAudioFileEditor& editor,
                                      const CfURL* url) {
  if (!url || !editor.audioFilePlayerByURL(url)) return nullptr;
  XAudioEditorViewController* ev = wc.audioProjectViewController()->mainViewController()->audioEditorViewController();
  XAudioFileEditorMainViewController* perFile =
      ev ? ev->upperViewController()->audioFileEditorMainViewManager()->currentAudioFileEditorMainViewController()
         : nullptr;
  if (!perFile || !perFile->bottomViewController()) return nullptr;
  XWaveformContainerView* c = perFile->bottomViewController()->waveformView()->view();
  return c && c->isVisible() ? c : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("JACK_DEFAULT_SERVER", "brev-bench-none", 1);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::string only = argc > 3 ? argv[3] : "";
  int qtArgc = 1;
  char name[] = "brev_bench_EditorOpenCompressed";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  const fs::path root = fs::temp_directory_path() / ("brev-bench-compressed-" + std::to_string(::getpid()));
  fs::create_directories(root);
  setenv("BREV_HOME", root.c_str(), 1);
  const std::string wav = (root / "take.wav").string();
  const std::string peerOut = (root / "peer.wav").string();
  const std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav + " synth " + std::to_string(minutes * 60) +
                           " sine 440 whitenoise vol 0.5 2>/dev/null";
  if (std::system(make.c_str()) != 0) die("sox could not make the file");
  std::vector<std::pair<std::string, std::string>> formats = {
      {"m4a", "-c:a aac -b:a 192k"}, {"ogg", "-c:a libvorbis -q:a 5"}, {"opus", "-c:a libopus -b:a 128k"}};
  if (!only.empty()) std::erase_if(formats, [&](const auto& f) { return f.first != only; });
  if (formats.empty()) die("the format is m4a, ogg or opus");
  for (const auto& [ext, codec] : formats) {
    const std::string encode = "ffmpeg -v error -y -i " + wav + " " + codec + " " + (root / ("take." + ext)).string();
    if (std::system(encode.c_str()) != 0) die(("ffmpeg could not make the ." + ext + " file").c_str());
  }
  fs::remove(wav);

  XAppGlobals::initAppGlobals();
  XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
  XAudioProjectWindows::install();
  XAudioDriver::createXAudioDriverStaticInstance();
  if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) driver->allocateAudioBuffers(2, 2, 4096, 4096);

  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  if (!project->docsListController()) project->setDocsListController(makeRef<XAudioDocsListController>());
  if (!project->writeUntitledPackage(CfURL::fromFilePath((root / "Untitled.brevproject").string(), true).get()))
    die("the project package could not be written");
  project->makeWindowControllers();
  auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(project->audioProjectMainWindowController().get());
  if (!wc) die("no project window");
  wc->window()->resize(1600, 900);
  project->showWindows();
  project->switchProjectMainView(1);
  if (!QTest::qWaitForWindowExposed(wc->window(), 2000)) die("the project window was not shown");
  Ref<XAudioDocsListController> list = project->docsListController();
  auto* outline = dynamic_cast<XOutlineViewControllerOutlineView*>(list->outlineTable());
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  if (!outline || !editor) die("no documents outline or editor");

  using Clock = std::chrono::steady_clock;
  printPairHeader("ffmpeg -i x -f wav out.wav");
  bool met = true;
  for (const auto& format : formats) {
    const std::string& ext = format.first;
    const std::string file = (root / ("take." + ext)).string();
    const Ref<CfURL> source = CfURL::fromFilePath(file);
    std::vector<double> waits;
    auto ours = [&] {
      // The file listed as a person adds it (its open check included).
      const auto t0 = Clock::now();
      Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(source.get());
      if (!item) die("the file was not listed");
      const auto listed = Clock::now();
      outline->expandItem(list->rootItemByType(4).get(), true);
      QApplication::processEvents();
      const QRect r = outline->visualRect(outline->indexForRow(outline->rowForItem(item.get())));
      QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, r.center());
      QApplication::processEvents();
      // The longest the window goes without answering: the longest time
      // between two turns of its event loop, which a timer of 1 ms wakes.
      double longest = std::chrono::duration<double, std::milli>(listed - t0).count();
      auto beat = Clock::now();
      QTimer ticker;
      ticker.setTimerType(Qt::PreciseTimer);
      ticker.setInterval(1);
      QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - beat).count());
        beat = now;
      });
      ticker.start();
      const auto t1 = Clock::now();
      beat = t1;
      QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, r.center());
      XWaveformContainerView* shown = nullptr;
      while (!(shown = shownWaveform(*wc, *editor, item->importedFileURL().get()))) {
        if (Clock::now() - t1 > std::chrono::seconds(120)) die("the waveform was not shown");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
      }
      shown->repaint();
      // The listing and the open, without the untimed clicks between them.
      const double ns = std::chrono::duration<double, std::nano>((listed - t0) + (Clock::now() - t1)).count();
      ticker.stop();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - beat).count());
      waits.push_back(longest);
      // Not timed from here: back to the project without the file.
      editor->removeAllAudioFilePlayers();
      const Ref<CfURL> copy = item->importedFileURL();
      list->removeItem(4, item);
      if (copy) fs::remove(copy->path());
      if (Ref<XAudioFileFactory> f = project->audioFileFactory()) f->deleteAllProjectOverviewFiles();
      QApplication::processEvents();
      return ns;
    };
    const std::string ffmpeg = "ffmpeg -v error -y -i " + file + " -f wav " + peerOut;
    auto peer = [&] {
      const auto t0 = Clock::now();
      if (std::system(ffmpeg.c_str()) != 0) die("ffmpeg could not decode the file");
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      fs::remove(peerOut);
      return ns;
    };
    // Alternated, the order swapped every other pair, after one warm-up of each.
    const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs, 1);
    printPair(("EditorOpenCompressed/" + ext + "/" + std::to_string(minutes) + "min").c_str(), t, 1.0);
    met = met && t.ratio <= 1.0;
    std::sort(waits.begin(), waits.end());
    std::printf("  longest wait of the window while opening the .%s: median %.1f ms, at most %.1f ms (%zu opens)\n",
                ext.c_str(), waits[waits.size() / 2], waits.back(), waits.size());
    std::fflush(stdout);
  }

  project->close();
  project = {};
  XAudioDriver::disposeXAudioDriverStaticInstance();
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::error_code ec;
  fs::remove_all(root, ec);
  return met ? 0 : 2;
}
