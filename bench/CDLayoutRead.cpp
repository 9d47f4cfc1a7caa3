// The CD layout's mix read block by block: every 512-frame block of a
// 74-minute layout of 99 regions through `read`, against sf_readf_float of
// the same frames of the same warm file (each region's range, in 512-frame
// blocks), timed in alternation in pairs (goal: at most its time). Then the
// time per block of a stretch read from the middle of layouts of 1 and 1,000
// regions, alternated in pairs: the lookup of the regions at a block must not
// grow with their number.
//
// Usage: brev_bench_CDLayoutRead [pairs]   (default 5)

#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XEditableAudioFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBlock = 512;
constexpr uint64_t kRate = 44100;
// 99 regions of one file make 74 minutes.
constexpr uint64_t kRegionFrames = (74 * 60 * kRate + 98) / 99;

std::string makeFile() {
  const std::string p = "/tmp/brev-bench-cdlayout-read-" + std::to_string(getpid()) + ".wav";
  const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 " + p + " synth " +
                          std::to_string(double(kRegionFrames) / kRate) + " sine 440 sine 660 vol 0.5 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) std::abort();
  return p;
}

Ref<XAudioCDLayout> makeLayout(const Ref<XAudioFile>& file, int regions) {
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  // Each append's undo step holds the whole region list: none here.
  layout->undoManager()->disableUndoRegistration();
  for (int i = 0; i < regions; ++i)
    if (!layout->appendAudioCDRegionByAudioFile(file, 0, nullptr, {}, false, nullptr, nullptr)) std::abort();
  return layout;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string loadAverage() {
  std::string load;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const std::string path = makeFile();
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  if (!file) return 1;
  std::printf("load average %s\n", loadAverage().c_str());

  std::vector<float> l(kBlock), r(kBlock), inter(2 * kBlock);
  float* at[2] = {l.data(), r.data()};
  float sink = 0;

  // The whole disc.
  Ref<XAudioCDLayout> disc = makeLayout(file, 99);
  const uint64_t total = disc->audioCDLength();
  std::printf("layout: 99 regions, %llu frames (%.1f min)\n", (unsigned long long)total, double(total) / kRate / 60);
  SF_INFO info{};
  SNDFILE* peerFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!peerFile) return 1;
  auto ours = [&] {
    const auto t0 = Clock::now();
    for (uint64_t p = 0; p < total; p += kBlock) {
      uint32_t got = 0;
      disc->read(at, 2, uint32_t(std::min<uint64_t>(kBlock, total - p)), &got, p, false, 1, true);
      sink += l[0];
    }
    return seconds(t0) * 1e9;
  };
  auto peer = [&] {
    const auto t0 = Clock::now();
    for (const auto& region : disc->audioCDRegionsList()) {
      sf_seek(peerFile, sf_count_t(region->start()), SEEK_SET);
      for (uint64_t done = 0; done < region->length(); done += kBlock) {
        sf_readf_float(peerFile, inter.data(), sf_count_t(std::min<uint64_t>(kBlock, region->length() - done)));
        sink += inter[0];
      }
    }
    return seconds(t0) * 1e9;
  };
  printPairHeader("sf_readf_float of the same frames, warm file");
  const PairedTiming whole = timeSelfTimedPairs(ours, peer, pairs, 1);
  printPair("74 min, 99 regions, 512 frames", whole, 1.0);
  disc->dispose();
  sf_close(peerFile);

  // Per block from 1 to 1,000 regions: 2,000 blocks from the middle.
  Ref<XAudioCDLayout> one = makeLayout(file, 1), many = makeLayout(file, 1000);
  auto stretch = [&](XAudioCDLayout& layout) {
    const uint64_t from = layout.audioCDLength() / 2;
    return [&layout, from, &at, &l, &sink] {
      const auto t0 = Clock::now();
      for (uint64_t k = 0; k < 2000; ++k) {
        uint32_t got = 0;
        layout.read(at, 2, kBlock, &got, from + k * kBlock, false, 1, true);
        sink += l[0];
      }
      return seconds(t0) * 1e9 / 2000;
    };
  };
  printPairHeader("the same stretch of a 1-region layout");
  const PairedTiming flat = timeSelfTimedPairs(stretch(*many), stretch(*one), 3 * pairs, 2);
  printPair("per block, 1000 vs 1 regions", flat, 1.2);
  one->dispose();
  many->dispose();

  std::remove(path.c_str());
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::printf("load average %s%s\n", loadAverage().c_str(), sink == 12345.f ? " " : "");
  std::printf("%s\n", whole.ratio <= 1.0 && flat.ratio <= 1.2 ? "all goals met" : "SOME GOALS MISSED");
  return 0;
}
