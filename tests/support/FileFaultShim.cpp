// Stands in front of the C library's file calls (as a library a test program
// links, or through LD_PRELOAD for a program run whole): while armed, the
// calls on files inside one folder are counted per kind, and the chosen call
// of the chosen kind fails with the chosen errno, or ends the process with
// SIGKILL just before or just after it runs. Unarmed, every call goes
// straight through. Whatever writes the files (libsndfile, Qt, the encoder,
// our own code) is seen the same way.
//
// Armed from code through FileFaultShimArm, or at load from the environment:
// BREV_FAULT_FOLDER (folders separated by colons), BREV_FAULT_STEP (a name of FileStepFaults),
// BREV_FAULT_AT (counting from 1), BREV_FAULT_ACTION (fail, killBefore,
// killAfter) and BREV_FAULT_ERRNO (a number, EIO when missing).
// BREV_FAULT_TRACE names each counted call on standard error, with its
// caller's stack.

#include "support/FileFaultShim.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Kept plain: calls come before and after the program's static objects live.
constexpr int kMaxFolders = 4;

struct Plan {
  std::atomic<int> armed{0};
  char folders[kMaxFolders][PATH_MAX];
  size_t folderLengths[kMaxFolders];
  int numOfFolders;
  int step;
  int at;
  int action;
  int error;
  std::atomic<int> fired{0};
  std::atomic<int> counts[kFileFaultShimSteps];
};
Plan gPlan;
pthread_mutex_t gGuard = PTHREAD_MUTEX_INITIALIZER;

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

#define REAL(name) static auto real_##name = real<decltype(&::name)>(#name)

// Whether a resolved path lies inside an armed folder.
bool inFolder(const char* resolved) {
  for (int i = 0; i < gPlan.numOfFolders; ++i) {
    const size_t n = gPlan.folderLengths[i];
    if (strncmp(resolved, gPlan.folders[i], n) == 0 && (resolved[n] == '/' || resolved[n] == 0)) return true;
  }
  return false;
}

bool fdInFolder(int fd) {
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const int saved = errno;
  const ssize_t n = readlink(link, target, sizeof target - 1);
  errno = saved;
  if (n <= 0) return false;
  target[n] = 0;
  return inFolder(target);
}

