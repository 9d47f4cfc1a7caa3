// One zoom step (x1.1, then back by 0.9) and one scroll step (200 pixels, to
// and fro) of the editor's waveform pane showing a one-hour stereo 48 kHz
// sox-made file at 1920 x 400, each timed to the painted frame (repaint),
// against ffmpeg's showwavespic=s=1920x400 picture of the same file, run in
// the same program between the blocks of steps.
// Goal: each step's median at most 2 % of ffmpeg's and under 16 ms.
// Usage: brev_bench_EditorWaveformPane [blocks]

#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int blocks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  int qargc = 1;
  QApplication app(qargc, argv);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brev-bench-editorpane-overviews";
  std::filesystem::create_directories(folder);
  const std::string png = (std::filesystem::temp_directory_path() / "brev-bench-editorpane.png").string();
  const std::string ffmpeg = "ffmpeg -loglevel error -y -i " + benchFile() + " -filter_complex showwavespic=s=" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) + " " + png;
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

      std::vector<double> peer, zoom, scroll;
      XWaveformScrollView* s = pane->scrollView();
      for (int b = 0; b < blocks; ++b) {
        peer.push_back(timeMs([&] {
          if (std::system(ffmpeg.c_str()) != 0) std::abort();
        }));
        for (int i = 0; i < 20; ++i) {
          const float r = (i & 1) ? 0.9f : 1.1f;
          zoom.push_back(timeMs([&] {
            pane->doHZoom(r);
            c->repaint();
          }));
          const double dx = (i & 1) ? -200 : 200;
          scroll.push_back(timeMs([&] {
            s->scrollToPoint(s->originX() + dx);
            c->repaint();
          }));
        }
      }
      const double p = median(peer), z = median(zoom), sc = median(scroll);
      std::printf("%-28s %10s %10s %8s  goal\n", "step", "ours ms", "ffmpeg ms", "ratio %");
      auto line = [&](const char* name, double ours) {
        const double pct = 100.0 * ours / p;
        std::printf("%-28s %10.3f %10.1f %8.3f  <= 2 %% and < 16 ms: %s\n", name, ours, p, pct,
                    pct <= 2.0 && ours < 16.0 ? "met" : "MISSED");
      };
      line("zoom step x1.1 / x0.9", z);
      line("scroll step 200 px", sc);
    }
    player->dispose();
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
