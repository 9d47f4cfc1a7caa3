#include "project/XProjectPackageLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "platform/foundation/SystemLog.h"

namespace {

// The lock files this process holds: a second descriptor of one of them
// would be refused by our own lock, which is no other copy's.
std::mutex gHeldGuard;
std::set<std::pair<dev_t, ino_t>>& heldHere() {
  static std::set<std::pair<dev_t, ino_t>> held;
  return held;
}

bool isHeldHere(dev_t dev, ino_t ino) {
  std::lock_guard<std::mutex> g(gHeldGuard);
  return heldHere().count({dev, ino}) != 0;
}

std::string lockPath(const std::string& package) { return package + "/" + XProjectPackageLock::kFileName; }

XProjectPackageLock::Holder readHolder(int fd) {
  XProjectPackageLock::Holder holder;
  char text[256] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return holder;
  std::istringstream in(std::string(text, static_cast<size_t>(n)));
  in >> holder.pid >> holder.host;
  if (holder.pid < 0) holder.pid = 0;
  return holder;
}

void writeHolder(int fd) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  const std::string text = std::to_string(::getpid()) + " " + host + "\n";
  // The record only names the holder for a message; the lock is what counts.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    SystemLogf("[XProjectPackageLock] the holder could not be recorded: %s", std::strerror(errno));
}

}  // namespace

XProjectPackageLock::~XProjectPackageLock() { release(); }

XProjectPackageLock::Result XProjectPackageLock::acquire(const std::string& package, Holder* holder) {
  release();
  const std::string path = lockPath(package);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    SystemLogf("[XProjectPackageLock] %s cannot be locked: %s", package.c_str(), std::strerror(errno));
    return Result::unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (holder) *holder = readHolder(fd);
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::heldElsewhere;
    SystemLogf("[XProjectPackageLock] %s cannot be locked: %s", package.c_str(), std::strerror(e));
    return Result::unavailable;
  }
  writeHolder(fd);
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  package_ = package;
  std::lock_guard<std::mutex> g(gHeldGuard);
  heldHere().insert({dev_, ino_});
  return Result::acquired;
}

XProjectPackageLock::Result XProjectPackageLock::follow(const std::string& package) {
  struct stat st {};
  if (fd_ >= 0 && ::lstat(lockPath(package).c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
    package_ = package;
    return Result::acquired;
  }
  return acquire(package);
}

void XProjectPackageLock::release() {
  if (fd_ < 0) return;
  {
    std::lock_guard<std::mutex> g(gHeldGuard);
    heldHere().erase({dev_, ino_});
  }
  // Closing the last descriptor drops the lock; the file stays, so a copy
  // waiting on it never locks a name that was just unlinked.
  ::close(fd_);
  fd_ = -1;
  dev_ = 0;
  ino_ = 0;
  package_.clear();
}

bool XProjectPackageLock::heldElsewhere(const std::string& package, Holder* holder) {
  const int fd = ::open(lockPath(package).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool elsewhere = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !isHeldHere(st.st_dev, st.st_ino)) {
    // A shared lock is refused only while someone holds the exclusive one.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      elsewhere = errno == EWOULDBLOCK;
      if (elsewhere && holder) *holder = readHolder(fd);
    }
  }
  ::close(fd);
  return elsewhere;
}
