// The checksum of an 80-minute DDP audio image (846,720,000 bytes, in the
// page cache) by XDDP_MD5Encoder::encodeFile against `md5sum` of the same
// file, alternated in pairs. Goal: median ratio <= 1.0 (the same job).
// Usage: brev_bench_DDPImageMD5 [pairs]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "cd/ddp/XDDP_MD5Encoder.h"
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
  std::remove(path.c_str());
  return ours == peer ? 0 : 1;
}
