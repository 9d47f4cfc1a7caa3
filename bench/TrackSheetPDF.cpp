// The CD layout's track sheet of 99 CD tracks and 99 regions exported as a
// PDF file (the page recorded and drawn on a PDF QPrinter, written aside and
// renamed), fitted to one page and over several pages, timed in alternation
// with a QTextDocument of the sheet's same text printed to a PDF QPrinter
// (goal: at most 3 times its time).
// Usage: brev_bench_TrackSheetPDF [pairs]

#include <QApplication>
#include <QCheckBox>
#include <QPrinter>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "PairedTiming.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"
#include "cd/ui/XAudioCDLayoutTrackSheetViewController.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/controls/XCancelOnCloseDialog.h"

namespace {

// Reads the steady clock, so a change of the system time during a run cannot distort the figure.
double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. It has to come before
  // QApplication, which reads the variable when constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // At least 3 pairs: "1" gives 3, and so does text that is no number, because atoi turns it into
  // 0.
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  // Qt is shown the program name alone, so it does not try to parse the pair count. QApplication
  // keeps a reference to qargc, which therefore has to live as long as app.
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  manager->setAudioCDEasyMode(false);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  // The process id in the name keeps two runs at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brevbench-sheet-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "tone.wav").string();
  if (std::system(("sox -D -n -r 44100 -c 2 -b 16 '" + file + "' synth 0.2 sine 440").c_str()) != 0) return 1;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setUndoRedoEnabled(false);
  // 99 is the most tracks an audio CD can hold. One short tone serves for all the regions, as the
  // sheet's text is measured here and not the audio.
  for (int i = 0; i < 99; ++i)
    if (!layout->appendAudioCDRegionByURL(CfURL::fromFilePath(file).get(), 100, nullptr, {}, true, nullptr, nullptr))
      return 1;
  for (int64_t i = 0; i < layout->numOfCDTracks(); ++i) layout->setCdTrackTitle(i, "Track title " + std::to_string(i));
  layout->setXAxisUnit(4);

  XAudioCDLayoutTrackSheetDLG sheet;
  sheet.setAudioCDLayout(layout);
  // Shown and given one round of events before its text and size are read, so that pending layout
  // work is done outside the timing.
  sheet.window()->show();
  QApplication::processEvents();
  const QString text = sheet.trackSheetViewController()->exportAsText().plainText();
  const QString ours = QString::fromStdString((dir / "sheet.pdf").string());
  const QString peer = QString::fromStdString((dir / "peer.pdf").string());
  std::printf("rows: %lld CD tracks, %lld regions; page %d x %d\n", (long long)layout->numOfCDTracks(),
              (long long)layout->numOfAudioCDRegions(), sheet.trackSheetViewController()->view()->width(),
              sheet.trackSheetViewController()->view()->height());

  // Times itself from the making of the printer to the end of print(). The text was fetched
  // beforehand, so exporting it is not charged to this side.
  auto peerRun = [&] {
    const auto start = std::chrono::steady_clock::now();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(peer);
    QTextDocument doc;
    doc.setPlainText(text);
    doc.print(&printer);
    return elapsedNs(start);
  };
  int status = 0;
  for (bool fit : {true, false}) {
    // Set outside the timed functions: the relayout this may cause is not part of the export's
    // time.
    sheet.resizetoFitVertically()->setChecked(fit);
    const PairedTiming t = timeSelfTimedPairs(
        [&] {
          const auto start = std::chrono::steady_clock::now();
          if (!sheet.exportAsPDF(ours, false)) std::exit(1);
          return elapsedNs(start);
        },
        peerRun, pairs, 2);
    std::printf("TrackSheetPDF (%s): sheet %.2f ms, QTextDocument %.2f ms, ratio %.2f (goal <= 3)\n",
                fit ? "one page" : "pages", t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
    // Either layout missing the goal is enough for exit code 2, and a later pass does not clear
    // it. Code 1 stands for a failed set-up or export.
    if (t.ratio > 3.0) status = 2;
  }
  sheet.window()->hide();
  layout->dispose();
  std::filesystem::remove_all(dir);
  return status;
}
