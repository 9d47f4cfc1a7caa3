// One reload of both CD-layout tables (99 regions and 99 CD tracks, shown
// offscreen, with their cell buttons), timed in alternation with refilling
// two QTableViews over QStandardItemModels with the same texts (goal: at
// most 2 times its time). Both are laid out and painted before the clock
// stops.
// Usage: brev_bench_CDLayoutTablesReload [pairs]

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "PairedTiming.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutTableModel.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// Kept as a double in nanoseconds, the unit both timed lambdas return.
double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

// Takes the texts from the tables' own models, so both sides show the same strings; those data
// calls count towards the peer's time. clear drops the columns too, so their number is set again,
// and the model owns the items appended to it.
void fill(QStandardItemModel& m, QAbstractItemModel& source) {
  m.clear();
  m.setColumnCount(source.columnCount());
  for (int r = 0; r < source.rowCount(); ++r) {
    QList<QStandardItem*> row;
    for (int c = 0; c < source.columnCount(); ++c)
      row.append(new QStandardItem(source.data(source.index(r, c), Qt::DisplayRole).toString()));
    m.appendRow(row);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  manager->setAudioCDEasyMode(false);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  // The process number keeps runs at the same time out of each other's folder, which is removed
  // whole at the end.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brevbench-cd-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "tone.wav").string();
  if (std::system(("sox -D -n -r 44100 -c 2 -b 16 '" + file + "' synth 0.2 sine 440").c_str()) != 0) return 1;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  for (int i = 0; i < 99; ++i)
    if (!layout->appendAudioCDRegionByURL(CfURL::fromFilePath(file).get(), 100, nullptr, {}, true, nullptr, nullptr))
      return 1;
  // Declared before panel, which is built on it, so the window outlives the panel.
  QWidget window;
  window.resize(1000, 700);
  Ref<XAudioCDLayoutTablesView> panel = makeRef<XAudioCDLayoutTablesView>(&window);
  Ref<XAudioCDLayoutGUI> gui = panel->gui();
  panel->setAudioCDLayout(layout);
  window.show();
  QWidget peerWindow;
  peerWindow.resize(1000, 700);
  // Children on the stack must be declared after their parent: they are then destroyed first and
  // the parent does not delete them again.
  QTableView peerRegions(&peerWindow), peerTracks(&peerWindow);
  peerRegions.setGeometry(0, 0, 1000, 340);
  peerTracks.setGeometry(0, 350, 1000, 340);
  QStandardItemModel regionTexts, trackTexts;
  peerRegions.setModel(&regionTexts);
  peerTracks.setModel(&trackTexts);
  peerWindow.show();
  // Both windows get their first layout and paint here, before any pair is timed.
  QApplication::processEvents();
  std::printf("rows: %d regions, %d CD tracks\n", gui->audioRegionsModel()->rowCount(),
              gui->cdTracksModel()->rowCount());

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        gui->refreshTables();
        // repaint paints at once instead of queueing an update; processEvents then handles what
        // the refresh posted, so that work falls inside the measured time.
        window.repaint();
        QApplication::processEvents();
        const double ns = elapsedNs(start);
        // processEvents leaves deleteLater objects alone, and no event loop runs here to free
        // them. Without this call, widgets discarded that way would pile up from one reload to the
        // next. It comes after the clock is read, so it is not timed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ns;
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        // Reads the same models the tables have just been refreshed from, and changes nothing in
        // them.
        fill(regionTexts, *gui->audioRegionsModel());
        fill(trackTexts, *gui->cdTracksModel());
        peerWindow.repaint();
        QApplication::processEvents();
        const double ns = elapsedNs(start);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ns;
      },
      pairs, 2);
  std::printf(
      "CDLayoutTablesReload: 99 regions, 99 tracks; tables %.3f ms, QStandardItemModel views %.3f ms, "
      "ratio %.2f (goal <= 2)\n",
      t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  // The panel lets go of the layout, then gui and panel are released, and only then is the layout
  // disposed and its sound file deleted.
  panel->setAudioCDLayout({});
  gui = {};
  panel = {};
  layout->dispose();
  std::filesystem::remove_all(dir);
  XFrameworkManager::setDefaultXFrameworkManager({});
  // 2 means a missed goal; 1 means that sox or an append failed.
  return t.ratio <= 2.0 ? 0 : 2;
}
