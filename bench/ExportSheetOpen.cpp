// Opening the export save panel (the non-native file dialog with the export
// panel built, its type menu filled and its format panels made, shown and
// laid out) timed in alternation with opening a plain non-native
// QFileDialog the same way (goal: at most 1.5 times its time).
// Usage: brev_bench_ExportSheetOpen [pairs]

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "PairedTiming.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportFileDialogPresenter.h"
#include "platform/foundation/StatusException.h"

namespace {

double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  int qargc = 1;
  QApplication app(qargc, argv);
  const QString folder = QDir::tempPath();
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setAudioFileTypeID(uint32_t(FourCharCode("WAVE")));

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<QFileDialog> panel(
            XExportFileDialogPresenter::makeSavePanel("take.wav", settings.get(), nullptr));
        panel->setDirectory(folder);
        panel->show();
        panel->adjustSize();
        const double ns = elapsedNs(start);
        return ns;
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        auto panel = std::make_unique<QFileDialog>();
        panel->setOption(QFileDialog::DontUseNativeDialog, true);
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->selectFile("take.wav");
        panel->setDirectory(folder);
        panel->show();
        panel->adjustSize();
        const double ns = elapsedNs(start);
        return ns;
      },
      pairs, 3);
  std::printf("ExportSheetOpen: export save panel %.3f ms, plain QFileDialog %.3f ms, ratio %.2f (goal <= 1.5)\n",
              t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  return t.ratio <= 1.5 ? 0 : 2;
}
