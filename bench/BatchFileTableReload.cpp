// One reload of a batch file table of 1,000 rows (cells made from the rows
// on demand, shown offscreen), timed in alternation with a plain QTableView
// over a QStandardItemModel filled again with the same texts (goal: at most
// 2 times its time). Both paint before the clock stops.
// Usage: brev_bench_BatchFileTableReload [pairs]

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "PairedTiming.h"
#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorFileTableModel.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. This must come before the
  // QApplication, which picks its platform when it is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // At least three pairs run: "1", or text that atoi reads as 0, gives 3.
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  constexpr int kRows = 1000;
  // Qt sees the program name alone, so the pair count never reaches its option parsing.
  // QApplication keeps a reference to this variable, which must therefore live as long as app.
  int qargc = 1;
  QApplication app(qargc, argv);
  namespace fs = std::filesystem;
  // The process ID keeps the folders of two simultaneous runs apart.
  const fs::path root = fs::temp_directory_path() / ("brev-bench-filetable-" + std::to_string(::getpid()));
  fs::create_directories(root / "Bench.brevproject" / "AudioFiles");
  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  doc->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Bench.brevproject" / "AudioFiles").string(), true));
  XAudioProjectDocument::setCurrentAudioProject(doc);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  Ref<XBatchProcessor> batch = list->batchProcessor();
  batch->setUndoRedoEnabled(false);
  const std::string path = (root / "take.wav").string();
  if (std::system(("sox -D -n -r 48000 -c 2 -b 24 '" + path + "' synth 2 sine 440 2>/dev/null").c_str()) != 0) return 1;
  Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
  if (!item) return 1;
  // All the rows refer to the one file made above, so a single sox call is enough for the whole
  // table.
  for (int i = 0; i < kRows; ++i)
    if (!batch->addBatchProcessorItemByURL(item->sourceFileURL().get())) return 1;

  Ref<XBatchProcessorGUI> gui = makeRef<XBatchProcessorGUI>();
  QWidget* page = gui->buildView();
  gui->setAudioGenerator(batch);
  page->resize(1400, 700);
  page->show();

  // The peer holds the same texts.
  const int columns = XBatchProcessorFileTableModel::columnCount();
  std::vector<QString> texts;
  // Filled row by row, so cell (r, c) lies at r * columns + c, which the peer's fill below relies
  // on: with 8 columns, cell (2, 3) would be entry 19.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < columns; ++c) texts.push_back(gui->fileTableModel()->index(r, c).data().toString());
  QStandardItemModel peerModel;
  QTableView peer;
  peer.setModel(&peerModel);
  peer.resize(1400, 700);
  peer.show();
  // Lets the pending show and layout events run now, so that the first timed round does not pay
  // for them.
  QApplication::processEvents();

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        gui->reloadFileTable();
        // repaint() paints before it returns; update() would only queue the painting, which would
        // then fall after the clock stops.
        gui->filesListTableView()->viewport()->repaint();
        return elapsedNs(start);
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        // clear() drops the items and also the row and column counts, so both are set again before
        // the cells are filled. The model owns the items given to setItem and deletes them at the
        // next clear().
        peerModel.clear();
        peerModel.setColumnCount(columns);
        peerModel.setRowCount(kRows);
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < columns; ++c) peerModel.setItem(r, c, new QStandardItem(texts[r * columns + c]));
        peer.viewport()->repaint();
        return elapsedNs(start);
      },
      pairs, 3);
  std::printf(
      "BatchFileTableReload: %d rows; file table %.3f ms, QTableView over QStandardItemModel %.3f ms, "
      "ratio %.2f (goal <= 2)\n",
      kRows, t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  printRatio("file table reload, 1000 rows", t.ratio);
  // The view lets go of the batch first; the folder is deleted only after the references are
  // dropped and the current project is cleared.
  gui->setAudioGenerator({});
  gui = {};
  batch = {};
  list = {};
  XAudioProjectDocument::setCurrentAudioProject({});
  fs::remove_all(root);
  // Exit status 0 means the goal was met, 2 that it was missed; 1 is kept for a failed setup.
  return t.ratio <= 2.0 ? 0 : 2;
}
