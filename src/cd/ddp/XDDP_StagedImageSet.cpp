#include "cd/ddp/XDDP_StagedImageSet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kIntentName[] = ".commit";
constexpr const char kOldFolderName[] = ".old";
constexpr size_t kMaxIntentSize = 64 * 1024;
constexpr size_t kMaxNoteSize = 16 * 1024;

std::string& journal() {
  static std::string folder;
  return folder;
}

bool present(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isPlainFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int syncPath(const std::string& path, int flags) {
  const int fd = SafeFileReplace::calls().open(path.c_str(), O_RDONLY | O_CLOEXEC | flags, 0);
  if (fd < 0) return errno;
  int e = SafeFileReplace::calls().fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}
int syncFolder(const std::string& folder) { return syncPath(folder, O_DIRECTORY); }

int renameFile(const std::string& from, const std::string& to) {
  return SafeFileReplace::calls().rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A name an intent may move or remove: a plain name in the destination,
// never one of the hidden ones.
bool isSetName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name[0] != '.' && name.find('/') == std::string::npos;
}

// The whole of a small file, or false when it is not one.
bool readSmallFile(const std::string& path, size_t limit, std::string* text) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) return false;
  std::ifstream in(path, std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), {});
  return bool(in) || in.eof();
}

// The entries of a folder whose names start with `prefix` and whose kind is `kind`, unless their writer runs.
std::vector<std::string> abandonedEntries(const std::string& folder, std::string_view prefix, mode_t kind) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    struct stat st {};
    if (::fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || (st.st_mode & S_IFMT) != kind) continue;
    if (SafeFileReplace::writerGone(name.substr(prefix.size()), st)) names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

// Carries out the intent of a staging folder whose writer is gone (or
// removes a folder that has none); false when a file could not be moved,
// and the folder stays for the next try.
bool finishOrUndo(const std::string& destination, const std::string& staging) {
  std::string intent;
  if (readSmallFile(staging + "/" + kIntentName, kMaxIntentSize, &intent)) {
    std::istringstream lines(intent);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() < 2 || !isSetName(line.substr(1))) continue;
      const std::string name = line.substr(1), path = destination + "/" + name;
      if (line[0] == '+' && isPlainFile(staging + "/" + name)) {
        if (const int e = renameFile(staging + "/" + name, path)) {
          SystemLogf("WARNING: the DDP set in %s could not be finished: %s", destination.c_str(), std::strerror(e));
          return false;
        }
      } else if (line[0] == '-' && isPlainFile(path)) {
        (void)SafeFileReplace::calls().unlink(path.c_str());
      }
    }
    if (const int e = syncFolder(destination)) {
      SystemLogf("WARNING: the DDP set in %s could not be finished: %s", destination.c_str(), std::strerror(e));
      return false;
    }
    SystemLogf("The interrupted DDP export into %s was finished.", destination.c_str());
  } else {
    SystemLogf("The interrupted DDP export into %s was undone.", destination.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(staging, ec);
  return true;
}

}  // namespace

XDDP_StagedImageSet::XDDP_StagedImageSet(std::string destination) : destination_(std::move(destination)) {}

XDDP_StagedImageSet::~XDDP_StagedImageSet() {
  if (!committed_) discard();
}

void XDDP_StagedImageSet::setJournalFolder(std::string folder) { journal() = std::move(folder); }
const std::string& XDDP_StagedImageSet::journalFolder() { return journal(); }

int XDDP_StagedImageSet::create() {
  if (!folder_.empty()) return EINVAL;
  (void)recover(destination_);
  if (!journal().empty()) {
    static std::atomic<uint64_t> counter{0};
    const std::string note = journal() + "/" + SafeFileReplace::writerTag() + "-" + std::to_string(counter++);
    // Without the note the next export or import here still recovers the set.
    if (const int e = SafeFileReplace::writeFile(note, destination_.data(), destination_.size()))
      SystemLogf("WARNING: the DDP export into %s was not noted: %s", destination_.c_str(), std::strerror(e));
    else
      note_ = note;
  }
  std::string pattern = destination_ + "/" + kFolderPrefix + SafeFileReplace::writerTag() + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    const int e = errno;
    unnote();
    return e;
  }
  folder_ = pattern;
  return 0;
}

