// Opening the peak and RMS sheet on a 10-minute stereo 44.1 kHz file: the
// statistics of the whole file until the sheet shows, timed against
// `sox f.wav -n stats` on the same file in alternation in the same run.
// Goal: at most sox's time (ratio <= 1).
//
//   QT_QPA_PLATFORM=offscreen brev_bench_PeakAndRMSSheet [minutes]   (default 10)

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerProcessorRMSSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/XProcessingSheetWindow.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("brev-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("BREV_HOME", dir.c_str(), 1);
  int qtArgc = 1;
  char name[] = "brev_bench_PeakAndRMSSheet";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  XAudioFilePlayerSheetsMaker::install();

  const std::string file = dir + "/f.wav";
  const std::string make = "sox -q -r 44100 -n -r 44100 -c 2 -b 16 " + file + " synth " + std::to_string(minutes * 60) +
                           " sine 440 pinknoise vol 0.4";
  if (std::system(make.c_str()) != 0) return 1;
  std::system(("cat " + file + " > /dev/null").c_str());
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(file).get()), 2, 0);
  if (!player) return 2;

  auto ours = [&] {
    player->findPeakAndRMS();
    auto* d = dynamic_cast<XAudioFilePlayerProcessorRMSSheetDLG*>(player->audioFilePlayerProcessorRMSDLG().get());
    if (!d || !d->window()->isVisible()) std::exit(3);
    d->cancelButton();
  };
  auto peer = [&] {
    if (std::system(("sox " + file + " -n stats 2>/dev/null").c_str()) != 0) std::exit(4);
  };
  const PairedTiming t = timePairs(ours, peer, 5, 1);
  printPairHeader("sox -n stats");
  printPair(("PeakAndRMSSheet/" + std::to_string(minutes) + "min").c_str(), t, 1.0);

  player->dispose();
  XAudioFilePlayerSheetsMaker::uninstall();
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::filesystem::remove_all(dir);
  return 0;
}
