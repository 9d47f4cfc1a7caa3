// The CD layout's whole undo state, 99 regions and 99 tracks, written and
// restored, against libplist's binary write and
// parse of the same property list, alternated in pairs.
// Goal: at most 3 times libplist's time.
//
//   brev_bench_CDLayoutUndoState [pairs=9]
//   brev_bench_CDLayoutUndoState scale [--rounds R=3] [N ...]   (default 150 500 1000 2000)
//
// The scale run imports an older disc image of N regions into the layout of
// a saved project, undoes and redoes the import, saves the project and opens
// it again, and prints the time and the peak memory each step adds; the
// sizes run in turn R times, and the medians give the cost per region
// against the first N. Goal: each step within 30 s and 1 GB
// at 2,000 regions, its cost per region no more than 1.2 x the first N's.
// The CPU time of the process (all its threads) is printed beside the wall
// time: on a busy machine it is the steadier of the two.
#include <plist/plist.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/support/LegacyAppChunkBuilder.h"
#include "../tests/support/PeakMemory.h"
#include "PairedTiming.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

#include <chrono>
#include <algorithm>
#include <vector>

namespace {

struct Step {
  double seconds = 0;
  double cpuSeconds = 0;
  double megabytes = 0;
};

double processCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename F>
Step measure(F&& f) {
  brevtest::PeakMemory memory;
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = processCpuSeconds();
  if (!f()) std::abort();
  Step s;
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  s.cpuSeconds = processCpuSeconds() - c0;
  s.megabytes = double(memory.riseBytes()) / (1 << 20);
  return s;
}

constexpr const char* kSteps[] = {"import", "undo", "redo", "save", "reopen"};

std::vector<Step> scaleRun(const std::filesystem::path& root, uint32_t n) {
  const std::string image = (root / ("image" + std::to_string(n) + ".aiff")).string();
  if (!brevtest::writeOlderDiscImage(image, n, 600)) std::abort();
  const std::string package = (root / ("Disc" + std::to_string(n) + ".brevproject")).string();
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  XAudioProjectDocument::setCurrentAudioProject(project);
  if (!project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs)) std::abort();
  Ref<XAudioCDLayout> layout = project->docsListController()->audioCDLayout();
  Ref<UndoManager> undo = layout->undoManager();
  std::vector<Step> steps;
  steps.push_back(measure([&] {
    const bool ok = layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(image).get());
    undo->endEventGroup();
    return ok && layout->numOfAudioCDRegions() == int64_t(n);
  }));
  steps.push_back(measure([&] { return undo->undo() && layout->numOfAudioCDRegions() == 0; }));
  steps.push_back(measure([&] { return undo->redo() && layout->numOfAudioCDRegions() == int64_t(n); }));
  steps.push_back(measure([&] {
    project->setProjectDirty(true);
    return project->saveDocument();
  }));
  project->dispose();
  project = {};
  layout = {};
  undo = {};
  XAudioProjectDocument::setCurrentAudioProject({});
  steps.push_back(measure([&] {
    project = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
    return project && project->docsListController()->audioCDLayout()->numOfAudioCDRegions() == int64_t(n);
  }));
  project->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  // The archive's size against the reader's bounds.
  const std::string count =
      "/usr/bin/python3 -c \"import plistlib,os,sys; p=sys.argv[1]+'/MetaData.plist'; "
      "print('  archive: %d bytes, %d objects' % (os.path.getsize(p), "
      "len(plistlib.load(open(p,'rb'))['\\$objects'])))\" '" +
      package + "'";
  if (std::system(count.c_str()) != 0) std::abort();
  std::printf("  reader's bounds: %zu bytes, %zu objects\n", XAudioDocsListController::archiveLimits().maxBytes,
              XAudioDocsListController::archiveLimits().maxObjects);
  std::filesystem::remove_all(package);
  std::filesystem::remove(image);
  return steps;
}

// One run of n regions in a process of its own, so that the memory
// figures start afresh; false when it failed.
bool runInChild(const std::filesystem::path& root, uint32_t n, std::vector<Step>* steps) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    std::vector<Step> mine;
    {
      SystemLogCapture quiet;
      mine = scaleRun(root, n);
    }
    const ssize_t want = ssize_t(mine.size() * sizeof(Step));
    const bool sent = ::write(fds[1], mine.data(), size_t(want)) == want;
    std::fflush(stdout);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  steps->assign(std::size(kSteps), Step{});
  const ssize_t want = ssize_t(steps->size() * sizeof(Step));
  const bool got = ::read(fds[0], steps->data(), size_t(want)) == want;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got && status == 0;
}

void printSteps(const char* what, uint32_t n, const std::vector<Step>& steps) {
  std::printf("%s%u regions:", what, n);
  for (size_t i = 0; i < steps.size(); ++i)
    std::printf("  %s %.2f s (cpu %.2f) %.0f MB", kSteps[i], steps[i].seconds, steps[i].cpuSeconds, steps[i].megabytes);
  std::printf("\n");
  std::fflush(stdout);
}