int XDDP_StagedImageSet::moveInData(const std::string& dataPath, const std::string& name) {
  if (folder_.empty() || !dataPath_.empty()) return EINVAL;
  const std::string to = stagedPath(name);
  if (SafeFileReplace::calls().rename(dataPath.c_str(), to.c_str()) == 0) {
    // The image is flushed before the intent can name it.
    if (const int e = syncPath(to, 0)) {
      (void)renameFile(to, dataPath);
      return e;
    }
    dataPath_ = dataPath;
    dataName_ = name;
    return 0;
  }
  if (errno != EXDEV) return errno;
  const int e = SafeFileReplace::copyFile(dataPath, to);
  if (e != 0) return e;
  dataPath_ = dataPath;
  dataName_ = name;
  dataCopied_ = true;
  return 0;
}

int XDDP_StagedImageSet::commit(const std::vector<std::string>& names, const std::vector<std::string>& stale) {
  if (folder_.empty() || committed_) return EINVAL;
  const std::string old = folder_ + "/" + kOldFolderName;
  if (::mkdir(old.c_str(), 0700) != 0) return errno;
  std::string intent;
  for (const std::string& n : names) intent += "+" + n + "\n";
  for (const std::string& n : stale) intent += "-" + n + "\n";
  // The one step that turns the old set into the new one.
  if (const int e = SafeFileReplace::writeFile(folder_ + "/" + kIntentName, intent.data(), intent.size())) return e;

  std::vector<std::string> placed, movedAway;
  auto failed = [&](int e) {
    if (undo(placed, movedAway) != 0) {
      leftForRecovery_ = true;
      SystemLogf("WARNING: the DDP set in %s is finished by the next export, import or start-up", destination_.c_str());
    }
    return e;
  };
  std::vector<std::string> all = names;
  all.insert(all.end(), stale.begin(), stale.end());
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string path = destination_ + "/" + all[i];
    if (present(path)) {
      if (const int e = renameFile(path, old + "/" + all[i])) return failed(e);
      movedAway.push_back(all[i]);
    }
    if (i < names.size()) {
      if (const int e = renameFile(stagedPath(all[i]), path)) return failed(e);
      placed.push_back(all[i]);
    }
  }
  if (const int e = syncFolder(destination_)) return failed(e);
  committed_ = true;
  // The old image is large: its content is freed on a thread of its own.
  for (const std::string& n : movedAway) (void)SafeFileReplace::dropKept(old + "/" + n);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  if (dataCopied_) (void)::unlink(dataPath_.c_str());
  unnote();
  return 0;
}

int XDDP_StagedImageSet::undo(const std::vector<std::string>& placed, const std::vector<std::string>& movedAway) {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    if (const int e = renameFile(destination_ + "/" + *it, stagedPath(*it))) return e;
  for (auto it = movedAway.rbegin(); it != movedAway.rend(); ++it)
    if (const int e = renameFile(folder_ + "/" + kOldFolderName + "/" + *it, destination_ + "/" + *it)) return e;
  if (SafeFileReplace::calls().unlink(stagedPath(kIntentName).c_str()) != 0) return errno;
  (void)syncFolder(destination_);
  return 0;
}

void XDDP_StagedImageSet::discard() {
  if (folder_.empty() || leftForRecovery_) return;
  if (!dataPath_.empty() && !dataCopied_ && renameFile(stagedPath(dataName_), dataPath_) != 0) {
    // The user's data stays where it can be found rather than be removed.
    SystemLogf("WARNING: the audio data file was left in %s", folder_.c_str());
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  folder_.clear();
  unnote();
}

void XDDP_StagedImageSet::unnote() {
  if (note_.empty()) return;
  (void)SafeFileReplace::calls().unlink(note_.c_str());
  note_.clear();
}

size_t XDDP_StagedImageSet::recover(const std::string& destination) {
  if (destination.empty()) return 0;
  size_t n = 0;
  for (const std::string& name : abandonedEntries(destination, kFolderPrefix, S_IFDIR))
    if (finishOrUndo(destination, destination + "/" + name)) ++n;
  // What the safe replace left here, and the links an earlier commit kept.
  SafeFileReplace::sweep(destination);
  return n;
}

size_t XDDP_StagedImageSet::recoverNoted() {
  const std::string& folder = journal();
  if (folder.empty()) return 0;
  size_t n = 0;
  for (const std::string& name : abandonedEntries(folder, "", S_IFREG)) {
    if (name[0] == '.') continue;
    const std::string note = folder + "/" + name;
    std::string destination;
    struct stat st {};
    if (readSmallFile(note, kMaxNoteSize, &destination) && !destination.empty() &&
        ::stat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      n += recover(destination);
    (void)SafeFileReplace::calls().unlink(note.c_str());
  }
  SafeFileReplace::sweep(folder);
  return n;
}
