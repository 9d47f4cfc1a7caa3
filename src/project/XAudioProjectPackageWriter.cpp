/*
 * The setters merely collect what the package is to hold; write() then sweeps leftovers, makes the
 * hidden folder and runs build() and exchangeIntoPlace() on it. build() goes through files,
 * folders, other members and flushing in that order, with fillFolder() and copyTree() placing the
 * entries. While building, the first errno other than 0 ends the work and travels up to write(),
 * which removes the hidden folder. The step hook, gLinksRefused and gFlushing are shared by every
 * writer in the process.
 */
#include "project/XAudioProjectPackageWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/foundation/SafeFileReplace.h"
#include "project/XProjectPackageLock.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {

std::function<int(XAudioProjectPackageWriter::Step)>& stepHook() {
  static std::function<int(XAudioProjectPackageWriter::Step)> hook;
  return hook;
}

std::atomic<bool> gLinksRefused{false};

// Whether the package being written is flushed, for the length of a write.
bool gFlushing = true;

// With flushing off the condition is true before fsync is reached, so the result is 0 and errno is
// not looked at.
int flush(int fd) { return !gFlushing || SafeFileReplace::calls().fsync(fd) == 0 ? 0 : errno; }

int step(XAudioProjectPackageWriter::Step s) {
  auto& hook = stepHook();
  return hook ? hook(s) : 0;
}

// A bare name such as "Song" has an empty parent; "." keeps the paths built from it in the current
// directory instead of at "/".
std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

int syncPath(const std::string& path, bool directory) {
  if (!gFlushing) return 0;
  const int fd = SafeFileReplace::calls().open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  // The errno is taken before close(), which may overwrite it.
  const int r = SafeFileReplace::calls().fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return r;
}

// Reaches data that was linked rather than written here, for which no descriptor was open to
// fsync.
int syncFileSystemOf(const std::string& path) {
  if (!gFlushing) return 0;
  const int fd = SafeFileReplace::calls().open(path.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int r = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  return r;
}

// write() may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers the 6
// from offset 4. A result of 0 becomes EIO, as retrying it could loop forever.
int writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = SafeFileReplace::calls().write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int writeNewFile(const std::string& path, const uint8_t* bytes, size_t size) {
  // O_EXCL makes a name that is already there fail with EEXIST, so the same member set twice fails
  // the write instead of overwriting the first.
  const int fd = SafeFileReplace::calls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int r = writeAll(fd, bytes, size);
  if (r == 0) r = flush(fd);
  ::close(fd);
  return r;
}

// Block by block, so the size of the audio never decides the memory used.
int streamFile(const std::string& from, const std::string& to, mode_t mode) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  // The mask drops the file type and set-id bits of st_mode: 0100644 becomes 0644, which the umask
  // may narrow further.
  const int out = SafeFileReplace::calls().open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  constexpr size_t kBlock = size_t(1) << 20;
  std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
  int r = 0;
  for (;;) {
    const ssize_t n = ::read(in, block.get(), kBlock);
    if (n < 0) {
      if (errno == EINTR) continue;
      r = errno;
      break;
    }
    if (n == 0) break;
    r = writeAll(out, block.get(), static_cast<size_t>(n));
    if (r != 0) break;
  }
  if (r == 0) r = flush(out);
  ::close(out);
  ::close(in);
  return r;
}

// These errors mean that a link cannot be made here although a copy may still work. Others, such
// as ENOSPC or EEXIST, would meet the copy too and go back to the caller.
bool linkRefusedByFileSystem(int e) {
  return e == EXDEV || e == EPERM || e == EMLINK || e == ENOTSUP || e == EOPNOTSUPP;
}

int linkOrStream(const std::string& from, const std::string& to, mode_t mode) {
  if (!gLinksRefused.load()) {
    // A linked file may be a copy that was never flushed (a fresh import):
    // the flush step syncs the whole file system once for all of them,
    // which costs one journal commit instead of one per file.
    if (SafeFileReplace::calls().link(from.c_str(), to.c_str()) == 0) return 0;
    if (!linkRefusedByFileSystem(errno)) return errno;
  }
  return streamFile(from, to, mode);
}

int copyLink(const std::string& from, const std::string& to) {
  // readlink() adds no terminator; the one extra byte leaves room for it even when the target
  // fills PATH_MAX. The target text is copied unresolved, so a dangling link is copied as well.
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t n = ::readlink(from.c_str(), target.data(), PATH_MAX);
  if (n < 0) return errno;
  target[static_cast<size_t>(n)] = 0;
  return ::symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
}

int makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno; }

bool isOwnHiddenName(const std::string& name) {
  return name.rfind(XAudioProjectPackageWriter::kAsidePrefix, 0) == 0 || SafeFileReplace::isHiddenName(name);
}

// A folder that cannot be opened gives an empty list, not an error. The names are gathered before
// the caller acts on them, so removing entries cannot disturb the directory scan.
std::vector<std::string> entryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

void removeTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) SystemLogf("[XAudioProjectPackageWriter] could not remove %s: %s", path.c_str(), ec.message().c_str());
}

// build() does not take these over from the source package even when the caller set none of them;
// they enter the new package through setFile() and setFolder().
const std::set<std::string>& knownMembers() {
  static const std::set<std::string> names{"MetaData.plist", "projectDocumentData.plist", "AudioFiles", "Overviews"};
  return names;
}

}  // namespace

std::string XAudioProjectPackageWriter::packagePath(std::string path) {
  // Purely textual, so links are not resolved: "/a/./Song//" becomes "/a/Song/" and then
  // "/a/Song". The length test below keeps "/" itself from becoming empty.
  std::string p = fs::path(std::move(path)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

XAudioProjectPackageWriter::XAudioProjectPackageWriter(std::string destination)
    : destination_(packagePath(std::move(destination))) {}

void XAudioProjectPackageWriter::setFile(const std::string& name, std::vector<uint8_t> bytes) {
  files_.emplace_back(name, std::move(bytes));
}

void XAudioProjectPackageWriter::setFolder(const std::string& name, const std::string& sourceFolder) {
  folders_.emplace_back(name, sourceFolder);
}

void XAudioProjectPackageWriter::rewriteFile(const std::string& folder, const std::string& fileName,
                                             ContentWriter writer) {
  // A second writer for the same file replaces the first.
  rewritten_[{folder, fileName}] = std::move(writer);
}

void XAudioProjectPackageWriter::leaveOut(const std::string& folder, const std::string& fileName) {
  leftOut_.insert({folder, fileName});
}

void XAudioProjectPackageWriter::setStepHook(std::function<int(Step)> hook) { stepHook() = std::move(hook); }

void XAudioProjectPackageWriter::setLinksRefused(bool refused) { gLinksRefused.store(refused); }

size_t XAudioProjectPackageWriter::sweepBeside(const std::string& destination) {
  const std::string folder = folderOf(destination);
  size_t removed = 0;
  for (const std::string& name : entryNames(folder)) {
    if (name.rfind(kAsidePrefix, 0) != 0) continue;
    // ".brev-package-<pid>-<n>-<name>": gone when no process has that id.
    const long pid = std::strtol(name.c_str() + std::strlen(kAsidePrefix), nullptr, 10);
    // Signal 0 merely asks whether the process exists. ESRCH alone counts as gone; EPERM means it
    // runs under another user, so its folder stays, as do folders of this process.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    removeTree(folder + "/" + name);
    ++removed;
  }
  return removed;
}

int XAudioProjectPackageWriter::write() {
  // The destructor turns flushing back on at every return below, so one unflushed write does not
  // affect the next.
  struct Flushing {
    explicit Flushing(bool on) { gFlushing = on; }
    ~Flushing() { gFlushing = true; }
  } flushing(flushed_);
  static std::atomic<uint64_t> counter{0};
  sweepBeside(destination_);
  // Process id and counter keep names apart between processes and between writes: the first write
  // of process 4711 to /p/Song uses /p/.brev-package-4711-1-Song. Lying beside the destination, it
  // can be renamed into place without copying.
  const std::string aside = folderOf(destination_) + "/" + kAsidePrefix + std::to_string(::getpid()) + "-" +
                            std::to_string(++counter) + "-" + fs::path(destination_).filename().string();
  int r = makeFolder(aside);
  if (r != 0) return r;
  r = build(aside);
  if (r == 0) r = exchangeIntoPlace(aside);
  if (r != 0) removeTree(aside);
  return r;
}

// Each stage runs only while r is 0, so a failed step leaves the later ones untouched and its
// errno is the result.
int XAudioProjectPackageWriter::build(const std::string& aside) {
  int r = step(Step::files);
  for (const auto& [name, bytes] : files_) {
    if (r != 0) break;
    r = writeNewFile(aside + "/" + name, bytes.data(), bytes.size());
  }
  if (r == 0) r = step(Step::folders);
  for (const auto& [name, source] : folders_) {
    if (r != 0) break;
    r = fillFolder(aside, name, source);
  }
  if (r == 0) r = step(Step::otherMembers);
  if (r == 0 && !sourcePackage_.empty()) {
    struct stat st {};
    // A source package that is missing or no folder adds nothing and is no error, as with a first
    // save.
    if (::stat(sourcePackage_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      for (const std::string& name : entryNames(sourcePackage_)) {
        if (knownMembers().count(name) || isOwnHiddenName(name)) continue;
        // The lock goes only with the package itself (linked: the lock held
        // on it stays held); a copy elsewhere is open nowhere yet.
        if (name == XProjectPackageLock::kFileName && packagePath(sourcePackage_) != destination_) continue;
        // A member set by the caller wins over the one of the same name in the source package;
        // copying both would end in EEXIST.
        bool replaced = false;
        for (const auto& f : files_) replaced = replaced || f.first == name;
        for (const auto& f : folders_) replaced = replaced || f.first == name;
        if (replaced) continue;
        r = copyTree(sourcePackage_ + "/" + name, aside + "/" + name);
        if (r != 0) break;
      }
    }
  }
  if (r == 0) r = step(Step::flush);
  if (r == 0) {
    // Folder entries are flushed from the inside out, then the whole file system, all before the
    // exchange, so that the destination name does not lead to contents still unwritten.
    for (const auto& f : folders_) {
      r = syncPath(aside + "/" + f.first, true);
      if (r != 0) break;
    }
  }
  if (r == 0) r = syncPath(aside, true);
  if (r == 0) r = syncFileSystemOf(aside);
  return r;
}

int XAudioProjectPackageWriter::fillFolder(const std::string& aside, const std::string& name,
                                           const std::string& source) {
  const std::string into = aside + "/" + name;
  int r = makeFolder(into);
  if (r != 0) return r;
  std::set<std::string> done;
  if (!source.empty()) {
    for (const std::string& file : entryNames(source)) {
      // Leaving out is tested first, here and in the last loop, so it wins over a writer for the
      // same file.
      if (isOwnHiddenName(file) || leftOut_.count({name, file})) continue;
      const std::string from = source + "/" + file;
      const std::string to = into + "/" + file;
      auto rewrite = rewritten_.find({name, file});
      struct stat st {};
      if (::lstat(from.c_str(), &st) != 0) continue;  // gone while we looked
      if (rewrite != rewritten_.end()) {
        // The writer gets a path where nothing exists yet. Linking first and then writing would
        // change the source file too, since both names would share one inode.
        r = rewrite->second(to);
        if (r == 0) r = syncPath(to, false);
        done.insert(file);
      } else if (S_ISREG(st.st_mode)) {
        r = linkOrStream(from, to, st.st_mode);
      } else if (S_ISLNK(st.st_mode)) {
        r = copyLink(from, to);
      } else if (S_ISDIR(st.st_mode)) {
        // Not the system's, but the user's: kept as it is.
        r = copyTree(from, to);
      } else {
        SystemLogf("[XAudioProjectPackageWriter] %s is no plain file and stays out", from.c_str());
      }
      if (r != 0) {
        SystemLogf("[XAudioProjectPackageWriter] %s: %s", from.c_str(), std::strerror(r));
        return r;
      }
    }
  }
  // Writers whose file was not met in the source still have to run: with "a" in the source and
  // writers for "a" and "b", the loop above handles "a" and this one makes "b".
  for (const auto& [key, writer] : rewritten_) {
    if (key.first != name || done.count(key.second) || leftOut_.count(key)) continue;
    const std::string to = into + "/" + key.second;
    r = writer(to);
    if (r == 0) r = syncPath(to, false);
    if (r != 0) return r;
  }
  return 0;
}

// An entry that has vanished, or is neither link, file nor folder, is skipped with 0. A folder is
// synced after its children, when its entries are complete.
int XAudioProjectPackageWriter::copyTree(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return copyLink(from, to);
  if (S_ISREG(st.st_mode)) return linkOrStream(from, to, st.st_mode);
  if (!S_ISDIR(st.st_mode)) return 0;
  int r = makeFolder(to);
  for (const std::string& name : entryNames(from)) {
    if (r != 0) break;
    r = copyTree(from + "/" + name, to + "/" + name);
  }
  if (r == 0) r = syncPath(to, true);
  return r;
}

int XAudioProjectPackageWriter::exchangeIntoPlace(const std::string& aside) {
  int r = step(Step::exchange);
  if (r != 0) return r;
  struct stat st {};
  const bool exists = ::lstat(destination_.c_str(), &st) == 0;
  if (!exists) {
    // RENAME_NOREPLACE refuses with EEXIST if something took the name after the lstat() above.
    // EINVAL and ENOSYS mean the flag is not supported, and a plain rename is tried.
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return errno;
      if (SafeFileReplace::calls().rename(aside.c_str(), destination_.c_str()) != 0) return errno;
    }
    return syncPath(folderOf(destination_), true);
  }
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // No exchange on this file system: the old package steps aside first,
    // and comes back when the new one cannot take its place.
    const std::string old = aside + "-old";
    if (SafeFileReplace::calls().rename(destination_.c_str(), old.c_str()) != 0) return errno;
    if (SafeFileReplace::calls().rename(aside.c_str(), destination_.c_str()) != 0) {
      // Kept because the rename back may change errno, and the caller needs the reason for the
      // first failure.
      const int e = errno;
      SafeFileReplace::calls().rename(old.c_str(), destination_.c_str());
      return e;
    }
    syncPath(folderOf(destination_), true);
    if (step(Step::removeOld) == 0) removeTree(old);
    return 0;
  }
  // From here the new package is in place, so a failed sync no longer changes the result.
  syncPath(folderOf(destination_), true);
  // The old package now lies under the hidden name; the write has
  // succeeded whether or not it can be removed.
  if (step(Step::removeOld) == 0) removeTree(aside);
  return 0;
}