// Each field's median over the runs, step by step.
std::vector<Step> medians(const std::vector<std::vector<Step>>& runs) {
  std::vector<Step> m(std::size(kSteps));
  auto median = [&](size_t i, double Step::*field) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r[i].*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (size_t i = 0; i < m.size(); ++i) {
    m[i].seconds = median(i, &Step::seconds);
    m[i].cpuSeconds = median(i, &Step::cpuSeconds);
    m[i].megabytes = median(i, &Step::megabytes);
  }
  return m;
}

int scale(const std::filesystem::path& root, std::vector<uint32_t> sizes, int rounds) {
  if (sizes.empty()) sizes = {150, 500, 1000, 2000};
  // The sizes taken in turn, round after round, so that a busy spell of the
  // machine falls on all of them alike; the medians are compared.
  std::vector<std::vector<std::vector<Step>>> runs(sizes.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < sizes.size(); ++k) {
      std::vector<Step> steps;
      if (!runInChild(root, sizes[k], &steps)) {
        std::fprintf(stderr, "the run of %u regions failed\n", sizes[k]);
        return 1;
      }
      runs[k].push_back(steps);
      printSteps("", sizes[k], steps);
    }
  }
  std::vector<std::vector<Step>> all;
  for (size_t k = 0; k < sizes.size(); ++k) {
    all.push_back(medians(runs[k]));
    printSteps("median of the runs, ", sizes[k], all.back());
  }
  std::printf("per region against %u regions (time, cpu, memory):\n", sizes[0]);
  for (size_t k = 0; k < all.size(); ++k) {
    std::printf("%u:", sizes[k]);
    for (size_t i = 0; i < all[k].size(); ++i) {
      const double per = double(sizes[0]) / sizes[k];
      const double t = all[0][i].seconds > 0 ? all[k][i].seconds * per / all[0][i].seconds : 0;
      const double c = all[0][i].cpuSeconds > 0 ? all[k][i].cpuSeconds * per / all[0][i].cpuSeconds : 0;
      const double m = all[0][i].megabytes > 1 ? all[k][i].megabytes * per / all[0][i].megabytes : 0;
      std::printf("  %s %.2f %.2f %.2f", kSteps[i], t, c, m);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-cdundo-" + std::to_string(::getpid()));
  fs::create_directories(root);
  if (argc > 1 && std::string(argv[1]) == "scale") {
    const fs::path home = root / "home";
    fs::create_directories(home);
    setenv("BREV_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::vector<uint32_t> sizes;
    int rounds = 3;
    for (int i = 2; i < argc; ++i) {
      if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
        rounds = std::max(1, std::atoi(argv[++i]));
      else
        sizes.push_back(uint32_t(std::strtoul(argv[i], nullptr, 10)));
    }
    const int r = scale(root, sizes, rounds);
    fs::remove_all(root);
    return r;
  }
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
  const std::string path = (root / "take.wav").string();
  const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth 0.5 sine 440 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  SystemLogCapture quiet;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setUndoRedoEnabled(false);
  for (int i = 0; i < 99; ++i) {
    Ref<XAudioSelection> part = makeRef<XAudioSelection>(-1, uint64_t(i) * 100, 4410);
    if (!layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), 0, part.get(), {}, true, nullptr, nullptr)) {
      std::fprintf(stderr, "append %d failed\n", i);
      return 1;
    }
  }
  if (layout->numOfCDTracks() != 99) {
    std::fprintf(stderr, "tracks: %lld regions: %lld\n", (long long)layout->numOfCDTracks(),
                 (long long)layout->numOfAudioCDRegions());
    return 1;
  }
  layout->setUndoRedoEnabled(true);

  auto state = [&] {
    Ref<CfDictionary> d = CfDictionary::make(true);
    if (!layout->prepareUndoState(*d, nullptr, nullptr)) std::abort();
    return d;
  };
  // The undo manager keeps the state in memory; the peer writes and parses
  // the same tree (URLs as text) in libplist's binary form.
  std::string why;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(PropertyList::withURLsAsText(state().get()), &why);
  if (bytes.empty()) {
    std::fprintf(stderr, "archive failed: %s\n", why.c_str());
    return 1;
  }
  plist_t tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &tree);
  if (!tree) return 1;

  auto ours = [&] {
    Ref<CfDictionary> d = state();
    if (!layout->doUndoState(*d, nullptr, nullptr)) std::abort();
  };
  auto peer = [&] {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(tree, &out, &length);
    if (!out) std::abort();
    plist_t again = nullptr;
    plist_from_bin(out, length, &again);
    if (!again) std::abort();
    plist_free(again);
    free(out);
  };
  printPairHeader("libplist plist_to_bin and plist_from_bin of the same property list");
  printPair("layout undo state 99 regions + 99 tracks", timePairs(ours, peer, pairs, 1), 3.0);
  std::printf("undo state archive bytes: %zu\n", bytes.size());
  plist_free(tree);
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
  fs::remove_all(root);
  return 0;
}