// A path that may not exist yet: its folder resolved, its name kept.
bool pathInFolder(int dirfd, const char* path) {
  if (!path) return false;
  char joined[2 * PATH_MAX];
  if (path[0] == '/' || dirfd == AT_FDCWD) {
    snprintf(joined, sizeof joined, "%s", path);
  } else {
    char link[64];
    char base[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    if (n <= 0) return false;
    base[n] = 0;
    snprintf(joined, sizeof joined, "%s/%s", base, path);
  }
  const int saved = errno;
  char folder[2 * PATH_MAX];
  snprintf(folder, sizeof folder, "%s", joined);
  char* slash = strrchr(folder, '/');
  const char* parent = ".";
  if (slash == folder)
    parent = "/";
  else if (slash)
    *slash = 0, parent = folder;
  char resolved[PATH_MAX];
  const bool found = realpath(parent, resolved) != nullptr;
  errno = saved;
  if (!found) return false;
  return inFolder(resolved);
}

// BREV_FAULT_TRACE set: each counted call is named on standard error.
const bool gTrace = getenv("BREV_FAULT_TRACE") != nullptr;

// True when the call must fail without running.
bool before(int step, bool concerned) {
  if (!concerned) return false;
  const int n = gPlan.counts[step].fetch_add(1) + 1;
  const bool chosen = gPlan.action != kFileFaultShimNone && step == gPlan.step && n == gPlan.at;
  if (gTrace) {
    static const char* const kNames[] = {"open", "write", "fsync", "link", "rename", "unlink", "close", "read"};
    char line[64];
    const int length =
        snprintf(line, sizeof line, "[fault shim] %s %d%s\n", kNames[step], n, chosen ? " (chosen)" : "");
    REAL(write);
    (void)!real_write(2, line, size_t(length));
    void* frames[16];
    backtrace_symbols_fd(frames, backtrace(frames, 16), 2);
  }
  if (!chosen) return false;
  gPlan.fired.store(1);
  if (gPlan.action == kFileFaultShimKillBefore) raise(SIGKILL);
  if (gPlan.action == kFileFaultShimFail) {
    errno = gPlan.error;
    return true;
  }
  return false;
}

void after(int step, bool concerned) {
  if (!concerned || gPlan.action != kFileFaultShimKillAfter || !gPlan.fired.load()) return;
  if (step == gPlan.step && gPlan.counts[step].load() == gPlan.at) raise(SIGKILL);
}

bool armed() { return gPlan.armed.load(std::memory_order_acquire) != 0; }

template <class R, class Call>
R guarded(int step, bool concerned, Call call) {
  if (before(step, concerned)) return R(-1);
  const R r = call();
  const int e = errno;
  after(step, concerned);
  errno = e;
  return r;
}

int stepNamed(const char* name) {
  static const char* const kNames[] = {"open", "write", "fsync", "link", "rename", "unlink", "close", "read"};
  for (int i = 0; i < kFileFaultShimSteps; ++i)
    if (name && strcmp(name, kNames[i]) == 0) return i;
  return -1;
}

__attribute__((constructor)) void armFromEnvironment() {
  const char* folder = getenv("BREV_FAULT_FOLDER");
  if (!folder || !*folder) return;
  const char* action = getenv("BREV_FAULT_ACTION");
  int a = kFileFaultShimNone;
  if (action && strcmp(action, "fail") == 0)
    a = kFileFaultShimFail;
  else if (action && strcmp(action, "killBefore") == 0)
    a = kFileFaultShimKillBefore;
  else if (action && strcmp(action, "killAfter") == 0)
    a = kFileFaultShimKillAfter;
  const int step = stepNamed(getenv("BREV_FAULT_STEP"));
  const char* at = getenv("BREV_FAULT_AT");
  const char* error = getenv("BREV_FAULT_ERRNO");
  FileFaultShimArm(folder, step < 0 ? 0 : step, at ? atoi(at) : 0, step < 0 ? kFileFaultShimNone : a,
                   error ? atoi(error) : EIO);
}

}  // namespace

extern "C" {

int FileFaultShimArm(const char* folder, int step, int at, int action, int error) {
  pthread_mutex_lock(&gGuard);
  gPlan.armed.store(0);
  gPlan.numOfFolders = 0;
  bool found = folder != nullptr;
  for (const char* at = folder; found && *at && gPlan.numOfFolders < kMaxFolders;) {
    const char* end = strchr(at, ':');
    const size_t length = end ? size_t(end - at) : strlen(at);
    char one[PATH_MAX];
    snprintf(one, sizeof one, "%.*s", int(length), at);
    char* resolved = gPlan.folders[gPlan.numOfFolders];
    found = realpath(one, resolved) != nullptr;
    if (found) gPlan.folderLengths[gPlan.numOfFolders++] = strlen(resolved);
    at = end ? end + 1 : at + length;
  }
  found = found && gPlan.numOfFolders > 0;
  if (found) {
    gPlan.step = step;
    gPlan.at = at;
    gPlan.action = action;
    gPlan.error = error;
    gPlan.fired.store(0);
    for (auto& c : gPlan.counts) c.store(0);
    gPlan.armed.store(1, std::memory_order_release);
  }
  pthread_mutex_unlock(&gGuard);
  return found ? 0 : -1;
}

void FileFaultShimDisarm(void) { gPlan.armed.store(0, std::memory_order_release); }

int FileFaultShimCount(int step) { return step >= 0 && step < kFileFaultShimSteps ? gPlan.counts[step].load() : 0; }

int FileFaultShimFired(void) { return gPlan.fired.load(); }

// ---- the calls

// The mode an open passes only when it may create the file.
#define MODE_ARGUMENT(flags)             \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list ap;                          \
    va_start(ap, flags);                 \
    mode = mode_t(va_arg(ap, int));      \
    va_end(ap);                          \
  }

