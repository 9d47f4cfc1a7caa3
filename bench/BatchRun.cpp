// A batch run of 50 sox-made 30-s stereo WAVE files through Remove DC,
// NormalizeTo -1 dB, Fade In/Out 10 ms and Dither 16, written as 16-bit
// WAVE, on as many threads as the machine has cores, against the same sox
// steps on the same files run through `xargs -P $(nproc)` and `sync -f` of
// its destination (our outputs are flushed before they are put in place),
// alternated in pairs; then the run on one thread. Arguments: pairs, files, seconds.
// Goal: at most 1.0 times the xargs run's time. The CPU time of both sides
// is printed; BREV_BENCH_KEEP=<folder> keeps a copy of our outputs there.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 3;
  const int files = argc > 2 ? std::atoi(argv[2]) : 50;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-batchrun-" + std::to_string(::getpid()));
  const fs::path sources = root / "sources", ours = root / "ours", peers = root / "peer";
  fs::create_directories(root / "Bench.brevproject" / "AudioFiles");
  fs::create_directories(sources);
  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  doc->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Bench.brevproject" / "AudioFiles").string(), true));
  XAudioProjectDocument::setCurrentAudioProject(doc);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  Ref<XBatchProcessor> batch = list->batchProcessor();

  SystemLogCapture quiet;
  batch->setUndoRedoEnabled(false);
  for (int f = 0; f < files; ++f) {
    const std::string path = (sources / ("Take " + std::to_string(f) + ".wav")).string();
    const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                            " sine 440 sine 660 gain -6 dcshift 0.05 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
    if (!item || !batch->addBatchProcessorItemByURL(item->sourceFileURL().get())) return 1;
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

  auto fresh = [](const fs::path& p) {
    fs::remove_all(p);
    fs::create_directories(p);
  };
  // CPU seconds (user and system) of this process or of its waited-for children.
  auto cpu = [](int who) {
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  double oursCPU = 0, peerCPU = 0;
  auto oursRun = [&] {
    fresh(ours);
    ::sync();
    const double c0 = cpu(RUSAGE_SELF);
    const auto t0 = Clock::now();
    const size_t written = batch->processFiles(CfURL::fromFilePath(ours.string(), true).get(), nullptr, 0).size();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    oursCPU += cpu(RUSAGE_SELF) - c0;
    if (written != size_t(files)) std::abort();
    if (const char* keep = std::getenv("BREV_BENCH_KEEP"))
      fs::copy(ours, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    return ns;
  };
  const std::string loop = "cd '" + sources.string() +
                           "' && printf '%s\\0' *.wav | xargs -0 -P \"$(nproc)\" -I{} sox {} -b 16 '" + peers.string() +
                           "'/{} highpass 10 norm -1 fade t 0.01 -0 0.01 dither && sync -f '" + peers.string() + "'";
  auto peerRun = [&] {
    fresh(peers);
    ::sync();
    const double c0 = cpu(RUSAGE_CHILDREN);
    const auto t0 = Clock::now();
    if (std::system(loop.c_str()) != 0) std::abort();
    peerCPU += cpu(RUSAGE_CHILDREN) - c0;
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  };
  printPairHeader("xargs -P $(nproc) of sox: highpass 10 norm -1 fade t 0.01 -0 0.01 dither, then sync -f");
  const std::string name = std::to_string(files) + " files x " + std::to_string(int(seconds)) + " s, 4 steps";
  printPair(name.c_str(), timeSelfTimedPairs(oursRun, peerRun, pairs, 0), 1.0);
  std::printf("CPU time (user + system) per run: ours %.2f s, peer %.2f s, ratio %.2f\n", oursCPU / pairs,
              peerCPU / pairs, peerCPU > 0 ? oursCPU / peerCPU : 0.0);
  batch->setRunThreads(1);
  const std::string one = name + ", one thread";
  printPair(one.c_str(), timeSelfTimedPairs(oursRun, peerRun, 1, 0), 0);
  list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  fs::remove_all(root);
  return 0;
}
