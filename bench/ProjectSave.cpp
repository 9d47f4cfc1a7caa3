// A plain save of a project of 1,000 imported audio files against `cp -al`
// of its package, alternated in one run (goal: at most 2 times its time),
// and the peak memory the saves add at a quarter of the audio and at all of
// it (goal: the same, whatever the audio's size).
//
//   brev_bench_ProjectSave [megabytes=200] [pairs=5] [folder=$TMPDIR]
//
// The full goal is 2,000 megabytes; the default keeps the run near a minute.

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 1000;

long peakKilobytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A mono 16-bit CAF file of about `bytes` bytes of a ramp.
bool writeCaf(const std::string& path, size_t bytes) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> block(65536);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<short>(i * 7);
  size_t frames = bytes / 2;
  while (frames > 0) {
    const size_t n = std::min(frames, block.size());
    sf_writef_short(f, block.data(), sf_count_t(n));
    frames -= n;
  }
  sf_close(f);
  return true;
}

struct Project {
  Ref<XAudioProjectDocument> document;
  std::string package;
};

Project makeProject(const std::string& folder, const std::string& name, size_t totalBytes) {
  Project p;
  p.package = folder + "/" + name + ".brevproject";
  p.document = XAudioProjectDocument::init();
  XAudioProjectDocument::setCurrentAudioProject(p.document);
  p.document->saveToURL(CfURL::fromFilePath(p.package, true).get(), Document::SaveOperation::saveAs);
  Ref<XAudioDocsListController> list = p.document->docsListController();
  const std::string audio = p.package + "/AudioFiles";
  for (int i = 0; i < kItems; ++i) {
    const std::string file = audio + "/take " + std::to_string(i) + ".caf";
    if (!writeCaf(file, totalBytes / kItems)) std::exit(3);
    list->addAudioFile(CfURL::fromFilePath(file).get());
  }
  // On disk and in the page cache, as a project the user opened is.
  std::system("sync");
  if (!p.document->saveDocument()) std::exit(4);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string base = argc > 3 ? argv[3] : fs::temp_directory_path().string();
  const std::string folder = base + "/brev-bench-projectsave-" + std::to_string(::getpid());
  fs::create_directories(folder);
  const std::string home = folder + "/home";
  fs::create_directories(home);
  setenv("BREV_HOME", home.c_str(), 1);

  // Memory first, at a quarter of the audio and at all of it.
  long added[2] = {0, 0};
  const size_t sizes[2] = {megabytes / 4, megabytes};
  for (int s = 0; s < 2; ++s) {
    Project p = makeProject(folder, "memory" + std::to_string(s), sizes[s] << 20);
    const long before = peakKilobytes();
    p.document->setProjectDirty(true);
    p.document->saveDocument();
    added[s] = peakKilobytes() - before;
    p.document->dispose();
    fs::remove_all(p.package);
  }

  Project p = makeProject(folder, "Timed", megabytes << 20);
  const std::string copy = folder + "/Copy.brevproject";
  const std::string command = "cp -al '" + p.package + "' '" + copy + "'";
  const PairedTiming t = timePairs(
      [&] {
        p.document->setProjectDirty(true);
        if (!p.document->saveDocument()) std::exit(5);
      },
      [&] {
        fs::remove_all(copy);
        if (std::system(command.c_str()) != 0) std::exit(6);
      },
      pairs, 1);
  std::printf("project of %d files, %zu MB: save %.1f ms, cp -al %.1f ms, ratio %.2f (goal <= 2)\n", kItems, megabytes,
              t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  std::printf("peak memory the save adds: %ld kB at %zu MB, %ld kB at %zu MB\n", added[0], sizes[0], added[1],
              sizes[1]);
  p.document->dispose();
  fs::remove_all(folder);
  return 0;
}
