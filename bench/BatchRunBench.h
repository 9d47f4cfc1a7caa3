#pragma once
// The shared part of the batch-run benchmarks: a project with a documents
// list and its batch processor over source files in a folder of its own,
// and the two timed runs, ours (the batch into `ours`) and the peer's shell
// command (into `peers`), each from an emptied destination after a sync,
// with the CPU time (user and system) each side spent.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "batch/XBatchProcessor.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

class BatchRunBench {
public:
  // The folders under the temporary folder's `<name>-<pid>`.
  explicit BatchRunBench(const std::string& name)
      : root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
        sources(root / "sources"),
        ours(root / "ours"),
        peers(root / "peer") {
    std::filesystem::create_directories(root / "Bench.brevproject" / "AudioFiles");
    std::filesystem::create_directories(sources);
  }

  ~BatchRunBench() {
    if (list) list->dispose();
    XAudioProjectDocument::setCurrentAudioProject({});
    std::filesystem::remove_all(root);
  }

  // The project, its list and its batch processor, undo off while the rows are added.
  void makeProject() {
    doc = makeRef<XAudioProjectDocument>();
    doc->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Bench.brevproject" / "AudioFiles").string(), true));
    XAudioProjectDocument::setCurrentAudioProject(doc);
    list = makeRef<XAudioDocsListController>();
    doc->setDocsListController(list);
    batch = list->batchProcessor();
    quiet = std::make_unique<SystemLogCapture>();
    batch->setUndoRedoEnabled(false);
  }

  // The file listed and given a batch row.
  bool addRow(const std::string& path) {
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
    return item && batch->addBatchProcessorItemByURL(item->sourceFileURL().get());
  }

  // The batch run into `ours`; answers its nanoseconds. BREV_BENCH_KEEP=<folder>
  // keeps a copy of the outputs (untimed).
  double oursRun(size_t files) {
    fresh(ours);
    ::sync();
    const double c0 = cpu(RUSAGE_SELF);
    const auto t0 = std::chrono::steady_clock::now();
    const size_t written = batch->processFiles(CfURL::fromFilePath(ours.string(), true).get(), nullptr, 0).size();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    oursCPU += cpu(RUSAGE_SELF) - c0;
    if (written != files) std::abort();
    if (const char* keep = std::getenv("BREV_BENCH_KEEP"))
      std::filesystem::copy(
          ours, keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    return ns;
  }

  // The peer's command, writing into `peers`; answers its nanoseconds.
  double peerRun(const std::string& command) {
    fresh(peers);
    ::sync();
    const double c0 = cpu(RUSAGE_CHILDREN);
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    peerCPU += cpu(RUSAGE_CHILDREN) - c0;
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }

  const std::filesystem::path root, sources, ours, peers;
  Ref<XAudioProjectDocument> doc;
  Ref<XAudioDocsListController> list;
  Ref<XBatchProcessor> batch;
  // CPU seconds of all runs so far, each side.
  double oursCPU = 0, peerCPU = 0;

private:
  static void fresh(const std::filesystem::path& p) {
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
  }

  // CPU seconds (user and system) of this process or of its waited-for children.
  static double cpu(int who) {
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  }

  std::unique_ptr<SystemLogCapture> quiet;
};
