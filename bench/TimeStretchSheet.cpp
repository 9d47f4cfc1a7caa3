// Time stretching a 10-minute stereo 44.1 kHz file by 1.25 from the
// time-stretch sheet's OK (the render into the file included), timed against
// `rubberband --window-long -t 1.25` on the same file in alternation in the
// same run. The sheet's defaults (overlap 32, peak locking, transients kept)
// are the long window, laminar phase and crisp transients of the same
// faster engine, offline, the channels on threads of their own: the
// program's default crispness with the long window. Goal: at most the time
// of rubberband.
//
//   QT_QPA_PLATFORM=offscreen brev_bench_TimeStretchSheet [minutes] [pairs]   (default 10, 5)

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerEffectPreviewSheetsDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/editor/XProcessingSheetWindow.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("brev-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("BREV_HOME", dir.c_str(), 1);
  int qtArgc = 1;
  char name[] = "brev_bench_TimeStretchSheet";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  XAudioFilePlayerSheetsMaker::install();

  const std::string file = dir + "/f.wav", out = dir + "/rb.wav";
  const uint64_t frames = uint64_t(minutes) * 60 * 44100;
  const std::string make = "sox -q -r 44100 -n -r 44100 -c 2 -b 16 " + file + " synth " + std::to_string(minutes * 60) +
                           " sine 440 pinknoise vol 0.4";
  if (std::system(make.c_str()) != 0) return 1;
  std::system(("cat " + file + " > /dev/null").c_str());

  auto ours = [&] {
    // A fresh player each time: the file on disk is never saved.
    Ref<XAudioFilePlayer> player =
        XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(file).get()), 2, 0);
    if (!player) std::exit(2);
    player->timeStretching();
    auto* d = dynamic_cast<XAudioFilePlayerProcessorTimeStretcherSheetDLG*>(
        player->audioFilePlayerProcessorTimeStretcherDLG().get());
    if (!d || !d->window()->isVisible()) std::exit(3);
    d->dspEffect()->textControlDone(d->dspEffect()->destFrameLength(), QString::number(frames * 5 / 4));
    d->okButton();
    if (player->numOfFrames() < frames * 5 / 4 - 4096) std::exit(4);
    player->dispose();
  };
  const std::string stretch = "rubberband -q --window-long -t 1.25 " + file + " " + out + " >/dev/null 2>&1";
  auto peer = [&] {
    if (std::system(stretch.c_str()) != 0) std::exit(5);
  };
  auto timed = [](auto& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  };
  const PairedTiming t = timeSelfTimedPairs([&] { return timed(ours); }, [&] { return timed(peer); }, pairs, 1);
  printPairHeader("rubberband --window-long -t 1.25");
  printPair(("TimeStretchSheet/" + std::to_string(minutes) + "min").c_str(), t, 1.0);

  XAudioFilePlayerSheetsMaker::uninstall();
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::filesystem::remove_all(dir);
  return 0;
}
