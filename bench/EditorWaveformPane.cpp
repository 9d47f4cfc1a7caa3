// One zoom step (x1.1, then back by 0.9) and one scroll step (200 pixels, to
// and fro) of the editor's waveform pane showing a one-hour stereo 48 kHz
// sox-made file at 1920 x 400, each timed to the painted frame (repaint),
// against ffmpeg's showwavespic=s=1920x400 picture of the same file, run in
// the same program before each of 5 blocks of 20 steps. Measured twice: on
// the pane alone, and through the per-file view shown in the editor's main
// view (zoom by its zoom requests, the overview's lens following, the
// per-file view repainted with its overview).
// Goal: each step's median at most 2 % of ffmpeg's and under 16 ms.
// Usage: brev_bench_EditorWaveformPane [blocks]

#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/XSplitView.h"
#include "ui/editor/XAudioEditorUpperViewController.h"
#include "ui/editor/XAudioEditorViewController.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorMainViewManager.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 400;

const std::string& benchFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-editorpane-1h-48k.wav";
    if (!std::filesystem::exists(p)) {
      const std::string cmd = "sox -n -r 48000 -c 2 -b 16 " + p + " synth 3600 sine 440 whitenoise vol 0.5 2>/dev/null";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return p;
  }();
  return path;
}

