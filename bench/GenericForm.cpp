// Opening MDA JX10's generic form (one row per control input, built from
// the plug-in's parameter information, shown and laid out) timed in
// alternation with building a QFormLayout of as many QSliders and QLabels,
// shown and laid out the same way (goal: at most 2 times its time).
// Usage: brev_bench_GenericForm [pairs]

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "PairedTiming.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "ui/effects/XAUGenericView.h"

namespace {

// Times two ways of putting a parameter form on screen, each callback reading the clock through
// elapsedNs and returning its own nanoseconds. The plug-in is opened once before the timing, and
// its parameter count sets the number of rows in the peer, so both sides grow together. Exit
// status 0 means the goal was met or the plug-in is absent, 1 that it did not open, 2 that the
// ratio passed 2.
double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  // Qt is told of the program name alone, so it never sees the pair count. QApplication holds a
  // reference to this int, which must therefore outlive app.
  int qargc = 1;
  QApplication app(qargc, argv);
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager* manager = XAUPluginsManager::allocDefaultAUPluginsManager();
  manager->buildPluginList();
  Ref<XCAComponent> jx10 = manager->synthByNames("David Robillard", "MDA JX10");
  if (!jx10) {
    std::printf("GenericForm: MDA JX10 (mda-lv2) is not installed; skipped\n");
    return 0;
  }
  Ref<XAUPlugin> plugin = makeRef<XAUPlugin>();
  if (plugin->open(jx10) != 0) return 1;
  const uint32_t rows = plugin->numOfParameters();

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        auto form = std::make_unique<XAUGenericView>(*plugin);
        form->show();
        form->adjustSize();
        // The clock is read before the return, so destroying the form is left out of the figure;
        // the peer does the same.
        const double ns = elapsedNs(start);
        return ns;
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        auto peer = std::make_unique<QWidget>();
        // The layout, sliders and labels are all children of peer, whose unique_ptr frees them
        // with it.
        auto* layout = new QFormLayout(peer.get());
        for (uint32_t i = 0; i < rows; ++i) {
          auto* slider = new QSlider(Qt::Horizontal, peer.get());
          slider->setRange(0, 1000);
          slider->setValue(500);
          layout->addRow(new QLabel(QStringLiteral("Parameter %1").arg(i), peer.get()), slider);
        }
        peer->show();
        peer->adjustSize();
        const double ns = elapsedNs(start);
        return ns;
      },
      pairs, 3);
  std::printf(
      "GenericForm: %u rows; generic form %.3f ms, QFormLayout of sliders and labels %.3f ms, ratio %.2f "
      "(goal <= 2)\n",
      rows, t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  printRatio("generic form", t.ratio);
  plugin->close();
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
  return t.ratio <= 2.0 ? 0 : 2;
}
