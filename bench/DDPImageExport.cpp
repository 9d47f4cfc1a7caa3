// The export of an 80-minute disc with 99 tracks as a DDP image set
// (846,720,000 bytes, in the page cache, on the same file system as the
// set's folder) against `cp` of the image plus `md5sum` of the copy,
// alternated in pairs. The data file is put back in place between rounds,
// untimed. Goal: median ratio <= 1.0 (the image moves by rename and is
// read once).
// Usage: brev_bench_DDPImageExport [pairs] [folder]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path root = fs::path(argc > 2 ? argv[2] : "/tmp") / "brev-bench-ddp-export";
  fs::remove_all(root);
  fs::create_directories(root / "set");
  const fs::path data = root / "disc.raw", copy = root / "copy.raw", image = root / "set" / "IMAGE.DAT";
  const uint64_t frames = 80ull * 60 * 44100;
  {
    std::ofstream out(data, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (char& c : block) c = char((x = x * 1103515245u + 12345u) >> 24);
    for (uint64_t left = frames * 4; left > 0; left -= std::min<uint64_t>(left, block.size()))
      out.write(block.data(), std::streamsize(std::min<uint64_t>(left, block.size())));
  }
  XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
  auto disc = makeRef<XAudioCDTextRecord>();
  disc->setCdTextTitle(CfString::fromUTF8("Bench Disc"));
  disc->setCdTextISRCCode(CfString::fromUTF8("4006381333931"));
  std::vector<Ref<XAudioCDTrack>> tracks;
  const uint64_t step = (frames - 88200) / 99;
  for (uint64_t k = 0; k < 99; ++k) {
    auto r = makeRef<XAudioCDTextRecord>();
    r->setCdTextTitle(CfString::fromUTF8("Track " + std::to_string(k + 1)));
    tracks.push_back(makeRef<XAudioCDTrack>(88200 + k * step, 88200, r.get()));
  }

  bool allWritten = true;
  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        if (fs::exists(image)) fs::rename(image, data);
        auto manager = makeRef<XDDP_DDPFileManager>();
        const auto t0 = Clock::now();
        const bool ok =
            manager->exportDDPFiles(CfURL::fromFilePath((root / "set").string(), true).get(),
                                    CfURL::fromFilePath(data.string()).get(), disc.get(), &tracks, true, 5, nullptr);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        allWritten = allWritten && ok;
        return ns;
      },
      [&] {
        const std::string source = fs::exists(image) ? image.string() : data.string();
        fs::remove(copy);
        const auto t0 = Clock::now();
        const int rc = std::system(
            ("cp '" + source + "' '" + copy.string() + "' && md5sum '" + copy.string() + "' > /dev/null").c_str());
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        allWritten = allWritten && rc == 0;
        return ns;
      },
      pairs, 1);
  printPairHeader("cp + md5sum");
  printPair("export 80 min, 99 tracks", t, 1.0);
  const bool checks =
      std::system(("cd '" + (root / "set").string() + "' && md5sum -c --quiet MD5-Checksum.md5").c_str()) == 0;
  std::printf("sets %s, md5sum -c %s\n", allWritten ? "written" : "NOT WRITTEN", checks ? "passes" : "FAILS");
  XFrameworkManager::setDefaultXFrameworkManager({});
  fs::remove_all(root);
  return allWritten && checks ? 0 : 1;
}
