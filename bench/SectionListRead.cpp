// Sequential reads through a section list of 1000 sections against the same
// reads of the plain file, in the same run. The goal is at least 90 % of the
// plain speed and under 20 us of overhead per read.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XMultiAudioFileManager.h"
#include "platform/corefoundation/CfURL.h"

namespace {

const std::string& benchFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-section-list.wav";
    const std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + p + " synth 120 sine 440 vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return p;
  }();
  return path;
}

constexpr uint32_t kBlock = 8192;

void BM_PlainFileSequentialRead(benchmark::State& state) {
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(benchFile()).get(), 1);
  std::vector<float> l(kBlock), r(kBlock);
  float* at[2] = {l.data(), r.data()};
  const uint64_t n = f->numOfFrames() - kBlock;
  uint64_t pos = 0;
  for (auto _ : state) {
    uint32_t got = 0;
    f->readSync(at, 2, kBlock, pos, &got, false);
    benchmark::DoNotOptimize(l.data());
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_SectionListSequentialRead(benchmark::State& state) {
  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(CfURL::fromFilePath(benchFile()).get());
  // 999 one-frame cuts spread over the file leave 1000 sections.
  const uint64_t step = list->numOfFrames() / 1000;
  for (uint64_t i = 999; i >= 1; --i) list->cut(i * step, i * step + 1);
  if (list->numOfAudioSectionItems() != 1000) state.SkipWithError("not 1000 sections");
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, kBlock);
  const uint64_t n = list->numOfFrames() - kBlock;
  uint64_t pos = 0;
  for (auto _ : state) {
    req->setIoMarker(pos);
    req->setIoReqCount(kBlock);
    list->readSync(req.get());
    benchmark::DoNotOptimize(req->bufferArray()[0]);
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

}  // namespace

BENCHMARK(BM_PlainFileSequentialRead);
BENCHMARK(BM_SectionListSequentialRead);
BENCHMARK_MAIN();
