// The generic-marker table following the player's announcement of a new
// marker selection, with 10,000 markers (every third one selected): the
// file-player GUI re-reads the sorted markers, refreshes the rows and selects
// exactly the selected markers' rows; timed in alternation with a plain
// QTableView over a QStandardItemModel of the same rows reselecting the same
// rows (goal: at most 2 times its time, and under 16 ms).
// Usage: brev_bench_MarkerTableSelection [pairs]

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XTableView.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

namespace {

constexpr int kMarkers = 10000;

// Writes one minute of mono silence, 2,646,000 frames. The last marker lies at 9999 * 200 + 7 =
// 1,999,807, so all of them fall inside the file.
std::string makeFile() {
  const std::string path = "/tmp/brev-bench-markers-" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> silence(44100 * 60);
  // The count is in frames, which equals the number of samples only because the file is mono.
  sf_writef_short(f, silence.data(), sf_count_t(silence.size()));
  sf_close(f);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed. The final 0
  // leaves a value already set in the environment in place.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  // Qt is shown only the program name, not the pairs argument. It keeps a reference to this
  // variable, which therefore has to outlive app.
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const std::string path = makeFile();
  {
    Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
    Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(file, 1, 0);
    // Markers are added in ascending order, 200 frames apart, so no two share a position and row r
    // is the marker at r * 200 + 7.
    for (int i = 0; i < kMarkers; ++i) player->addGenericMarkerAt(uint64_t(i) * 200 + 7);
    Ref<CfArray> sorted = player->sortedGenericMarkersArray();
    // Rows 0, 3, 6 up to 9999 are selected, 3334 in all. The flags are set on the markers
    // themselves, so the player's count is brought up to date afterwards.
    for (size_t i = 0; i < sorted->count(); i += 3) static_cast<XAudioMarker*>(sorted->objectAt(i))->setSelected(true);
    player->updateNumOfSelectedGenericMarkers();

    XTableView table;
    table.resize(400, 600);
    auto gui = makeRef<XAudioFilePlayerGUI>();
    gui->setMarkersTableView(&table);
    gui->awakeFromNib();
    gui->setAudioGenerator(player);
    table.show();
    QApplication::processEvents();

    // Only columns 1 and 3 get items; columns 0 and 2 stay empty but still belong to the row
    // ranges selected below.
    QStandardItemModel peerModel(kMarkers, 4);
    for (int r = 0; r < kMarkers; ++r) {
      auto* m = static_cast<XAudioMarker*>(sorted->objectAt(size_t(r)));
      peerModel.setItem(r, 1, new QStandardItem(QString::fromStdString(m->markerName()->toUTF8())));
      peerModel.setItem(r, 3, new QStandardItem(QString::fromStdString(player->framesToTime(int64_t(m->position())))));
    }
    QTableView peerTable;
    peerTable.resize(400, 600);
    peerTable.setModel(&peerModel);
    peerTable.setSelectionBehavior(QAbstractItemView::SelectRows);
    peerTable.setSelectionMode(QAbstractItemView::MultiSelection);
    peerTable.show();
    QApplication::processEvents();

    // Sends the announcement by hand with no marker changed, so each call does the same refresh.
    // Processing events inside the call puts the repaint it causes into the measured time.
    auto ours = [&] {
      player->broadcastMessageToReceivers(kXAudioTransportUserGenericMarkerSelected, {});
      QApplication::processEvents();
    };
    auto peer = [&] {
      // The ranges are rebuilt in every call, so finding the selected markers counts for the peer
      // as well. No two selected rows are neighbours, which makes one range per row.
      QItemSelection rows;
      for (int r = 0; r < kMarkers; ++r)
        if (static_cast<XAudioMarker*>(sorted->objectAt(size_t(r)))->selected())
          rows.select(peerModel.index(r, 0), peerModel.index(r, 3));
      // ClearAndSelect replaces the old selection in a single change instead of adding to it.
      peerTable.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
      QApplication::processEvents();
    };
    // One untimed refresh, so that the check below sees the table as an announcement leaves it.
    ours();
    // Counts the rows on which table and player agree, unselected ones included; a full match
    // prints 10000 of 10000.
    size_t mirrored = 0;
    for (int r = 0; r < kMarkers; ++r)
      mirrored += table.selectionModel()->isRowSelected(r, {}) == player->isGenericMarkerSelected(r);
    std::printf("rows mirroring the markers' selection: %zu of %d\n", mirrored, kMarkers);

    printPairHeader("QTableView over QStandardItemModel reselecting the same rows");
    const PairedTiming t = timePairs(ours, peer, pairs, 5);
    printPair("selection refresh, 10000 markers", t, 2.0);
    std::printf("refresh %.3f ms (goal < 16 ms: %s)\n", t.oursNs / 1e6, t.oursNs < 16e6 ? "met" : "MISSED");
    // The GUI lets go of the player while it is still intact, before the dispose that follows.
    gui->setAudioGenerator({});
    player->dispose();
  }
  // The block above has ended by now, so its references to the file are gone before the file is
  // removed.
  unlink(path.c_str());
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}
