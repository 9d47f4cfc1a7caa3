// Overview work on a one-hour stereo 16-bit WAV made by sox: a full rebuild
// (the peaks of every overview level, written to the overview files) timed in
// alternation with `sox in.wav -n` (a plain decode) in pairs; then the time of
// peak requests for a 2000-pixel view at 32, 1024 and 100000 frames per pixel
// with the overview on disk and warm (under 1 ms each).
//   brev_bench_OverviewBuild [pairs]     (default 5; goal: median ratio <= 1.3)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorePinning.h"
#include "PairedTiming.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XOverviewBuffer.h"
#include "platform/corefoundation/CfURL.h"

namespace {

using Clock = std::chrono::steady_clock;

double nanosSince(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  // The rebuild and sox on one core: the child inherits it.
  for (int core : allowedCores(1)) pinThisThread(core);
  const std::string path = "/tmp/brev-bench-overview-1h-" + std::to_string(::getpid()) + ".wav";
  if (std::system(
          ("sox -n -r 44100 -c 2 -b 16 " + path + " synth 3600 sine 440 whitenoise vol 0.5 2>/dev/null").c_str()) !=
      0) {
    std::fprintf(stderr, "sox could not make the file\n");
    return 1;
  }
  int rc = 0;
  {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
    if (!f) {
      std::fprintf(stderr, "open failed\n");
      std::remove(path.c_str());
      return 1;
    }
    Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(f.get(), nullptr);
    bool failed = false;
    auto ours = [&] {
      const auto t0 = Clock::now();
      failed |= o->rebuildGraphicOverview() != 0;
      return nanosSince(t0);
    };
    const std::string sox = "sox " + path + " -n 2>/dev/null";
    auto peer = [&] {
      const auto t0 = Clock::now();
      failed |= std::system(sox.c_str()) != 0;
      return nanosSince(t0);
    };
    printPairHeader("sox in.wav -n");
    const PairedTiming t = timeSelfTimedPairs(ours, peer, pairs, 1);
    if (failed) {
      std::fprintf(stderr, "a rebuild or sox failed\n");
      rc = 1;
    }
    printPair("one-hour overview rebuild", t, 1.3);
    if (rc == 0 && t.ratio > 1.3) rc = 2;

    std::printf("%-34s %12s %8s\n", "peak request, 2000 pixels", "median us", "goal");
    for (int32_t framesPerPixel : {32, 1024, 100000}) {
      Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(2, 2000, 44100 * 600, framesPerPixel);
      std::vector<double> us;
      for (int i = 0; i < 201; ++i) {
        const auto t0 = Clock::now();
        if (o->overviews(req.get(), 2000) != 0) failed = true;
        us.push_back(nanosSince(t0) / 1000.0);
      }
      std::sort(us.begin(), us.end());
      std::printf("%-34d %12.1f %8s %s\n", framesPerPixel, us[us.size() / 2], "1000",
                  us[us.size() / 2] < 1000 ? "met" : "MISSED");
    }
    if (failed && rc == 0) rc = 1;
  }
  std::remove(path.c_str());
  return rc;
}
