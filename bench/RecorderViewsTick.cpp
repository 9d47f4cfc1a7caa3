// One time-poller tick of 16 recorders whose time since the last marker
// moved, each shown in its recorder view (the tick's message rewrites the
// view's partial-time text), timed in alternation with setting as many plain
// QLabel texts of a window not shown (goal: at most 1.5 times their time).
// Usage: brev_bench_RecorderViewsTick [pairs]

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "mixer/XAudioFileRecorder.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "ui/editor/XStripArtwork.h"

namespace {

constexpr int kViews = 16;

double elapsedNs(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  XStripArtwork::install();
  {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    std::vector<Ref<XAudioFileRecorder>> recorders;
    std::vector<Ref<XAudioRecorderGUI>> views;
    for (int i = 0; i < kViews; ++i) {
      auto* host = new QWidget(&window);
      grid->addWidget(host, i / 4, i % 4);
      recorders.push_back(makeRef<XAudioFileRecorder>(2));
      views.push_back(makeRef<XAudioRecorderGUI>());
      views.back()->buildControls(host);
      views.back()->setAudioGenerator(Ref<XAudioGenerator>(recorders.back()));
    }
    QWidget peerWindow;
    std::vector<QLabel*> peerLabels;
    for (int i = 0; i < kViews; ++i) peerLabels.push_back(new QLabel(&peerWindow));
    window.resize(1600, 900);
    window.show();
    QApplication::processEvents();

    // What the audio thread leaves between two ticks: each take 256 frames on.
    uint64_t step = 0;
    auto ours = [&] {
      ++step;
      for (int i = 0; i < kViews; ++i) recorders[size_t(i)]->setPositionSinceLastMarker(step * 256 + uint64_t(i));
      const auto t0 = std::chrono::steady_clock::now();
      for (auto& r : recorders) r->doTimePoll(0);
      return elapsedNs(t0);
    };
    uint64_t peerStep = 0;
    auto peer = [&] {
      ++peerStep;
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < peerLabels.size(); ++i) {
        const uint64_t ms = (peerStep * 256 + i) * 1000 / 48000;
        peerLabels[i]->setText(QString::asprintf("%02d:%02d:%02d:%03d", int(ms / 3600000), int(ms / 60000 % 60),
                                                 int(ms / 1000 % 60), int(ms % 1000)));
      }
      return elapsedNs(t0);
    };
    printPairHeader("QLabel::setText of as many labels");
    const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs * 20, 20);
    printPair("tick, 16 recorder views' partial times", t, 1.5);
    for (auto& v : views) v->setAudioGenerator({});
    for (auto& r : recorders) r->dispose();
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
