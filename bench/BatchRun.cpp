// A batch run of 50 sox-made 30-s stereo WAVE files through Remove DC,
// NormalizeTo -1 dB, Fade In/Out 10 ms and Dither 16, written as 16-bit
// WAVE, on as many threads as the machine has cores, against the same sox
// steps on the same files run through `xargs -P $(nproc)` and `sync -f` of
// its destination (our outputs are flushed before they are put in place),
// alternated in pairs; then the run on one thread. Arguments: pairs, files, seconds.
// Goal: at most 1.0 times the xargs run's time. The CPU time of both sides
// is printed; BREV_BENCH_KEEP=<folder> keeps a copy of our outputs there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchRunBench.h"
#include "PairedTiming.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 3;
  const int files = argc > 2 ? std::atoi(argv[2]) : 50;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
  BatchRunBench bench("brev-bench-batchrun");
  bench.makeProject();
  Ref<XBatchProcessor> batch = bench.batch;
  for (int f = 0; f < files; ++f) {
    const std::string path = (bench.sources / ("Take " + std::to_string(f) + ".wav")).string();
    const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                            " sine 440 sine 660 gain -6 dcshift 0.05 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
    if (!bench.addRow(path)) return 1;
  }
  batch->setItemFuncID(0, 1);
  batch->setItemFuncID(1, 6);
  refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(1))->setNormalizeTodBValue(-1);
  batch->setItemFuncID(2, 5);
  auto fades = refCast<XBatchProcessorFadeInOutFuncPrms>(batch->funcPrmsByIndex(2));
  fades->setFadeInLength(10);
  fades->setFadeOutLength(10);
  batch->setItemFuncID(3, 8);
  refCast<XBatchProcessorDitherFuncPrms>(batch->funcPrmsByIndex(3))->setBitDepth(16);
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  batch->setDestAudioFileBitDepth(16);
  batch->setUndoRedoEnabled(true);

  auto oursRun = [&] { return bench.oursRun(size_t(files)); };
  const std::string loop = "cd '" + bench.sources.string() +
                           "' && printf '%s\\0' *.wav | xargs -0 -P \"$(nproc)\" -I{} sox {} -b 16 '" +
                           bench.peers.string() + "'/{} highpass 10 norm -1 fade t 0.01 -0 0.01 dither && sync -f '" +
                           bench.peers.string() + "'";
  auto peerRun = [&] { return bench.peerRun(loop); };
  printPairHeader("xargs -P $(nproc) of sox: highpass 10 norm -1 fade t 0.01 -0 0.01 dither, then sync -f");
  const std::string name = std::to_string(files) + " files x " + std::to_string(int(seconds)) + " s, 4 steps";
  printPair(name.c_str(), timeSelfTimedPairs(oursRun, peerRun, pairs, 0), 1.0);
  std::printf("CPU time (user + system) per run: ours %.2f s, peer %.2f s, ratio %.2f\n", bench.oursCPU / pairs,
              bench.peerCPU / pairs, bench.peerCPU > 0 ? bench.oursCPU / bench.peerCPU : 0.0);
  batch->setRunThreads(1);
  const std::string one = name + ", one thread";
  printPair(one.c_str(), timeSelfTimedPairs(oursRun, peerRun, 1, 0), 0);
  return 0;
}
