// The in-place save of a 10-minute stereo 24-bit WAV (written under a hidden
// name, flushed, renamed over the file) against cp of the same file plus a
// flush of the copy and its folder, alternated in one run. Prints both
// medians and the median of the per-pair ratios (goal: at most 1.2).
//
// Both sides start from the same state: the file saved and the file copied
// are in the page cache and already on disk (flushed after the bench made
// them), as a file the user opens is, and the file system holds no pending
// release of a removed file (the folder is flushed after each removal: the
// bench's own, and the old content the save frees behind it), so that
// neither measurement pays for what the bench itself wrote or removed.
//
//   brev_bench_SafeSave [pairs=5] [folder=$TMPDIR]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "platform/foundation/SafeFileReplace.h"

namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

int run(const std::string& command) { return std::system(command.c_str()); }

// The file's (or folder's) bytes and its folder's entry on disk, and
// still in the cache.
bool flushed(const std::string& path) {
  for (const std::string& p : {path, fs::path(path).parent_path().string()}) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  std::string tmpl = (base / "brev-bench-save-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = tmpl;
  setenv("BREV_HOME", dir.c_str(), 1);
  const std::string source = (dir / "source.wav").string();
  const std::string doc = (dir / "doc.wav").string();
  const std::string copy = (dir / "copy.wav").string();
  if (run("sox -n -r 44100 -c 2 -b 24 " + source + " synth 600 sine 440 sine 661 vol 0.5") != 0) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  if (!flushed(source)) {
    std::perror("fsync");
    return 1;
  }
  std::printf("file: %.1f MB, %d pairs; both files cached and on disk, no release pending, before each pair\n",
              double(fs::file_size(source)) / 1e6, pairs);
  std::vector<double> saves, copies, ratios;
  for (int i = 0; i < pairs; ++i) {
    fs::copy_file(source, doc, fs::copy_options::overwrite_existing);
    if (!flushed(doc)) {
      std::perror("fsync");
      return 1;
    }
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(doc).get(), 3);
    if (!f) {
      std::fprintf(stderr, "cannot open %s\n", doc.c_str());
      return 1;
    }
    f->addGenericMarker(makeRef<XAudioMarker>(44100 * (i + 1), CfString::fromUTF8("m"), -1, 0));
    Ref<XError> error;
    auto t0 = std::chrono::steady_clock::now();
    const bool saved = f->saveChanges(&error);
    const double save = seconds(std::chrono::steady_clock::now() - t0);
    f->dispose();
    // The old content is freed behind the save: not while cp is timed.
    SafeFileReplace::finishReleases();
    if (!flushed(dir.string())) {
      std::perror("fsync");
      return 1;
    }
    if (!saved) {
      std::fprintf(stderr, "save failed\n");
      return 1;
    }

    fs::remove(copy);
    if (!flushed(dir.string())) {
      std::perror("fsync");
      return 1;
    }
    t0 = std::chrono::steady_clock::now();
    if (run("cp " + source + " " + copy + " && sync " + copy + " " + dir.string()) != 0) return 1;
    const double cp = seconds(std::chrono::steady_clock::now() - t0);

    saves.push_back(save);
    copies.push_back(cp);
    ratios.push_back(save / cp);
    std::printf("pair %d: save %.3f s, cp+sync %.3f s, ratio %.2f\n", i + 1, save, cp, save / cp);
  }
  std::printf("median: save %.3f s, cp+sync %.3f s, ratio %.2f (goal <= 1.2)\n", median(saves), median(copies),
              median(ratios));
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
