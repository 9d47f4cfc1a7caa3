// A 10-minute stereo 44.1 kHz 16-bit WAV encoded to MP3 by the shared
// encoder (CBR 128 kbit/s and VBR quality 4, engine quality 2, plain stereo),
// against the `lame` program with the same settings on the same file (`-m s`:
// its own default is joint stereo, a cheaper job) and `sync` of its output
// (the export flushes the file), timed in alternation in the same run. Goal:
// at most lame's time each, and as many allocations for ten minutes as for
// one (none in the block loop).
//
//   brev_bench_Mp3Encode [pairs]   (default 5)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AllocationCounter.h"
#include "PairedTiming.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "export/XLame_mp3.h"
#include "platform/corefoundation/CfURL.h"

namespace {

bool encode(const std::string& in, const std::string& out) {
  std::ofstream(out, std::ios::trunc).flush();
  Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(in).get(), 1);
  if (!reader) return false;
  const bool ok =
      XLame_mp3::lame_mp3()->exportAsMP3(CfURL::fromFilePath(out).get(), reader.get(), nullptr, nullptr, nullptr);
  reader->dispose();
  return ok;
}

template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

uint64_t allocationsOf(const std::string& in, const std::string& out) {
  const uint64_t before = gAllocations.load();
  if (!encode(in, out)) return ~0ull;
  return gAllocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("brev-bench-mp3-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), shortIn = (dir / "short.wav").string(),
                    ours = (dir / "ours.mp3").string(), peer = (dir / "peer.mp3").string();
  if (std::system(("sox -D -n -r 44100 -b 16 -c 2 '" + in + "' synth 600 pinknoise vol 0.3 && sox '" + in + "' '" +
                   shortIn + "' trim 0 60")
                      .c_str()) != 0)
    return 1;
  XLame_mp3::lame_mp3();
  struct Setting {
    const char* name;
    int vbr;
    const char* lameArgs;
  };
  const Setting settings[] = {{"CBR 128 q2 (10 min)", 0, "-m s -b 128 -q 2"},
                              {"VBR 4 q2 (10 min)", 4, "-m s -V 4 -q 2"}};
  printPairHeader("lame with the same settings");
  bool allMet = true;
  for (const Setting& s : settings) {
    XLame_mp3::resetToFactorySettings();
    XLame_mp3::setLameDefaultVBRType(s.vbr);
    const std::string command =
        std::string("lame --quiet ") + s.lameArgs + " '" + in + "' '" + peer + "' && sync '" + peer + "'";
    bool failed = false;
    const PairedTiming t =
        timeSelfTimedPairs([&] { return timed([&] { failed |= !encode(in, ours); }); },
                           [&] { return timed([&] { failed |= std::system(command.c_str()) != 0; }); }, pairs, 1);
    if (failed) return 1;
    printPair(s.name, t, 1.0);
    allMet &= t.ratio <= 1.0;
    const uint64_t ten = allocationsOf(in, ours), one = allocationsOf(shortIn, ours);
    std::printf("  allocations: 10 min %llu, 1 min %llu (%s)\n", (unsigned long long)ten, (unsigned long long)one,
                ten == one ? "none in the block loop" : "MISSED");
    allMet &= ten == one;
  }
  fs::remove_all(dir);
  return allMet ? 0 : 2;
}
