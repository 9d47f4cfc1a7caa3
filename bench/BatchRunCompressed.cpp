// A batch run of 20 sox-made 3-minute stereo Ogg Vorbis files through
// NormalizeTo 0 dB into 16-bit WAVE files, on as many threads as the process
// has cores, against `sox --norm` of the same files through
// `xargs -P $(nproc)`, followed by `sync -f` of its destination (our outputs
// are flushed before they are put in place), alternated in pairs.
// Arguments: pairs, files, seconds. Goal: at most 1.0 times the xargs run.
// BREV_BENCH_KEEP=<folder> keeps a copy of our outputs there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchRunBench.h"
#include "PairedTiming.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 3;
  const int files = argc > 2 ? std::atoi(argv[2]) : 20;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 180.0;
  BatchRunBench bench("brev-bench-batchogg");
  // The sources, made on every core at once.
  const std::string make = "cd '" + bench.sources.string() + "' && seq 0 " + std::to_string(files - 1) +
                           " | xargs -P \"$(nproc)\" -I{} sox -D -n -r 44100 -c 2 'Take {}.ogg' synth " +
                           std::to_string(seconds) + " sine 440 sine 660 gain -9 2>/dev/null";
  if (std::system(make.c_str()) != 0) return 1;

  bench.makeProject();
  Ref<XBatchProcessor> batch = bench.batch;
  for (int f = 0; f < files; ++f)
    if (!bench.addRow((bench.sources / ("Take " + std::to_string(f) + ".ogg")).string())) return 1;
  batch->setItemFuncID(0, 6);
  refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0))->setNormalizeTodBValue(0);
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  batch->setDestAudioFileBitDepth(16);
  batch->setUndoRedoEnabled(true);

  auto oursRun = [&] { return bench.oursRun(size_t(files)); };
  const std::string loop = "cd '" + bench.sources.string() +
                           "' && printf '%s\\0' *.ogg | xargs -0 -P \"$(nproc)\" -I{} sh -c 'sox --norm \"$1\" -b 16 "
                           "\"$2/${1%.ogg}.wav\"' sh {} '" +
                           bench.peers.string() + "' && sync -f '" + bench.peers.string() + "'";
  auto peerRun = [&] { return bench.peerRun(loop); };
  printPairHeader("xargs -P $(nproc) of sox --norm in.ogg -b 16 out.wav, then sync -f");
  const std::string name = std::to_string(files) + " ogg x " + std::to_string(int(seconds)) + " s, normalised";
  printPair(name.c_str(), timeSelfTimedPairs(oursRun, peerRun, pairs, 0), 1.0);
  std::printf("CPU time (user + system) per run: ours %.2f s, peer %.2f s, ratio %.2f\n", bench.oursCPU / pairs,
              bench.peerCPU / pairs, bench.peerCPU > 0 ? bench.oursCPU / bench.peerCPU : 0.0);
  return 0;
}
