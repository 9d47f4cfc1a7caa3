// Sequential float reads of a 10-minute stereo 24-bit WAV: the whole file
// through the physical file (one buffer per channel) against libsndfile's
// sf_readf_float (interleaved), timed in alternation in pairs, both warm.
//   brev_bench_PhysicalFileRead [pairs]     (default 11; goal: median ratio <= 1.0)

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// Frames asked for per read on both sides, so neither gains from larger requests. The 600 s file
// has 26,460,000 frames, which at full blocks takes 6460 reads a pass, the last one partial.
constexpr uint32_t kBlock = 4096;

double nanosSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number gives 0 from atoi and so ends up at the minimum of 5 pairs.
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 11;
  const std::string path = "/tmp/brev-bench-physical-read-" + std::to_string(::getpid()) + ".wav";
  if (std::system(("sox -n -r 44100 -c 2 -b 24 " + path + " synth 600 sine 440 vol 0.5 2>/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "sox could not make the file\n");
    return 1;
  }
  int rc = 0;
  {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!f || !sf) {
      std::fprintf(stderr, "open failed\n");
      rc = 1;
    } else {
      std::vector<float> l(kBlock), r(kBlock), inter(size_t(kBlock) * 2);
      float* ptrs[2] = {l.data(), r.data()};
      const uint64_t n = f->numOfFrames();
      uint64_t oursFrames = 0, peerFrames = 0;
      auto ours = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        uint64_t at = 0;
        // Advances by the frames actually delivered, so a short read is continued from where it
        // ended. A read that delivers nothing ends the pass instead of looping forever, and the
        // missing frames show up in the count check after the timing.
        while (at < n) {
          uint32_t got = 0;
          f->readSync(ptrs, 2, kBlock, at, &got, false);
          if (got == 0) break;
          at += got;
        }
        const double ns = nanosSince(t0);
        oursFrames = at;
        return ns;
      };
      auto peer = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        // The handle is left at the end of the file by the previous pass; without the rewind every
        // later pass would read nothing.
        sf_seek(sf, 0, SEEK_SET);
        uint64_t total = 0;
        // The count is in frames, not samples, so the total compares directly with info.frames
        // while the buffer needs two floats per frame.
        for (sf_count_t got; (got = sf_readf_float(sf, inter.data(), kBlock)) > 0;) total += uint64_t(got);
        const double ns = nanosSince(t0);
        peerFrames = total;
        return ns;
      };
      printPairHeader("sf_readf_float of the same file");
      const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs, 2);
      // Each pass overwrites its count, so this checks the last pass of each side.
      if (oursFrames != n || peerFrames != uint64_t(info.frames)) {
        std::fprintf(stderr, "short read: %llu of %llu frames\n", (unsigned long long)oursFrames,
                     (unsigned long long)n);
        rc = 1;
      }
      printPair("10 min 24-bit stereo read", t, 1.0);
      if (t.ratio > 1.0) rc = 2;
    }
    if (sf) sf_close(sf);
  }
  std::remove(path.c_str());
  return rc;
}
