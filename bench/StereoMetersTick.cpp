// One time-poller tick of 64 stereo meter strips of effect panels (peak and
// RMS meters, LEDs, held texts and the combined maximum) whose sources'
// levels changed since the last tick, timed in alternation with setting as
// many plain QProgressBar values and QLabel texts of a window not shown
// (goal: at most 1.5 times their time); then a tick with unchanged levels,
// which must paint no widget.
// Usage: brev_bench_StereoMetersTick [pairs]

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QGridLayout>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "effects/XBREVEffect.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

constexpr int kStrips = 64;
constexpr uint32_t kFrames = 256;

class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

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
    std::vector<Ref<XBREVEffect>> sources;
    std::vector<Ref<XStereoVMetersGUI>> strips;
    for (int i = 0; i < kStrips; ++i) {
      auto* host = new QWidget(&window);
      grid->addWidget(host, i / 16, i % 16);
      strips.push_back(makeRef<XStereoVMetersGUI>());
      strips.back()->buildControls(host, XStereoVMetersGUI::kAllParts);
      strips.back()->setTable(XBREVEffectVMetersGUI::kEffectMeterTable, 7, 0.0);
      sources.push_back(makeRef<XBREVEffect>(2));
      sources.back()->setUseVMeters(true);
      strips.back()->setAudioGenerator(Ref<XAudioGenerator>(sources.back()));
    }
    // The peer: as many plain widgets as a tick writes, in a window that is
    // not shown: a value for each of a strip's four meters and two LEDs and
    // a text for each of its three level texts.
    QWidget peerWindow;
    std::vector<QLabel*> peerLabels;
    std::vector<QProgressBar*> peerBars;
    for (int i = 0; i < 3 * kStrips; ++i) peerLabels.push_back(new QLabel(&peerWindow));
    for (int i = 0; i < 6 * kStrips; ++i) {
      peerBars.push_back(new QProgressBar(&peerWindow));
      peerBars.back()->setRange(0, 10000);
    }
    window.resize(1600, 900);
    window.show();
    QApplication::processEvents();

    // What the audio thread leaves between two ticks: a block at a level
    // that rises and falls per strip.
    std::vector<float> left(kFrames), right(kFrames);
    float* block[2] = {left.data(), right.data()};
    uint64_t step = 0;
    auto feed = [&](uint64_t s) {
      for (int i = 0; i < kStrips; ++i) {
        const float a = float(0.01 + 0.49 * (0.5 + 0.5 * std::sin(0.37 * double(s) + i)));
        for (uint32_t f = 0; f < kFrames; ++f) {
          left[f] = a * float(std::sin(0.1 * f));
          right[f] = 0.7f * left[f];
        }
        sources[size_t(i)]->setLastVMeterLevels(block, 2, kFrames);
      }
    };
    auto tick = [&] {
      for (auto& s : strips) s->doTimePoll(0);
    };
    auto ours = [&] {
      feed(++step);
      const auto t0 = std::chrono::steady_clock::now();
      tick();
      return elapsedNs(t0);
    };
    uint64_t peerStep = 0;
    auto peer = [&] {
      ++peerStep;
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < peerLabels.size(); ++i)
        peerLabels[i]->setText(QString::asprintf("%02.2f", -60.0 + double((peerStep * 7 + i) % 600) / 10.0));
      for (size_t i = 0; i < peerBars.size(); ++i) peerBars[i]->setValue(int(peerStep * 37 + i) % 10000);
      return elapsedNs(t0);
    };
    printPairHeader("QLabel::setText and QProgressBar::setValue of as many widgets");
    const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs * 20, 20);
    printPair("tick, 64 stereo meter strips", t, 1.5);
    // Unchanged: once the meters have fallen to silence, a tick paints nothing.
    for (auto& s : sources) s->resetVMeterLevels();
    for (int i = 0; i < 200; ++i) {
      tick();
      QApplication::processEvents();
    }
    PaintCounter counter;
    for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(&counter);
    tick();
    QApplication::processEvents();
    std::printf("unchanged tick: %d widgets painted (goal 0: %s)\n", counter.paints,
                counter.paints == 0 ? "met" : "MISSED");
    for (auto& s : strips) s->setAudioGenerator({});
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
