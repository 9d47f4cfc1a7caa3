// One time-poller tick of the editor's strips: three transport-user GUIs
// whose sources moved and 32 stereo channel strips with changing levels,
// timed in alternation with setting as many plain QLabel texts and
// QProgressBar values of a window not shown (goal: at most 1.5 times their
// time, and under 2 ms);
// then a tick with unchanged levels and positions, which must touch no
// widget (no paint after it).
// Usage: brev_bench_StripTick [pairs]

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "editing/XAudioTransportUser.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioTransportUserGUI.h"

namespace {

constexpr int kTransports = 3, kStrips = 32;

// A transport whose length and rate are fixed, as a file player's are.
class BenchTransport : public XAudioTransportUser {
public:
  BenchTransport() : XAudioTransportUser(2) { setSampleRate(44100.0); }
  uint64_t numOfFrames() const override { return 44100ull * 600; }
};

class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::vector<Ref<BenchTransport>> sources;
    std::vector<Ref<XAudioTransportUserGUI>> transports;
    for (int i = 0; i < kTransports; ++i) {
      sources.push_back(makeRef<BenchTransport>());
      transports.push_back(makeRef<XAudioTransportUserGUI>());
      layout->addWidget(new XAudioGeneratorStripView(transports.back(), XAudioGeneratorStripView::kTransport));
      transports.back()->setAudioGenerator(sources.back());
    }
    std::vector<Ref<XAudioGeneratorGUI>> strips;
    std::vector<Ref<XAudioGeneratorChannelGUI>> channels;
    for (int i = 0; i < kStrips; ++i) {
      strips.push_back(makeRef<XAudioGeneratorGUI>());
      layout->addWidget(new XAudioGeneratorStripView(strips.back(), XAudioGeneratorStripView::kChannelMeters, 2));
      for (const auto& c : strips.back()->channelGUI()) channels.push_back(c);
    }
    // The peer: as many plain widgets as the tick writes, in a window that
    // is not shown (a shown progress bar repaints at once on every value,
    // which would flatter the strips).
    QWidget peerWindow;
    const int labels = kTransports * 4 + int(channels.size());
    const int bars = kTransports + 2 * int(channels.size());
    std::vector<QLabel*> peerLabels;
    std::vector<QProgressBar*> peerBars;
    for (int i = 0; i < labels; ++i) peerLabels.push_back(new QLabel(&peerWindow));
    for (int i = 0; i < bars; ++i) {
      peerBars.push_back(new QProgressBar(&peerWindow));
      peerBars.back()->setRange(0, 10000);
    }
    window.show();
    QApplication::processEvents();

    uint64_t step = 0;
    auto levelAt = [](uint64_t s, size_t c) { return -60.0 + 50.0 * (0.5 + 0.5 * std::sin(0.37 * double(s) + c)); };
    auto tick = [&](uint64_t s) {
      for (int i = 0; i < kTransports; ++i) {
        sources[size_t(i)]->setPlaybackPosition(1000 + s * 512 + uint64_t(i));
        transports[size_t(i)]->updatePlaybackMarker();
      }
      for (size_t c = 0; c < channels.size(); ++c) {
        const double v = levelAt(s, c);
        channels[c]->setDBValue(v);
        channels[c]->setRmsDBValue(v - 3.0);
        channels[c]->turnPeakLedON(false);
      }
    };
    auto ours = [&] { tick(++step); };
    uint64_t peerStep = 0;
    auto peer = [&] {
      ++peerStep;
      for (size_t i = 0; i < peerLabels.size(); ++i)
        peerLabels[i]->setText(QString::asprintf("%02.2f", levelAt(peerStep, i)));
      for (size_t i = 0; i < peerBars.size(); ++i) peerBars[i]->setValue(int(peerStep * 37 + i) % 10000);
    };
    printPairHeader("QLabel::setText and QProgressBar::setValue of as many widgets");
    const PairedTiming t = timePairs(ours, peer, pairs, 50);
    printPair("tick, 3 transports + 32 strips", t, 1.5);
    std::printf("tick %.3f ms (goal < 2 ms: %s)\n", t.oursNs / 1e6, t.oursNs < 2e6 ? "met" : "MISSED");

    // Unchanged: the same levels and positions again paint nothing.
    tick(step);
    QApplication::processEvents();
    PaintCounter counter;
    for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(&counter);
    tick(step);
    QApplication::processEvents();
    std::printf("unchanged tick: %d widgets painted (goal 0: %s)\n", counter.paints,
                counter.paints == 0 ? "met" : "MISSED");
    for (auto& s : sources) s->dispose();
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
