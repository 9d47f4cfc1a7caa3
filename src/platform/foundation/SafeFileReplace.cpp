#include "platform/foundation/SafeFileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/SystemLog.h"

namespace {

int sysOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t sysWrite(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); }
ssize_t sysPwrite(int fd, const void* bytes, size_t size, off_t offset) { return ::pwrite(fd, bytes, size, offset); }
int sysFsync(int fd) { return ::fsync(fd); }
int sysLink(const char* from, const char* to) { return ::link(from, to); }
int sysRename(const char* from, const char* to) { return ::rename(from, to); }
int sysUnlink(const char* path) { return ::unlink(path); }

constexpr SafeFileReplace::Calls kSystemCalls{sysOpen, sysWrite, sysPwrite, sysFsync, sysLink, sysRename, sysUnlink};
constexpr size_t kCopyBlock = 1 << 20;

// ---- who wrote a hidden file ----

// Start of a process in milliseconds since 1970, from the kernel's record;
// 0 when it cannot be read (no such process, no /proc).
uint64_t processStart(pid_t pid) {
  static const uint64_t bootSeconds = [] {
    std::ifstream in("/proc/stat");
    std::string key;
    uint64_t value = 0;
    while (in >> key) {
      if (key == "btime") {
        in >> value;
        return value;
      }
      in.ignore(1 << 16, '\n');
    }
    return uint64_t(0);
  }();
  static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (bootSeconds == 0 || ticksPerSecond <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name may hold spaces and brackets: fields count from its end.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  // After the name come the state (field 3) ... start time (field 22).
  for (int i = 3; i <= 22; ++i)
    if (!(rest >> field)) return 0;
  const uint64_t ticks = std::strtoull(field.c_str(), nullptr, 10);
  return bootSeconds * 1000 + ticks * 1000 / uint64_t(ticksPerSecond);
}

// Looked up again in a forked child, whose names must carry its own start.
uint64_t ownStart() {
  static std::atomic<pid_t> cachedPid{0};
  static std::atomic<uint64_t> cachedStart{0};
  const pid_t self = getpid();
  if (cachedPid.load() != self) {
    const uint64_t s = processStart(self);
    cachedStart.store(s ? s : 1);  // never 0, which reads as "unknown"
    cachedPid.store(self);
  }
  return cachedStart.load();
}

// Hidden files of this process still in use; the sweep leaves them alone.
std::mutex& inUseGuard() {
  static std::mutex m;
  return m;
}
std::set<std::string>& inUse() {
  static auto* s = new std::set<std::string>;  // used while statics are torn down
  return *s;
}
void markInUse(const std::string& path) {
  std::lock_guard<std::mutex> g(inUseGuard());
  inUse().insert(path);
}
void markUnused(const std::string& path) {
  std::lock_guard<std::mutex> g(inUseGuard());
  inUse().erase(path);
}
bool isInUse(const std::string& path) {
  std::lock_guard<std::mutex> g(inUseGuard());
  return inUse().count(path) != 0;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Reads "<pid>-<start>-" at the start of a hidden name's tag.
bool parseOwner(std::string_view tag, pid_t* pid, uint64_t* start) {
  uint64_t values[2] = {0, 0};
  for (uint64_t& v : values) {
    size_t n = 0;
    while (n < tag.size() && tag[n] >= '0' && tag[n] <= '9' && n < 20) v = v * 10 + uint64_t(tag[n++] - '0');
    if (n == 0 || n >= tag.size() || tag[n] != '-') return false;
    tag.remove_prefix(n + 1);
  }
  if (values[0] == 0 || values[0] > uint64_t(INT32_MAX)) return false;
  *pid = pid_t(values[0]);
  *start = values[1];
  return true;
}

// Whether a hidden name's tag has the form hiddenNameBeside() gives it:
// "<pid>-<start>-<count>-<hex digits>", then nothing or a suffix from a
// dot. Any other name with the prefix is not one this program made.
bool madeByThisProgram(std::string_view tag) {
  for (int field = 0; field < 3; ++field) {
    size_t n = 0;
    while (n < tag.size() && n <= 20 && tag[n] >= '0' && tag[n] <= '9') ++n;
    if (n == 0 || n > 20 || n >= tag.size() || tag[n] != '-') return false;
    tag.remove_prefix(n + 1);
  }
  size_t n = 0;
  while (n < tag.size() && n <= 8 && std::isxdigit(static_cast<unsigned char>(tag[n]))) ++n;
  return n != 0 && n <= 8 && (n == tag.size() || tag[n] == '.');
}

bool isLeftover(const std::string& path, std::string_view name, const struct stat& st) {
  if (isInUse(path)) return false;
  name.remove_prefix(std::strlen(SafeFileReplace::kPrefix));
  if (!madeByThisProgram(name)) return false;
  pid_t pid = 0;
  uint64_t start = 0;
  if (parseOwner(name, &pid, &start) && pid == getpid() && start == ownStart()) return true;  // ours, unused
  return SafeFileReplace::writerGone(name, st);
}

// Descriptors of dropped files closed on threads of their own.
constexpr uint64_t kReleaseLaterSize = 16u << 20;
struct Releases {
  std::mutex guard;
  std::condition_variable done;
  int pending = 0;
};
Releases& releases() {
  static auto* r = new Releases;  // used while statics are torn down
  return *r;
}
void released() {
  Releases& r = releases();
  {
    std::lock_guard<std::mutex> g(r.guard);
    --r.pending;
  }
  r.done.notify_all();
}
void releaseLater(int fd) {
  {
    std::lock_guard<std::mutex> g(releases().guard);
    ++releases().pending;
  }
  try {
    std::thread([fd] {
      ::close(fd);
      released();
    }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
    released();
  }
}

int syncDescriptor(int fd) {
  int e = 0;
  if (SafeFileReplace::calls().fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

int writeAll(int fd, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t n = SafeFileReplace::calls().write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    size -= size_t(n);
  }
  return 0;
}

// Appends the bytes of the file at `from` to the descriptor.
int copyInto(const std::string& from, int to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::vector<uint8_t> block(kCopyBlock);
  int e = 0;
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      e = errno;
      break;
    }
    if (n == 0) break;
    e = writeAll(to, block.data(), size_t(n));
    if (e) break;
  }
  ::close(in);
  return e;
}

}  // namespace

SafeFileReplace::Calls& SafeFileReplace::calls() {
  static Calls current = kSystemCalls;
  return current;
}

const SafeFileReplace::Calls& SafeFileReplace::systemCalls() { return kSystemCalls; }

SafeFileReplace::SafeFileReplace(std::string destination, std::string_view suffix, Links links)
    : destination_(std::move(destination)) {
  // A followed link stays a link: the file it names is the one replaced.
  struct stat st {};
  if (links == Links::follow && ::lstat(destination_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* target = ::realpath(destination_.c_str(), nullptr)) {
      destination_ = target;
      std::free(target);
    }
  }
  sweepFolderOf(destination_);
  aside_ = hiddenNameBeside(destination_, suffix);
  markInUse(aside_);
}

SafeFileReplace::~SafeFileReplace() {
  (void)finishCommit();
  discard();
}

std::string SafeFileReplace::hiddenNameBeside(const std::string& path, std::string_view suffix) {
  static std::atomic<uint64_t> counter{0};
  static const uint32_t salt = std::random_device{}();
  const uint64_t n = counter.fetch_add(1);
  // Mixed with the counter so names differ also where the salt repeats.
  uint32_t r = salt ^ uint32_t(n * 0x9E3779B97F4A7C15ull >> 32);
  char name[96];
  std::snprintf(name, sizeof name, "%s%d-%llu-%llu-%08x", kPrefix, int(getpid()),
                static_cast<unsigned long long>(ownStart()), static_cast<unsigned long long>(n), r);
  std::string folder = folderOf(path);
  if (folder != "/") folder += '/';
  return folder + name + std::string(suffix);
}

int SafeFileReplace::create() {
  if (fd_ >= 0 || created_ || committed_) return EINVAL;
  fd_ = calls().open(aside_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return errno;
  created_ = true;
  return 0;
}

int SafeFileReplace::reserve() {
  const int e = create();
  if (e) return e;
  return closeFd();
}

int SafeFileReplace::write(const void* bytes, size_t size) {
  if (fd_ < 0) return EBADF;
  return writeAll(fd_, bytes, size);
}

int SafeFileReplace::createCopyOf(const std::string& from) {
  int e = create();
  if (e == 0) e = copyInto(from, fd_);
  return e;
}

int SafeFileReplace::closeFd() {
  if (fd_ < 0) return 0;
  const int e = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return e;
}

int SafeFileReplace::flush() {
  // Flushed through a descriptor of the name: another writer may have put
  // a new file under it since create().
  int e = closeFd();
  if (e == 0) {
    fd_ = calls().open(aside_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd_ < 0) e = errno;
  }
  if (e == 0) {
    e = syncDescriptor(fd_);
    fd_ = -1;
  }
  if (e == 0) flushedByWriter_ = true;
  return e;
}

int SafeFileReplace::commit() {
  if (committed_) return EINVAL;
  const size_t slash = destination_.rfind('/');
  const bool hiddenDestination =
      isHiddenName(slash == std::string::npos ? destination_ : destination_.substr(slash + 1));
  int e = 0;
  if (flushedByWriter_ || hiddenDestination || flushNotNeeded_) {
    // A hidden destination's content only matters once it is renamed in
    // turn, and that commit flushes it.
    e = closeFd();
  } else {
    e = flush();
  }
  const bool flushFolder = !hiddenDestination && !flushNotNeeded_;
  std::string kept;
  bool replacing = false;
  if (e == 0) {
    struct stat st {};
    // A link replaced as it is lends no permissions.
    if (::lstat(destination_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      (void)::chmod(aside_.c_str(), st.st_mode & 07777);
      replacing = true;
      // The old file stays reachable until the folder is flushed, to be
      // put back if it is not; where the file system has no hard links it
      // cannot be, and the new file stays.
      if (flushFolder) {
        const std::string name = hiddenNameBeside(destination_, ".keep");
        markInUse(name);
        if (calls().link(destination_.c_str(), name.c_str()) == 0)
          kept = name;
        else
          markUnused(name);
      }
    }
    // A hidden destination needs no atomic replace, and a rename over a file
    // makes the file system write the renamed one out at once (to be flushed
    // anyway later, by the commit of the destination).
    // Nor does an empty file that only held the name for a copy that can be
    // made again.
    if (hiddenDestination || (flushNotNeeded_ && replacing && st.st_size == 0))
      (void)calls().unlink(destination_.c_str());
    if (calls().rename(aside_.c_str(), destination_.c_str()) != 0) e = errno;
  }
  if (e) {
    (void)dropKept(kept);
    discard();
    return e;
  }
  committed_ = true;
  markUnused(aside_);
  if (!flushFolder) return 0;
  kept_ = std::move(kept);
  replacing_ = replacing;
  folderFlushPending_ = true;
  if (folderFlushDeferred_) return 0;
  return finishCommit();
}

int SafeFileReplace::finishCommit() {
  if (!folderFlushPending_) return 0;
  folderFlushPending_ = false;
  const std::string kept = std::exchange(kept_, {});
  // Until the folder is on the disk, the rename may be lost: a failed
  // flush fails the commit, with the old file (or none) back in place.
  if (const int flushed = syncFolderOf(destination_)) {
    SystemLogf("WARNING: the folder of %s was not flushed: %s", destination_.c_str(), std::strerror(flushed));
    if (!kept.empty()) {
      if (restoreKept(kept, destination_) == 0) return flushed;
    } else if (!replacing_ && calls().unlink(destination_.c_str()) == 0) {
      (void)syncFolderOf(destination_);
      return flushed;
    }
    (void)dropKept(kept);
    return 0;
  }
  (void)dropKept(kept);
  return 0;
}

void SafeFileReplace::discard() {
  closeFd();
  if (!committed_ && !aside_.empty()) {
    // Also when another writer created the file without reserve().
    (void)calls().unlink(aside_.c_str());
    markUnused(aside_);
    aside_.clear();
  }
}

int SafeFileReplace::writeFile(const std::string& path, const void* bytes, size_t size) {
  SafeFileReplace r(path);
  int e = r.create();
  if (e == 0) e = r.write(bytes, size);
  if (e == 0) e = r.commit();
  return e;
}

int SafeFileReplace::copyFile(const std::string& from, const std::string& to, Links links) {
  SafeFileReplace r(to, {}, links);
  int e = r.createCopyOf(from);
  if (e == 0) e = r.commit();
  return e;
}

int SafeFileReplace::keepOld(const std::string& path, std::string* kept) {
  if (!kept) return EINVAL;
  kept->clear();
  const std::string name = hiddenNameBeside(path, ".keep");
  markInUse(name);
  if (calls().link(path.c_str(), name.c_str()) == 0) {
    *kept = name;
    return 0;
  }
  int e = errno;
  // File systems without hard links get a copy.
  if (e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS) {
    const int fd = calls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      e = errno;
    } else {
      e = copyInto(path, fd);
      const int s = syncDescriptor(fd);
      if (e == 0) e = s;
      if (e == 0) {
        *kept = name;
        return 0;
      }
      (void)calls().unlink(name.c_str());
    }
  }
  markUnused(name);
  return e;
}

int SafeFileReplace::restoreKept(const std::string& kept, const std::string& path) {
  if (kept.empty()) return EINVAL;
  if (calls().rename(kept.c_str(), path.c_str()) != 0) return errno;
  markUnused(kept);
  (void)syncFolderOf(path);
  return 0;
}

int SafeFileReplace::dropKept(const std::string& kept) {
  if (kept.empty()) return 0;
  // A large file is held open while its name goes: the file system frees
  // its content when the last descriptor closes, which a thread of its own
  // does, so the caller does not wait for it.
  int held = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  if (held >= 0 && (::fstat(held, &st) != 0 || st.st_size < off_t(kReleaseLaterSize))) {
    ::close(held);
    held = -1;
  }
  const int e = calls().unlink(kept.c_str()) == 0 ? 0 : errno;
  // Left over on failure: no longer in use, so the next sweep takes it.
  markUnused(kept);
  if (held >= 0) releaseLater(held);
  return e;
}

void SafeFileReplace::finishReleases() {
  Releases& r = releases();
  std::unique_lock<std::mutex> lock(r.guard);
  r.done.wait(lock, [&] { return r.pending == 0; });
}

int SafeFileReplace::syncFolderOf(const std::string& path) {
  const int fd = calls().open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  return syncDescriptor(fd);
}

bool SafeFileReplace::isHiddenName(std::string_view fileName) {
  return fileName.size() > std::strlen(kPrefix) && fileName.substr(0, std::strlen(kPrefix)) == kPrefix;
}

size_t SafeFileReplace::sweep(const std::string& folder) {
  const std::string base = folder.empty() ? "." : folder;
  DIR* d = ::opendir(base.c_str());
  if (!d) return 0;
  std::vector<std::string> doomed;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name(entry->d_name);
    if (!isHiddenName(name)) continue;
    struct stat st {};
    // Only plain files: a link or folder of that name is not ours to judge.
    if (::fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string path = base == "/" ? "/" : base + "/";
    path += name;
    if (isLeftover(path, name, st)) doomed.push_back(std::move(path));
  }
  ::closedir(d);
  size_t removed = 0;
  for (const std::string& p : doomed)
    if (calls().unlink(p.c_str()) == 0) ++removed;
  return removed;
}

std::string SafeFileReplace::writerTag() {
  return std::to_string(getpid()) + "-" + std::to_string(static_cast<unsigned long long>(ownStart()));
}

bool SafeFileReplace::writerGone(std::string_view tag, const struct stat& st) {
  pid_t pid = 0;
  uint64_t start = 0;
  if (!parseOwner(tag, &pid, &start)) {
    // Not a name this program makes any more: gone once older than this run.
    return uint64_t(st.st_mtim.tv_sec) * 1000 + uint64_t(st.st_mtim.tv_nsec) / 1000000 < ownStart();
  }
  if (pid == getpid() && start == ownStart()) return false;
  const bool alive = ::kill(pid, 0) == 0 || errno == EPERM;
  if (!alive) return true;
  const uint64_t running = processStart(pid);
  // An unreadable start time is taken as the writer's: never remove what may be in use.
  return running != 0 && running != start;
}

size_t SafeFileReplace::sweepFolderOf(const std::string& path) { return sweep(folderOf(path)); }
