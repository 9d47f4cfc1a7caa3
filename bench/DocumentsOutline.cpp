// The documents outline. A full repaint of an outline of 1,000 audio-file
// rows (50 visible), timed in alternation with a plain QTreeView over a
// QStandardItemModel of the same texts (goal: at most 2 times its time); and
// 1,000 files of one base name dropped on the outline, awaited until all are
// listed, against 1,000 insertAudioFile calls alone (goal: at most 3 times).
// Usage: brev_bench_DocumentsOutline [pairs]

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListOutlineView.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"

namespace fs = std::filesystem;

namespace {

// Both the number of files made and the number a drop must list to count as complete.
constexpr int kRows = 1000;
constexpr int kVisibleRows = 50;

// Writes a real but tiny WAV: 441 mono frames at 44,100 Hz, which is 10 ms of silence.
void writeWav(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> silence(441);
  sf_writef_short(f, silence.data(), sf_count_t(silence.size()));
  sf_close(f);
}

// A document with its list, set as the current project for as long as the object lives. The
// current project is one global setting that the destructor clears, so two of these must not
// overlap: the end of one would leave the other without a current project.
struct Project {
  Ref<XAudioProjectDocument> document = makeRef<XAudioProjectDocument>();
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  explicit Project(const fs::path& root) {
    fs::create_directories(root / "Song.brevproject/AudioFiles");
    document->setFileURL(CfURL::fromFilePath((root / "Song.brevproject").string(), true));
    document->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Song.brevproject/AudioFiles").string(), true));
    XAudioProjectDocument::setCurrentAudioProject(document);
    document->setDocsListController(list);
  }
  ~Project() {
    // The list is disposed while its document is still the current project; only then is the
    // current project cleared.
    list->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is constructed, since that is when Qt picks its platform plugin.
  // The final 0 keeps a value already in the environment, so a run can still be shown on a real
  // display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  QApplication app(argc, argv);
  XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
  const fs::path root = fs::temp_directory_path() / ("brev-bench-outline-" + std::to_string(getpid()));
  // 1,000 files of one name, one per folder.
  std::vector<std::string> files;
  for (int i = 0; i < kRows; ++i) {
    // Files of one name need a folder each: drops/0/take.wav, drops/1/take.wav and so on. Both
    // measurements use them, so they stay until the end.
    const fs::path folder = root / "drops" / std::to_string(i);
    fs::create_directories(folder);
    files.push_back((folder / "take.wav").string());
    writeWav(files.back());
  }
  printPairHeader("QTreeView over QStandardItemModel / insertAudioFile calls alone");

  {
    // The rows are inserted before the view gets the list, so the repaint measures a filled
    // outline and none of the insertion.
    Project project(root / "repaint");
    for (const std::string& f : files) project.list->insertAudioFile(CfURL::fromFilePath(f).get(), -1);
    auto pane = makeRef<XAudioProjectDocumentsViewController>();
    QWidget* view = pane->view();
    pane->setDocsListController(project.list);
    XAudioDocsListOutlineView* ours = pane->documentsTable();
    // A size hint of zero or less falls back to 20 pixels, which would make the view 20 * 50 + 2 =
    // 1002 pixels high.
    const int rowHeight = ours->sizeHintForRow(0) > 0 ? ours->sizeHintForRow(0) : 20;
    ours->setFixedHeight(rowHeight * kVisibleRows + 2);
    view->show();

    QStandardItemModel model;
    // The peer gets four top rows, with the file names under AudioFiles alone, taken from our list
    // so that both views draw the same texts.
    for (const auto* rootName : {"Audio Editor", "AudioCD Layout", "Batch Processor", "AudioFiles"}) {
      auto* r = new QStandardItem(QString::fromLatin1(rootName));
      model.appendRow(r);
      if (std::string(rootName) == "AudioFiles")
        for (const auto& f : project.list->audioFileItemsList())
          r->appendRow(new QStandardItem(QString::fromStdString(f->name())));
    }
    QTreeView peer;
    peer.setModel(&model);
    // Collapsed, the peer would paint just its four top rows. Expanded and given our view's size,
    // it has a comparable area to fill.
    peer.expandAll();
    peer.resize(ours->width(), ours->height());
    peer.show();
    // Lets the pending show, layout and first paint events run now, so that they don't fall into
    // the first timed round.
    QApplication::processEvents();
    // repaint() paints before it returns, whereas update() would only queue a paint event and
    // leave the drawing outside the measured call.
    const PairedTiming t =
        timePairs([&] { ours->viewport()->repaint(); }, [&] { peer.viewport()->repaint(); }, pairs, 20);
    printPair("full repaint, 1000 rows (50 shown)", t, 2.0);
  }

  {
    // Shared by both lambdas below, so that no two rounds use the same project folder and none
    // meets files left by an earlier one.
    int run = 0;
    // One round is a new project and pane, a simulated drag, and the wait until the files are
    // listed. Building the window and tearing it down count in the time.
    auto dropAll = [&] {
      Project project(root / ("drop-" + std::to_string(run++)));
      auto pane = makeRef<XAudioProjectDocumentsViewController>();
      pane->view()->resize(320, 600);
      pane->view()->show();
      pane->setDocsListController(project.list);
      QApplication::processEvents();
      XAudioDocsListOutlineView* table = pane->documentsTable();
      QMimeData data;
      QList<QUrl> urls;
      for (const std::string& f : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
      data.setUrls(urls);
      // Two pixels above the bottom edge of the viewport, well below the few rows of a list that
      // has no files yet.
      const QPoint empty(20, table->viewport()->height() - 2);
      QDragEnterEvent enter(empty, Qt::CopyAction, &data, Qt::LeftButton, {});
      // The viewport is where a Qt item view receives its drag events. Enter and move go ahead of
      // the drop, as in a real drag, and data must outlive all three because the events hold only
      // a pointer to it.
      QApplication::sendEvent(table->viewport(), &enter);
      QDragMoveEvent move(empty, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(table->viewport(), &move);
      QDropEvent drop(empty, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(table->viewport(), &drop);
      // The files may be listed after the drop event has returned, so the event loop is turned
      // until all are there. The limit of 1,000 turns keeps a refused drop from hanging the run.
      for (int i = 0; i < 1000 && project.list->numOfItems(4) < kRows; ++i) QApplication::processEvents();
      if (project.list->numOfItems(4) != kRows) {
        // A short count doesn't end the run. The drop target is looked up again at the same point
        // and validated, to show in the output whether the position or the validation turned the
        // files away.
        CfObject* item = nullptr;
        int64_t child = 0;
        table->dropTargetAt(empty, &item, &child);
        std::printf("drop listed %lld files (validation %d, target %p, child %lld, accepted %d)\n",
                    (long long)project.list->numOfItems(4),
                    project.list->outlineViewValidateDrop(&data, false, item, child), (void*)item, (long long)child,
                    int(drop.isAccepted()));
      }
    };
    // The same files go into an equally fresh project, but with no pane and no events, so the
    // ratio shows what the drop and the outline add to the bare inserts.
    auto insertAll = [&] {
      Project project(root / ("insert-" + std::to_string(run++)));
      for (const std::string& f : files) project.list->insertAudioFile(CfURL::fromFilePath(f).get(), -1);
    };
    // These rounds are far heavier than a repaint, so a third of the pairs is run, but at least
    // three: the default 11 gives 3, and 30 gives 10.
    const PairedTiming t = timePairs(dropAll, insertAll, std::max(3, pairs / 3), 1);
    printPair("1000 dropped files of one name", t, 3.0);
  }
  std::error_code ec;
  // With the error code passed in, a failed removal doesn't throw after the results are printed.
  fs::remove_all(root, ec);
  return 0;
}
