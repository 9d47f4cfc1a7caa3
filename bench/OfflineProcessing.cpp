// Invert and normalise of a long stereo float CAF, timed against sox doing
// the same in the same run (`sox in.caf out.caf vol -1`, `sox --norm`).
// Goal: at most 1.25 times sox's time each; memory independent of the length
// (the peak resident size after the 1-minute file and after the 10-minute one).
//
//   brev_bench_OfflineProcessing [minutes]   (default 10)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XFileUtilities.h"
#include "editing/XAudioFileProcessor.h"

namespace {

double seconds(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long peakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

Ref<XPhysicalAudioFile> destination(const std::string& path) {
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, 2, 44100, -32, &asbd);
  std::filesystem::remove(path);
  return XAudioFileFactory::fileWriter(CfURL::fromFilePath(path).get(), kXPhysicalAudioFileCAFType, &asbd);
}

struct Times {
  double invert = 0, normalize = 0, soxInvert = 0, soxNorm = 0;
};

Times run(const std::string& dir, int minutes) {
  const std::string in = dir + "/in" + std::to_string(minutes) + ".caf";
  const std::string cmd = "sox -q -n -r 44100 -c 2 -e floating-point -b 32 " + in + " synth " +
                          std::to_string(minutes * 60) + " sine 440 pinknoise vol 0.4";
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  Times t;
  Ref<XExtAFPhysicalFile> src = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(in).get(), 1);
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, src->numOfFrames());
  // Warm the page cache so that both sides read from memory.
  std::system(("cat " + in + " > /dev/null").c_str());
  t.soxInvert = seconds([&] { std::system(("sox -q " + in + " " + dir + "/sox-inv.caf vol -1").c_str()); });
  t.invert = seconds([&] {
    Ref<XPhysicalAudioFile> out = destination(dir + "/inv.caf");
    if (XAudioFileProcessor::invert(src.get(), out.get(), all.get()) != 0) std::exit(2);
  });
  t.soxNorm = seconds([&] { std::system(("sox -q --norm " + in + " " + dir + "/sox-norm.caf").c_str()); });
  t.normalize = seconds([&] {
    Ref<XPhysicalAudioFile> out = destination(dir + "/norm.caf");
    if (XAudioFileProcessor::normalize(src.get(), out.get(), all.get()) != 0) std::exit(3);
  });
  std::filesystem::remove(in);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("brev-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("BREV_HOME", dir.c_str(), 1);

  run(dir, 1);
  const long afterShort = peakKiB();
  const Times t = run(dir, minutes);
  const long afterLong = peakKiB();
  std::printf("stereo float CAF, %d min\n", minutes);
  std::printf("invert     %7.3f s   sox vol -1 %7.3f s   ratio %.2f (goal <= 1.25)\n", t.invert, t.soxInvert,
              t.invert / t.soxInvert);
  std::printf("normalise  %7.3f s   sox --norm %7.3f s   ratio %.2f (goal <= 1.25)\n", t.normalize, t.soxNorm,
              t.normalize / t.soxNorm);
  std::printf("peak resident: %ld KiB after 1 min, %ld KiB after %d min\n", afterShort, afterLong, minutes);
  std::filesystem::remove_all(dir);
  return 0;
}