int open(const char* path, int flags, ...) {
  REAL(open);
  MODE_ARGUMENT(flags);
  const bool c = armed() && pathInFolder(AT_FDCWD, path);
  return guarded<int>(kFileFaultShimOpen, c, [&] { return real_open(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  REAL(open64);
  MODE_ARGUMENT(flags);
  const bool c = armed() && pathInFolder(AT_FDCWD, path);
  return guarded<int>(kFileFaultShimOpen, c, [&] { return real_open64(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
  REAL(openat);
  MODE_ARGUMENT(flags);
  const bool c = armed() && pathInFolder(dirfd, path);
  return guarded<int>(kFileFaultShimOpen, c, [&] { return real_openat(dirfd, path, flags, mode); });
}

ssize_t read(int fd, void* bytes, size_t size) {
  REAL(read);
  const bool c = armed() && fdInFolder(fd);
  return guarded<ssize_t>(kFileFaultShimRead, c, [&] { return real_read(fd, bytes, size); });
}

ssize_t write(int fd, const void* bytes, size_t size) {
  REAL(write);
  const bool c = armed() && fdInFolder(fd);
  return guarded<ssize_t>(kFileFaultShimWrite, c, [&] { return real_write(fd, bytes, size); });
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  REAL(pwrite);
  const bool c = armed() && fdInFolder(fd);
  return guarded<ssize_t>(kFileFaultShimWrite, c, [&] { return real_pwrite(fd, bytes, size, offset); });
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
  REAL(pwrite64);
  const bool c = armed() && fdInFolder(fd);
  return guarded<ssize_t>(kFileFaultShimWrite, c, [&] { return real_pwrite64(fd, bytes, size, offset); });
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  REAL(writev);
  const bool c = armed() && fdInFolder(fd);
  return guarded<ssize_t>(kFileFaultShimWrite, c, [&] { return real_writev(fd, iov, count); });
}

int fsync(int fd) {
  REAL(fsync);
  const bool c = armed() && fdInFolder(fd);
  return guarded<int>(kFileFaultShimFsync, c, [&] { return real_fsync(fd); });
}

int fdatasync(int fd) {
  REAL(fdatasync);
  const bool c = armed() && fdInFolder(fd);
  return guarded<int>(kFileFaultShimFsync, c, [&] { return real_fdatasync(fd); });
}

// A failed close has closed the descriptor all the same, as the kernel's does.
int close(int fd) {
  REAL(close);
  const bool c = armed() && fdInFolder(fd);
  if (before(kFileFaultShimClose, c)) {
    const int e = errno;
    real_close(fd);
    errno = e;
    return -1;
  }
  const int r = real_close(fd);
  const int e = errno;
  after(kFileFaultShimClose, c);
  errno = e;
  return r;
}

int rename(const char* from, const char* to) {
  REAL(rename);
  const bool c = armed() && (pathInFolder(AT_FDCWD, from) || pathInFolder(AT_FDCWD, to));
  return guarded<int>(kFileFaultShimRename, c, [&] { return real_rename(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL(renameat);
  const bool c = armed() && (pathInFolder(fromDir, from) || pathInFolder(toDir, to));
  return guarded<int>(kFileFaultShimRename, c, [&] { return real_renameat(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  REAL(renameat2);
  const bool c = armed() && (pathInFolder(fromDir, from) || pathInFolder(toDir, to));
  return guarded<int>(kFileFaultShimRename, c, [&] { return real_renameat2(fromDir, from, toDir, to, flags); });
}

int link(const char* from, const char* to) {
  REAL(link);
  const bool c = armed() && pathInFolder(AT_FDCWD, to);
  return guarded<int>(kFileFaultShimLink, c, [&] { return real_link(from, to); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  REAL(linkat);
  const bool c = armed() && pathInFolder(toDir, to);
  return guarded<int>(kFileFaultShimLink, c, [&] { return real_linkat(fromDir, from, toDir, to, flags); });
}

int unlink(const char* path) {
  REAL(unlink);
  const bool c = armed() && pathInFolder(AT_FDCWD, path);
  return guarded<int>(kFileFaultShimUnlink, c, [&] { return real_unlink(path); });
}

int unlinkat(int dirfd, const char* path, int flags) {
  REAL(unlinkat);
  const bool c = armed() && pathInFolder(dirfd, path);
  return guarded<int>(kFileFaultShimUnlink, c, [&] { return real_unlinkat(dirfd, path, flags); });
}

}  // extern "C"
