// The checksum of an 80-minute DDP audio image (846,720,000 bytes, in the
// page cache) by XDDP_MD5Encoder::encodeFile against `md5sum` of the same
// file, alternated in pairs. Goal: median ratio <= 1.0 (the same job).
// Then the check of a set whose md5sum list names the image 21 times, as the
// import and the burn run it (on a worker, the caller's event loop turning),
// against `md5sum -c` of the same list; the longest the event loop went
// without a turn (a 1 ms timer) is printed. Goal: median ratio <= 0.2 (the
// image hashed once, md5sum hashes it 21 times), the loop under 100 ms.
// Usage: brev_bench_DDPImageMD5 [pairs]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "cd/ddp/XDDP_MD5Encoder.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "platform/corefoundation/CfURL.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string path = "/tmp/brev-bench-ddp-image-80min.DAT";
  const size_t size = 846720000;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (char& c : block) c = char((x = x * 1103515245u + 12345u) >> 24);
    for (size_t left = size; left > 0; left -= std::min(left, block.size()))
      out.write(block.data(), std::streamsize(std::min(left, block.size())));
  }
  Ref<CfURL> url = CfURL::fromFilePath(path);
  XDDP_MD5Encoder md5;
  std::string ours, peer;
  const PairedTiming t = timePairs(
      [&] {
        uint8_t digest[16];
        uint32_t n = 0;
        ours = md5.encodeFile(url.get(), digest, 16, &n);
      },
      [&] {
        FILE* p = popen(("md5sum " + path).c_str(), "r");
        char line[128] = {};
        if (p && std::fgets(line, sizeof line, p)) peer.assign(line, 32);
        if (p) pclose(p);
      },
      pairs, 1);
  printPairHeader("md5sum");
  printPair("encodeFile 80-minute image", t, 1.0);
  std::printf("digests %s\n", ours == peer ? "agree" : "DIFFER");

  // The set: the image, and a list naming it 21 times.
  const std::string set = "/tmp/brev-bench-ddp-set-" + std::to_string(::getpid());
  std::string lines;
  for (int i = 0; i < 21; ++i) lines += peer + " *IMAGE.DAT\n";
  std::filesystem::create_directories(set);
  std::filesystem::rename(path, set + "/IMAGE.DAT");
  std::ofstream(set + "/MD5-Checksum.md5", std::ios::binary) << lines;
  int argcQt = 1;
  char name[] = "brev_bench_DDPImageMD5";
  char* argvQt[] = {name, nullptr};
  QCoreApplication app(argcQt, argvQt);
  qint64 longest = 0;
  QElapsedTimer sinceTurn;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
  std::string damaged = "not checked";
  const PairedTiming check = timePairs(
      [&] {
        ticker.start();
        sinceTurn.start();
        damaged = XDDP_StagedImageSet::damagedSetText(set);
        ticker.stop();
      },
      [&] {
        if (std::system(("cd " + set + " && md5sum -c --quiet MD5-Checksum.md5").c_str()) != 0) damaged = "md5sum";
      },
      pairs, 1);
  printPairHeader("md5sum -c");
  printPair("set check, the image listed 21 times", check, 0.2);
  std::printf("longest the event loop waited during a check: %lld ms; the set %s\n", (long long)longest,
              damaged.empty() ? "verifies" : damaged.c_str());
  std::filesystem::remove_all(set);
  return ours == peer && damaged.empty() ? 0 : 1;
}