template <class F>
double timeMs(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Resizes `outer` until `waveform` is kWidth x kHeight.
void fitWaveform(QWidget* outer, QWidget* waveform) {
  for (int i = 0; i < 3; ++i) {
    outer->resize(outer->width() + (kWidth - waveform->width()), outer->height() + (kHeight - waveform->height()));
    if (outer->layout()) outer->layout()->activate();
    QApplication::processEvents();
  }
}

struct Steps {
  std::function<void(float)> zoom;  // the ratio: 1.1 in, 0.9 out
  std::function<void(double)> scroll;
  QWidget* painted;
};

// Blocks of 20 zoom and 20 scroll steps, each block after one ffmpeg run;
// each step's ratio is the median of the blocks' ratios (the block's median
// step over that block's ffmpeg run).
void measure(const char* title, const char* name, const Steps& steps, int blocks, const std::string& ffmpeg) {
  std::vector<double> peer, zoom, scroll, zoomRatio, scrollRatio;
  for (int b = 0; b < blocks; ++b) {
    const double p = timeMs([&] {
      if (std::system(ffmpeg.c_str()) != 0) std::abort();
    });
    std::vector<double> z, sc;
    for (int i = 0; i < 20; ++i) {
      const float r = (i & 1) ? 0.9f : 1.1f;
      z.push_back(timeMs([&] {
        steps.zoom(r);
        steps.painted->repaint();
      }));
      const double dx = (i & 1) ? -200 : 200;
      sc.push_back(timeMs([&] {
        steps.scroll(dx);
        steps.painted->repaint();
      }));
    }
    peer.push_back(p);
    zoomRatio.push_back(median(z) / p);
    scrollRatio.push_back(median(sc) / p);
    zoom.insert(zoom.end(), z.begin(), z.end());
    scroll.insert(scroll.end(), sc.begin(), sc.end());
  }
  const double p = median(peer);
  std::printf("%s\n%-28s %10s %10s %8s  goal\n", title, "step", "ours ms", "ffmpeg ms", "ratio %");
  auto line = [&](const char* step, double ours, double ratio) {
    std::printf("%-28s %10.3f %10.1f %8.3f  <= 2 %% and < 16 ms: %s\n", step, ours, p, 100.0 * ratio,
                ratio <= 0.02 && ours < 16.0 ? "met" : "MISSED");
    printRatio((std::string(name) + " " + step).c_str(), ratio, 5);
  };
  line("zoom step", median(zoom), median(zoomRatio));
  line("scroll step", median(scroll), median(scrollRatio));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int blocks = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  int qargc = 1;
  QApplication app(qargc, argv);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brev-bench-editorpane-overviews";
  std::filesystem::create_directories(folder);
  const std::string png = (std::filesystem::temp_directory_path() / "brev-bench-editorpane.png").string();
  const std::string ffmpeg = "ffmpeg -loglevel error -y -i " + benchFile() +
                             " -filter_complex showwavespic=s=" + std::to_string(kWidth) + "x" +
                             std::to_string(kHeight) + " " + png;
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  {
    Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
    project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath(folder.string(), true));
    Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(benchFile()).get(), true,
                                                                 project->audioFileFactory().get(), true);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", benchFile().c_str());
      return 1;
    }
    Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(file, 2, 0);
    {
      Ref<XAudioFIleEditorWaveformView> pane = makeRef<XAudioFIleEditorWaveformView>();
      QWidget* view = pane->view();
      view->show();
      XWaveformContainerView* c = pane->waveformView()->view();
      view->resize(kWidth + 100, kHeight + 100);
      view->layout()->activate();
      QApplication::processEvents();
      view->resize(view->width() + (kWidth - c->width()), view->height() + (kHeight - c->height()));
      view->layout()->activate();
      QApplication::processEvents();
      pane->setAudioTransportUser(player);
      // A middle zoom: about 4096 frames per pixel, the middle of the hour in view.
      pane->waveformView()->doHZoomByFramesPerPixel(4096);
      pane->doCenterHZoomOnFrame(player->numOfFrames() / 2);
      // The scroll bar came with the zoom: the waveform keeps its 400 rows.
      view->resize(view->width() + (kWidth - c->width()), view->height() + (kHeight - c->height()));
      view->layout()->activate();
      QApplication::processEvents();
      c->repaint();
      std::printf("waveform %d x %d, %llu frames, step %d\n", c->width(), c->height(),
                  (unsigned long long)player->numOfFrames(), pane->numOfFramesPerPixelID());

      XWaveformScrollView* s = pane->scrollView();
      measure("the waveform pane", "pane",
              {[&](float r) { pane->doHZoom(r); }, [&](double dx) { s->scrollToPoint(s->originX() + dx); }, c}, blocks,
              ffmpeg);
    }
    player->dispose();

    // The same file through the editor's main view: a documents list with its
    // editor model, the driver on the null device.
    setenv("JACK_DEFAULT_SERVER", "brev-bench-none", 1);
    XAudioDriver::createXAudioDriverStaticInstance();
    XAudioProjectDocument::setCurrentAudioProject(project);
    Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
    {
      Ref<XAudioEditorViewController> editorView = makeRef<XAudioEditorViewController>();
      QWidget* window = editorView->view();
      window->resize(kWidth + 700, kHeight + 400);
      window->show();
      editorView->setDocsListController(list);
      Ref<XAudioFilePlayer> shown = list->audioFileEditor()->loadAudioFileByURL(CfURL::fromFilePath(benchFile()), true);
      QApplication::processEvents();
      XAudioFileEditorMainViewController* perFile = editorView->upperViewController()
                                                        ->audioFileEditorMainViewManager()
                                                        ->currentAudioFileEditorMainViewController();
      XAudioFIleEditorWaveformView* pane = perFile->bottomViewController();
      XWaveformContainerView* c = pane->waveformView()->view();
      fitWaveform(window, c);
      pane->waveformView()->doHZoomByFramesPerPixel(4096);
      perFile->doCenterHZoomOnFrame(shown->numOfFrames() / 2);
      fitWaveform(window, c);
      perFile->view()->repaint();
      std::printf("per-file view: waveform %d x %d, step %d\n", c->width(), c->height(), pane->numOfFramesPerPixelID());
      XWaveformScrollView* s = pane->scrollView();
      measure("the per-file view in the editor's main view", "per-file view",
              {[&](float r) { r > 1.0f ? perFile->doHZoomIn(nullptr) : perFile->doHZoomOut(nullptr); },
               [&](double dx) { s->scrollToPoint(s->originX() + dx); }, perFile->view()},
              blocks, ffmpeg);
    }
    list->closeAudioFileEditor();
    list = {};
    XAudioProjectDocument::setCurrentAudioProject({});
    XAudioDriver::disposeXAudioDriverStaticInstance();
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
