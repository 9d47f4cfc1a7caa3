// A batch run of 20 sox-made 3-minute stereo Ogg Vorbis files through
// NormalizeTo 0 dB into 16-bit WAVE files, on as many threads as the process
// has cores, against `sox --norm` of the same files through
// `xargs -P $(nproc)`, followed by `sync -f` of its destination (our outputs
// are flushed before they are put in place), alternated in pairs.
// Arguments: pairs, files, seconds. Goal: at most 1.0 times the xargs run.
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
  const int files = argc > 2 ? std::atoi(argv[2]) : 20;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 180.0;
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-batchogg-" + std::to_string(::getpid()));
  const fs::path sources = root / "sources", ours = root / "ours", peers = root / "peer";
  fs::create_directories(root / "Bench.brevproject" / "AudioFiles");
  fs::create_directories(sources);
  // The sources, made on every core at once.
  const std::string make = "cd '" + sources.string() + "' && seq 0 " + std::to_string(files - 1) +
                           " | xargs -P \"$(nproc)\" -I{} sox -D -n -r 44100 -c 2 'Take {}.ogg' synth " +
                           std::to_string(seconds) + " sine 440 sine 660 gain -9 2>/dev/null";
  if (std::system(make.c_str()) != 0) return 1;

  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  doc->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Bench.brevproject" / "AudioFiles").string(), true));
  XAudioProjectDocument::setCurrentAudioProject(doc);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  Ref<XBatchProcessor> batch = list->batchProcessor();
  SystemLogCapture quiet;
  batch->setUndoRedoEnabled(false);
  for (int f = 0; f < files; ++f) {
    const std::string path = (sources / ("Take " + std::to_string(f) + ".ogg")).string();
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
    if (!item || !batch->addBatchProcessorItemByURL(item->sourceFileURL().get())) return 1;
  }
  batch->setItemFuncID(0, 6);
  refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0))->setNormalizeTodBValue(0);
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  batch->setDestAudioFileBitDepth(16);
  batch->setUndoRedoEnabled(true);

  auto fresh = [](const fs::path& p) {
    fs::remove_all(p);
    fs::create_directories(p);
  };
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
    return ns;
  };
  const std::string loop = "cd '" + sources.string() +
                           "' && printf '%s\\0' *.ogg | xargs -0 -P \"$(nproc)\" -I{} sh -c 'sox --norm \"$1\" -b 16 "
                           "\"$2/${1%.ogg}.wav\"' sh {} '" +
                           peers.string() + "' && sync -f '" + peers.string() + "'";
  auto peerRun = [&] {
    fresh(peers);
    ::sync();
    const double c0 = cpu(RUSAGE_CHILDREN);
    const auto t0 = Clock::now();
    if (std::system(loop.c_str()) != 0) std::abort();
    peerCPU += cpu(RUSAGE_CHILDREN) - c0;
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  };
  printPairHeader("xargs -P $(nproc) of sox --norm in.ogg -b 16 out.wav, then sync -f");
  const std::string name = std::to_string(files) + " ogg x " + std::to_string(int(seconds)) + " s, normalised";
  printPair(name.c_str(), timeSelfTimedPairs(oursRun, peerRun, pairs, 0), 1.0);
  std::printf("CPU time (user + system) per run: ours %.2f s, peer %.2f s, ratio %.2f\n", oursCPU / pairs,
              peerCPU / pairs, peerCPU > 0 ? oursCPU / peerCPU : 0.0);
  list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  fs::remove_all(root);
  return 0;
}
