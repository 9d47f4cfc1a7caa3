// Invert and normalise of a long stereo float CAF into a float CAF, timed
// against sox doing the same (`sox in.caf out.caf vol -1`, `sox --norm`: two
// passes over the input, as the normalise's) in alternation in the same run.
// Goal: at most sox's time each; memory independent of the length (the peak
// resident size after the 1-minute file and after the 10-minute one).
//
//   brev_bench_OfflineProcessing [minutes] [pairs]   (default 10, 5)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "PairedTiming.h"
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

// The long file made by sox, its page cache warmed so that both sides read
// from memory.
std::string makeInput(const std::string& dir, int minutes) {
  const std::string in = dir + "/in" + std::to_string(minutes) + ".caf";
  const std::string cmd = "sox -q -n -r 44100 -c 2 -e floating-point -b 32 " + in + " synth " +
                          std::to_string(minutes * 60) + " sine 440 pinknoise vol 0.4";
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  std::system(("cat " + in + " > /dev/null").c_str());
  return in;
}

using Process = OSStatus (*)(XPhysicalAudioFile*, XPhysicalAudioFile*, const XAudioSelection*);

OSStatus invert(XPhysicalAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* all) {
  return XAudioFileProcessor::invert(in, out, all);
}

OSStatus normalize(XPhysicalAudioFile* in, XPhysicalAudioFile* out, const XAudioSelection* all) {
  return XAudioFileProcessor::normalize(in, out, all);
}

// One processing of the whole file into a fresh float CAF; answers its nanoseconds.
double processed(const std::string& in, const std::string& out, Process process) {
  Ref<XExtAFPhysicalFile> src = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(in).get(), 1);
  if (!src) std::exit(2);
  Ref<XAudioSelection> all = makeRef<XAudioSelection>(-1, 0, src->numOfFrames());
  Ref<XPhysicalAudioFile> dest = destination(out);
  const double ns = 1e9 * seconds([&] {
                      if (process(src.get(), dest.get(), all.get()) != 0) std::exit(3);
                    });
  dest = {};
  src->dispose();
  return ns;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("brev-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("BREV_HOME", dir.c_str(), 1);

  const std::string shortIn = makeInput(dir, 1);
  processed(shortIn, dir + "/inv.caf", invert);
  processed(shortIn, dir + "/norm.caf", normalize);
  const long afterShort = peakKiB();
  std::filesystem::remove(shortIn);
  const std::string in = makeInput(dir, minutes);
  struct Case {
    const char* name;
    Process process;
    std::string sox;
  };
  const Case cases[] = {
      {"invert", invert, "sox -q " + in + " " + dir + "/sox.caf vol -1"},
      {"normalise", normalize, "sox -q --norm " + in + " " + dir + "/sox.caf"},
  };
  std::printf("stereo float CAF, %d min, %d pairs\n", minutes, pairs);
  printPairHeader("sox vol -1 / sox --norm");
  bool met = true;
  for (const Case& c : cases) {
    const PairedTiming t = timeSelfTimedPairs([&] { return processed(in, dir + "/ours.caf", c.process); },
                                              [&] {
                                                const double ns = 1e9 * seconds([&] {
                                                                    if (std::system(c.sox.c_str()) != 0) std::exit(4);
                                                                  });
                                                std::filesystem::remove(dir + "/sox.caf");
                                                return ns;
                                              },
                                              pairs, 1);
    printPair(c.name, t, 1.0);
    met &= t.ratio <= 1.0;
  }
  const long afterLong = peakKiB();
  std::printf("peak resident: %ld KiB after 1 min, %ld KiB after %d min\n", afterShort, afterLong, minutes);
  std::filesystem::remove_all(dir);
  return met ? 0 : 2;
}
