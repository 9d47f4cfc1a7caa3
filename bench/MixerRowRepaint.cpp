// A full repaint (a render of the whole tree into an image) of the mixer's row of 64 strips (all closed outlines, no
// source), timed in alternation with a row of 64 plain QWidget columns
// holding as many child widgets, each filling its background, laid out in
// the same size (goal: at most 1.5 times their time).
// Usage: brev_bench_MixerRowRepaint [pairs]

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"

namespace {
constexpr int kStrips = 64;
constexpr int kHeight = 900;
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  bool met = false;
  {
    QWidget row;
    std::vector<Ref<XAudioMixerStereoStripViewController>> strips;
    int x = 0, children = 0;
    for (int i = 0; i < kStrips; ++i) {
      auto strip = makeRef<XAudioMixeInputStripViewController>();
      QWidget* v = strip->view(&row);
      v->setGeometry(x, 0, v->width(), kHeight);
      x += v->width();
      children = int(v->findChildren<QWidget*>().size());
      strips.push_back(strip);
    }
    row.resize(x, kHeight);

    // The peer: columns of plain widgets, as many per column as a strip has.
    QWidget peer;
    auto* peerRow = new QHBoxLayout(&peer);
    peerRow->setContentsMargins(0, 0, 0, 0);
    peerRow->setSpacing(0);
    for (int i = 0; i < kStrips; ++i) {
      auto* column = new QWidget(&peer);
      column->setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(column);
      layout->setContentsMargins(2, 2, 2, 2);
      layout->setSpacing(1);
      for (int c = 0; c < children; ++c) {
        auto* w = new QWidget(column);
        w->setAutoFillBackground(true);
        w->setPalette(QPalette(QColor::fromRgbF(0.1f + 0.8f * float(c) / float(children), 0.3f, 0.3f)));
        layout->addWidget(w);
      }
      peerRow->addWidget(column);
    }
    peer.resize(x, kHeight);
    row.show();
    peer.show();
    QApplication::processEvents();

    printPairHeader("a repaint of 64 QWidget columns with as many child widgets");
    // Each paints its whole tree into an image of the row's size.
    QImage oursImage(row.size(), QImage::Format_ARGB32_Premultiplied), peerImage(peer.size(), oursImage.format());
    const PairedTiming t = timePairs([&] { row.render(&oursImage); }, [&] { peer.render(&peerImage); }, pairs, 3);
    std::printf("%d strips of %d widgets each\n", kStrips, children);
    printPair("full repaint, 64 strips", t, 1.5);
    met = t.ratio <= 1.5;
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
  return met ? 0 : 2;
}
