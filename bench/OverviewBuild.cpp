// Overview work on a one-hour stereo 16-bit WAV made by sox in /tmp: a full
// rebuild against a plain decode by sox (`sox in.wav -n`) in the same run
// (goal: at most 1.3 times sox's time), and peak requests for a 2000-pixel
// view at 32, 1024 and 100000 frames per pixel with the overview on disk and
// warm (goal: under 1 ms each).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XOverviewBuffer.h"
#include "platform/corefoundation/CfURL.h"

namespace {

const std::string& benchFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-overview-1h.wav";
    const std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + p + " synth 3600 sine 440 whitenoise vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return p;
  }();
  return path;
}

Ref<XExtAFPhysicalFile> openFile() {
  return XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(benchFile()).get(), 1);
}

void BM_SoxPlainDecode(benchmark::State& state) {
  const std::string cmd = "sox " + benchFile() + " -n 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sox failed");
}

void BM_OverviewFullRebuild(benchmark::State& state) {
  Ref<XExtAFPhysicalFile> f = openFile();
  if (!f) {
    state.SkipWithError("open failed");
    return;
  }
  Ref<XAudioFileOverview> o = makeRef<XAudioFileOverview>(f.get(), nullptr);
  for (auto _ : state)
    if (o->rebuildGraphicOverview() != 0) state.SkipWithError("rebuild failed");
}

// Built once for the peak requests and released before exit, ahead of the
// process-wide objects the file relies on.
Ref<XExtAFPhysicalFile> gPeakFile;
Ref<XAudioFileOverview> gPeakOverview;

void BM_PeakRequest2000Pixels(benchmark::State& state) {
  if (!gPeakOverview) {
    gPeakFile = openFile();
    if (gPeakFile) gPeakOverview = makeRef<XAudioFileOverview>(gPeakFile.get(), nullptr);
  }
  XAudioFileOverview* o = gPeakOverview.get();
  if (!o) {
    state.SkipWithError("open failed");
    return;
  }
  const int32_t framesPerPixel = int32_t(state.range(0));
  Ref<XOverviewBuffer> req = makeRef<XOverviewBuffer>(2, 2000, 44100 * 600, framesPerPixel);
  for (auto _ : state) {
    if (o->overviews(req.get(), 2000) != 0) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(req->bufferArray()[0][1999]);
  }
}

}  // namespace

BENCHMARK(BM_SoxPlainDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OverviewFullRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeakRequest2000Pixels)->Arg(32)->Arg(1024)->Arg(100000)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gPeakOverview = nullptr;
  gPeakFile = nullptr;
  return 0;
}
