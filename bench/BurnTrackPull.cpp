// An 80-minute disc data file (846,720,000 bytes, in the page cache) pulled
// through the burn track producers of a 20-track layout in 75,264-byte
// requests (32 blocks), as the burn thread asks, against `cat` of the same
// file to /dev/null (both read the same bytes from the page cache), alternated
// in pairs. Goal: median ratio <= 1.0.
// Usage: brev_bench_BurnTrackPull [pairs]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "cd/ddp/XAudioCDBurnerTrack.h"
#include "cd/ddp/XAudioCDBurnerTrackProducer.h"
#include "cd/layout/XAudioCDTrack.h"
#include "platform/corefoundation/CfURL.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string path = "/tmp/brev-bench-burn-disc-80min.raw";
  const uint64_t frames = 211680000;  // 80 minutes
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (char& c : block) c = char((x = x * 1103515245u + 12345u) >> 24);
    for (uint64_t left = frames * 4; left > 0; left -= std::min<uint64_t>(left, block.size()))
      out.write(block.data(), std::streamsize(std::min<uint64_t>(left, block.size())));
  }
  Ref<CfURL> url = CfURL::fromFilePath(path);
  std::vector<Ref<XAudioCDBurnerTrackProducer>> producers;
  const uint64_t trackFrames = frames / 20;
  for (uint64_t i = 0; i < 20; ++i) {
    auto t = makeRef<XAudioCDTrack>(i * trackFrames + (i == 0 ? 88200 : 1000), i == 0 ? 88200 : 1000);
    const uint64_t end = i == 19 ? frames : (i + 1) * trackFrames;
    auto p = makeRef<XAudioCDBurnerTrackProducer>(url.get(), t.get(), end - t->cdTrackStart());
    p->setPadsLastBlock(i == 19);
    producers.push_back(p);
  }
  uint64_t pulled = 0;
  const uint32_t request = 75264;
  std::vector<char> buffer(request);
  const PairedTiming t = timePairs(
      [&] {
        pulled = 0;
        uint32_t flags = 0;
        for (auto& p : producers) {
          p->prepareTrack(nullptr, nullptr, nullptr);
          uint64_t left = p->dataEnd() - p->rangeStart();
          while (left > 0) {
            const uint32_t n = uint32_t(std::min<uint64_t>(left, request));
            if (p->produceDataForTrack(nullptr, buffer.data(), n, 0, 2352, &flags) != n) break;
            left -= n;
            pulled += n;
          }
          p->cleanupTrackAfterBurn(nullptr);
        }
      },
      [&] { std::system(("cat " + path + " > /dev/null").c_str()); }, pairs, 1);
  printPairHeader("cat");
  printPair("producers pull an 80-minute disc", t, 1.0);
  const uint64_t expected = (frames + 587) / 588 * 2352;
  std::printf("bytes pulled %llu of %llu\n", (unsigned long long)pulled, (unsigned long long)expected);
  std::remove(path.c_str());
  return pulled == expected ? 0 : 1;
}
