// Sequential float reads of a 10-minute stereo 24-bit WAV: through the
// physical file (one buffer per channel) against libsndfile's sf_readf_float
// alone (interleaved), in the same run. The goal is at most its time.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audiofile/XExtAFPhysicalFile.h"
#include "platform/corefoundation/CfURL.h"

namespace {

const std::string& benchFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-physical-read.wav";
    const std::string cmd = "sox -n -r 44100 -c 2 -b 24 " + p + " synth 600 sine 440 vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return p;
  }();
  return path;
}

constexpr uint32_t kBlock = 4096;

void BM_PhysicalFileReadSync(benchmark::State& state) {
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(benchFile()).get(), 1);
  if (!f) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<float> l(kBlock), r(kBlock);
  float* ptrs[2] = {l.data(), r.data()};
  const uint64_t n = f->numOfFrames();
  for (auto _ : state) {
    uint64_t at = 0;
    while (at < n) {
      uint32_t got = 0;
      f->readSync(ptrs, 2, kBlock, at, &got, false);
      if (got == 0) break;
      at += got;
    }
    benchmark::DoNotOptimize(l.data());
    state.SetItemsProcessed(state.items_processed() + int64_t(at));
  }
}

void BM_SndfileReadfFloat(benchmark::State& state) {
  SF_INFO info{};
  SNDFILE* f = sf_open(benchFile().c_str(), SFM_READ, &info);
  if (!f) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<float> buf(size_t(kBlock) * 2);
  for (auto _ : state) {
    sf_seek(f, 0, SEEK_SET);
    int64_t total = 0;
    for (;;) {
      const sf_count_t got = sf_readf_float(f, buf.data(), kBlock);
      if (got <= 0) break;
      total += got;
    }
    benchmark::DoNotOptimize(buf.data());
    state.SetItemsProcessed(state.items_processed() + total);
  }
  sf_close(f);
}

}  // namespace

BENCHMARK(BM_SndfileReadfFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicalFileReadSync)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
