/*
 * Makes one chosen file call fail or kill the process, by either of two routes. Without a folder,
 * a FileStepFaults swaps counting wrappers into the call table of SafeFileReplace, and the state
 * lives in this file's plan; with a folder, it arms the shim, which keeps its own counts. Both
 * number the calls of a step from 1. faultCases first runs an operation with no fault to learn
 * those numbers and lists the cases to try, while filesBelow and filesDiffer compare folders
 * before and after.
 */
#include "support/FileStepFaults.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/foundation/SafeFileReplace.h"
#include "support/FileFaultShim.h"

// Resolved only in programs that link the shim.
extern "C" {
// Weak references stay null when no linked library defines them, so the program still links and
// shimLoaded can test the address. They may be called only after that test.
int FileFaultShimArm(const char* folder, int step, int at, int action, int error) __attribute__((weak));
void FileFaultShimDisarm(void) __attribute__((weak));
int FileFaultShimCount(int step) __attribute__((weak));
int FileFaultShimFired(void) __attribute__((weak));
}

namespace brevtest {

namespace {

struct Plan {
  std::array<int, kFileSteps.size()> counts{};
  FileStep step = FileStep::open;
  int at = 0;
  FaultAction action = FaultAction::none;
  int error = EIO;
  bool fired = false;
};

Plan& plan() {
  static Plan p;
  return p;
}

// True when the call must fail without running.
bool before(FileStep s) {
  Plan& p = plan();
  // Counted before the choice, so a call that is made to fail has its number too. Numbers start at
  // 1, so a plan with `at` 0 never fires.
  const int n = ++p.counts[size_t(s)];
  if (p.action == FaultAction::none || s != p.step || n != p.at) return false;
  p.fired = true;
  // SIGKILL cannot be caught: no destructor runs and no buffer is flushed, which leaves the files
  // as they stood at this call.
  if (p.action == FaultAction::killBefore) raise(SIGKILL);
  if (p.action == FaultAction::fail) {
    errno = p.error;
    return true;
  }
  return false;
}

void after(FileStep s) {
  const Plan& p = plan();
  if (p.action == FaultAction::killAfter && p.fired && s == p.step && p.counts[size_t(s)] == p.at) raise(SIGKILL);
}

template <class R, class Call>
R step(FileStep s, Call call) {
  if (before(s)) return R(-1);
  const R r = call();
  // The caller must see the errno of the call itself, whatever runs in between.
  const int e = errno;
  after(s);
  errno = e;
  return r;
}

// Takes the system table, not calls(), which holds these wrappers while a fault object lives;
// going through it would recurse without end.
const SafeFileReplace::Calls& real() { return SafeFileReplace::systemCalls(); }

int fOpen(const char* path, int flags, mode_t mode) {
  return step<int>(FileStep::open, [&] { return real().open(path, flags, mode); });
}
ssize_t fWrite(int fd, const void* bytes, size_t size) {
  return step<ssize_t>(FileStep::write, [&] { return real().write(fd, bytes, size); });
}
// Shares the write count: a write followed by a pwrite makes the pwrite write number 2.
ssize_t fPwrite(int fd, const void* bytes, size_t size, off_t offset) {
  return step<ssize_t>(FileStep::write, [&] { return real().pwrite(fd, bytes, size, offset); });
}
int fFsync(int fd) {
  return step<int>(FileStep::fsync, [&] { return real().fsync(fd); });
}
int fLink(const char* from, const char* to) {
  return step<int>(FileStep::link, [&] { return real().link(from, to); });
}
int fRename(const char* from, const char* to) {
  return step<int>(FileStep::rename, [&] { return real().rename(from, to); });
}
int fUnlink(const char* path) {
  return step<int>(FileStep::unlink, [&] { return real().unlink(path); });
}

// Indexed by FileStep, so the order must be that of the enum; the assertion below checks only the
// lengths.
constexpr const char* kNames[] = {"open", "write", "fsync", "link", "rename", "unlink", "close"};
// The shim's read step comes after these and has no FileStep.
static_assert(std::size(kNames) == kFileSteps.size() && int(kFileSteps.size()) == kFileFaultShimRead);

}  // namespace

const char* fileStepName(FileStep s) { return kNames[size_t(s)]; }

bool fileStepNamed(const char* name, FileStep* s) {
  for (FileStep k : kFileSteps)
    if (name && std::strcmp(name, fileStepName(k)) == 0) {
      *s = k;
      return true;
    }
  return false;
}

FileStepFaults::FileStepFaults() : FileStepFaults(FileStep::open, 0, FaultAction::none) {}

FileStepFaults::FileStepFaults(FileStep s, int at, FaultAction action, int error) {
  plan() = Plan{};
  plan().step = s;
  plan().at = at;
  plan().action = action;
  plan().error = error;
  // Filled by position. The table has no close, so on this route the close count stays 0; only the
  // shim sees that step.
  SafeFileReplace::calls() = SafeFileReplace::Calls{fOpen, fWrite, fPwrite, fFsync, fLink, fRename, fUnlink};
}

FileStepFaults::FileStepFaults(const std::string& folder)
    : FileStepFaults(folder, FileStep::open, 0, FaultAction::none) {}

FileStepFaults::FileStepFaults(const std::string& folder, FileStep s, int at, FaultAction action, int error)
    : shim_(true) {
  if (!shimLoaded()) {
    std::fprintf(stderr, "FileStepFaults: the program does not link brev_filefaultshim\n");
    std::abort();
  }
  // Indexed by FaultAction, so its order must follow that enum. The step needs no such table, as
  // its numbers are the shim's own.
  constexpr int kActions[] = {kFileFaultShimNone, kFileFaultShimFail, kFileFaultShimKillBefore,
                              kFileFaultShimKillAfter};
  if (FileFaultShimArm(folder.c_str(), int(s), at, kActions[size_t(action)], error) != 0) {
    std::fprintf(stderr, "FileStepFaults: no folder %s\n", folder.c_str());
    std::abort();
  }
}

FileStepFaults::~FileStepFaults() {
  if (shim_) {
    FileFaultShimDisarm();
    return;
  }
  // Restores the system calls, not the table found at construction, so these objects do not nest.
  SafeFileReplace::calls() = SafeFileReplace::systemCalls();
  plan().action = FaultAction::none;
}

int FileStepFaults::count(FileStep s) const { return shim_ ? FileFaultShimCount(int(s)) : plan().counts[size_t(s)]; }
bool FileStepFaults::fired() const { return shim_ ? FileFaultShimFired() != 0 : plan().fired; }

bool FileStepFaults::shimLoaded() { return FileFaultShimArm != nullptr; }

std::string describe(const FaultCase& c) {
  return std::string(fileStepName(c.step)) + " " + std::to_string(c.at) + " fails with " + std::strerror(c.error);
}

// The case numbers hold only if `run` makes the same calls each time. The inner block ends the
// counting before the cases are built.
std::vector<FaultCase> faultCases(const std::string& folders, const std::function<void()>& run,
                                  const std::vector<FileStep>& steps, const std::vector<int>& errors, int most) {
  std::array<int, kFileSteps.size()> counts{};
  {
    FileStepFaults counting(folders);
    run();
    for (FileStep s : steps) counts[size_t(s)] = counting.count(s);
  }
  std::vector<FaultCase> cases;
  for (FileStep s : steps) {
    const int n = counts[size_t(s)];
    std::vector<int> picked;
    if (n <= most) {
      for (int at = 1; at <= n; ++at) picked.push_back(at);
    } else {
      // Spreads the picks evenly and keeps the first and last call: with n 10 and most 4 they are
      // 1, 4, 7 and 10.
      for (int k = 0; k < most; ++k) picked.push_back(1 + int((long(n - 1) * k) / (most - 1)));
    }
    for (int e : errors)
      for (int at : picked) cases.push_back({s, at, e});
  }
  return cases;
}

std::string causeWords(int error) { return error == ENOSPC ? "The disk is full" : std::strerror(error); }

std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = std::filesystem::relative(it->path(), folder).string();
    // Asked first because is_regular_file follows links, and a link to a file would otherwise be
    // recorded by its target's bytes.
    if (it->is_symlink()) {
      files[name] = "link to " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      // The trailing slash records a folder even when it is empty.
      files[name + "/"] = "";
    }
  }
  return files;
}

// Empty when both sides match. A change of content alone still shows, as in "changed a.wav (10 ->
// 10 bytes); ".
std::string filesDiffer(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  std::string out;
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end())
      out += "missing " + name + "; ";
    else if (it->second != bytes)
      out += "changed " + name + " (" + std::to_string(bytes.size()) + " -> " + std::to_string(it->second.size()) +
             " bytes); ";
  }
  for (const auto& [name, bytes] : actual)
    if (!expected.count(name)) out += "added " + name + " (" + std::to_string(bytes.size()) + " bytes); ";
  return out;
}

}  // namespace brevtest
