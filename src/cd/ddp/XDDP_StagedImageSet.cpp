#include "cd/ddp/XDDP_StagedImageSet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "cd/ddp/XDDP_ChecksumLists.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagingJournal.h"
#include "core/XForwardedSettings.h"
#include "core/XProgress.h"
#include "core/XWorkerJob.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kIntentName[] = ".commit";
constexpr const char kOldFolderName[] = ".old";
constexpr size_t kMaxIntentSize = 64 * 1024;
constexpr size_t kMaxAttempts = 16;
// Progress cycles of a set's check, shared out over the bytes it hashes.
constexpr int64_t kCheckSteps = 1000;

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

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int syncPath(const std::string& path, int flags) {
  const int fd = SafeFileReplace::calls().open(path.c_str(), O_RDONLY | O_CLOEXEC | flags, 0);
  if (fd < 0) return errno;
  int e = SafeFileReplace::calls().fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}
int syncFolder(const std::string& folder) { return syncPath(folder, O_DIRECTORY); }

// Holds the destination folder's lock (flock on the folder itself, so the
// set gains no file) while a commit moves files in and out: two exports into
// one folder commit one after the other, the later one's set whole.
class FolderCommitLock {
public:
  int lock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      // A file system without locks (some network ones) commits as before.
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return 0;
      return errno;
    }
    return 0;
  }
  ~FolderCommitLock() {
    if (fd_ >= 0) ::close(fd_);
  }

private:
  int fd_ = -1;
};

int renameFile(const std::string& from, const std::string& to) {
  return SafeFileReplace::calls().rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The whole of a small plain file; ENOENT when there is none, EINVAL when
// what stands there is not one.
int readSmallFile(const std::string& path, size_t limit, std::string* text) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) return EINVAL;
  std::ifstream in(path, std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), {});
  return in.bad() ? EIO : 0;
}

// The intent's lines, each "+name" or "-name" of a set's file; false when
// any line is anything else.
bool parseIntent(const std::string& intent, std::vector<std::pair<char, std::string>>* steps) {
  size_t at = 0;
  while (at < intent.size()) {
    const size_t end = intent.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = intent.substr(at, end - at);
    if (line.size() < 2 || (line[0] != '+' && line[0] != '-') ||
        !XDDP_StagedImageSet::isSetFileName(std::string_view(line).substr(1)))
      return false;
    steps->emplace_back(line[0], line.substr(1));
    at = end + 1;
  }
  return true;
}

// Removes what a staging folder holds of this program's: the set's files,
// the intent, ".old" with the old set's files and what the safe replace
// left; the folder goes only when nothing else is in it.
bool removeStaging(const std::string& staging) {
  auto removeOwn = [](const std::string& folder, bool top) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(d)) {
      const std::string_view name(entry->d_name);
      struct stat st {};
      if (::fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(st.st_mode) && (XDDP_StagedImageSet::isSetFileName(name) || (top && name == kIntentName)))
        files.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& f : files) (void)SafeFileReplace::calls().unlink((folder + "/" + f).c_str());
    SafeFileReplace::sweep(folder);
  };
  const std::string old = staging + "/" + kOldFolderName;
  if (isFolder(old)) {
    removeOwn(old, false);
    (void)::rmdir(old.c_str());
  }
  removeOwn(staging, true);
  if (::rmdir(staging.c_str()) == 0) return true;
  SystemLogf("WARNING: %s holds files this program did not write; it is left in place", staging.c_str());
  return false;
}

// Carries out the intent of a staging folder whose writer is gone, or
// undoes a commit that wrote none; false when the intent cannot be read or
// a file cannot be moved, and the folder stays as it is.
bool finishOrUndo(const std::string& destination, const std::string& staging) {
  std::string intent;
  std::vector<std::pair<char, std::string>> steps;
  const int read = readSmallFile(staging + "/" + kIntentName, kMaxIntentSize, &intent);
  if (read == ENOENT) {
    SystemLogf("The interrupted DDP export into %s was undone.", destination.c_str());
    return true;
  }
  if (read != 0 || !parseIntent(intent, &steps)) {
    SystemLogf("WARNING: the commit of %s cannot be read; it is left alone", staging.c_str());
    return false;
  }
  for (const auto& [kind, name] : steps) {
    const std::string path = destination + "/" + name;
    if (kind == '+' && isPlainFile(staging + "/" + name)) {
      if (const int e = renameFile(staging + "/" + name, path)) {
        SystemLogf("WARNING: the DDP set in %s could not be finished: %s", destination.c_str(), std::strerror(e));
        return false;
      }
    } else if (kind == '-' && isPlainFile(path)) {
      (void)SafeFileReplace::calls().unlink(path.c_str());
    }
  }
  if (const int e = syncFolder(destination)) {
    SystemLogf("WARNING: the DDP set in %s could not be finished: %s", destination.c_str(), std::strerror(e));
    return false;
  }
  SystemLogf("The interrupted DDP export into %s was finished.", destination.c_str());
  return true;
}

// Finishes the staging folder of a note whose writer is gone and drops the
// note once the removal is flushed; a note whose destination cannot be
// reached now stays for later.
bool recoverEntry(const XDDP_StagingJournal& journal, const XDDP_StagingJournal::Entry& entry) {
  const std::string& destination = entry.note.destination;
  const std::string staging = destination + "/" + entry.note.staging;
  struct stat st {};
  if (::stat(destination.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::lstat(staging.c_str(), &st) != 0) {
    if (errno == ENOENT) journal.drop(entry.noteName);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SystemLogf("WARNING: %s is not the folder its DDP export made; it is left alone", staging.c_str());
    return false;
  }
  FolderCommitLock lock;
  if (lock.lock(destination) != 0) return false;
  if (!finishOrUndo(destination, staging)) return false;
  (void)removeStaging(staging);
  // A removal that is not flushed may come back: its note stays for it.
  if (const int e = syncFolder(destination)) {
    SystemLogf("WARNING: the removal of %s was not flushed: %s", staging.c_str(), std::strerror(e));
    return true;
  }
  journal.drop(entry.noteName);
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
  const std::string writer = SafeFileReplace::writerTag();
  std::error_code ec;
  const std::string destination = std::filesystem::absolute(destination_, ec).lexically_normal().string();
  for (size_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string name = XDDP_StagingJournal::newStagingName(writer);
    // The note names the folder before it exists, so no kill leaves it
    // unnoted; without it a cut-off commit could not be finished.
    if (!journal().empty()) {
      const std::string noteName = note_.empty() ? XDDP_StagingJournal::newNoteName() : note_;
      const XDDP_StagingJournal notes(journal());
      if (const int e = notes.write(noteName, {writer, destination, name})) {
        journalFailure_ = notes.notePath(noteName);
        SystemLogf("WARNING: %s", journalFailureText(journalFailure_, e).c_str());
        unnote();
        return e;
      }
      note_ = noteName;
    }
    const std::string path = destination_ + "/" + name;
    if (::mkdir(path.c_str(), 0700) == 0) {
      folder_ = path;
      return 0;
    }
    if (errno != EEXIST) {
      const int e = errno;
      unnote();
      return e;
    }
  }
  unnote();
  return EEXIST;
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
  for (const auto* list : {&names, &stale})
    for (const std::string& n : *list)
      if (!isSetFileName(n)) return EINVAL;
  const std::string old = folder_ + "/" + kOldFolderName;
  if (::mkdir(old.c_str(), 0700) != 0) return errno;
  std::string intent;
  for (const std::string& n : names) intent += "+" + n + "\n";
  for (const std::string& n : stale) intent += "-" + n + "\n";
  FolderCommitLock lock;
  if (const int e = lock.lock(destination_)) return e;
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
  // No flush past the one above: its failure could no longer fail the
  // command with the earlier set in place.
  (void)removeStaging(folder_);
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
  (void)removeStaging(folder_);
  folder_.clear();
  unnote();
}

void XDDP_StagedImageSet::unnote() {
  if (note_.empty()) return;
  if (!journal().empty()) XDDP_StagingJournal(journal()).drop(note_);
  note_.clear();
}

size_t XDDP_StagedImageSet::recover(const std::string& destination) {
  if (destination.empty()) return 0;
  size_t n = 0;
  struct stat here {};
  if (!journal().empty() && ::stat(destination.c_str(), &here) == 0) {
    const XDDP_StagingJournal notes(journal());
    for (const XDDP_StagingJournal::Entry& entry : notes.abandoned()) {
      struct stat st {};
      if (::stat(entry.note.destination.c_str(), &st) == 0 && st.st_dev == here.st_dev && st.st_ino == here.st_ino &&
          recoverEntry(notes, entry))
        ++n;
    }
  }
  // What the safe replace left here, and the links an earlier commit kept.
  SafeFileReplace::sweep(destination);
  return n;
}

size_t XDDP_StagedImageSet::recoverNoted(std::vector<std::string>* notices) {
  if (journal().empty()) return 0;
  const XDDP_StagingJournal notes(journal());
  size_t n = 0;
  std::vector<std::string> unreadable;
  for (const XDDP_StagingJournal::Entry& entry : notes.abandoned(&unreadable))
    if (recoverEntry(notes, entry)) ++n;
  notes.sweep();
  if (notices)
    for (const std::string& folder : unreadable)
      if (std::string notice = interruptedNotice(folder); !notice.empty()) notices->push_back(std::move(notice));
  return n;
}

int XDDP_StagedImageSet::probeJournal(const std::string& destination, std::string* notePath) {
  if (journal().empty()) return 0;
  const XDDP_StagingJournal notes(journal());
  const std::string writer = SafeFileReplace::writerTag();
  const std::string noteName = XDDP_StagingJournal::newNoteName();
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(destination, ec).lexically_normal().string();
  if (notePath) *notePath = notes.notePath(noteName);
  // The note names a staging folder that is never made: a recovery drops it.
  const int e = notes.write(noteName, {writer, folder, XDDP_StagingJournal::newStagingName(writer)});
  if (e == 0) notes.drop(noteName);
  return e;
}

std::string XDDP_StagedImageSet::journalFailureText(const std::string& notePath, int error) {
  return "The DDP export journal could not be written: " + notePath + " (" + std::strerror(error) + ").";
}

std::string XDDP_StagedImageSet::damagedSetText(const std::string& folder, OSStatus* status) {
  (void)recover(folder);
  // An image is hundreds of megabytes: hashed on a worker while the window
  // answers, behind the progress window and its Cancel.
  XDDP_ChecksumLists::Verdict verdict;
  Ref<XProgress> progress = XProgress::defaultProgress();
  if (progress) {
    progress->progressSet(kCheckSteps + 1, "Checking the DDP set...", "Cycles to process", true);
    progress->progressStart();
  }
  const OSStatus s = XWorkerJob::run(progress.get(), [&](XWorkerJob& job) -> OSStatus {
    const OSStatus checked = XDDP_ChecksumLists::check(folder, &verdict, [&job](uint64_t done, uint64_t total) {
      job.report(total > 0 ? int64_t(done * uint64_t(kCheckSteps) / total) : 0);
      return !job.stopRequested();
    });
    return job.stopRequested() ? kCXErrUserCanceled : checked;
  });
  if (progress) progress->progressEnd();
  if (status) *status = s;
  if (s != 0 || verdict.sound()) return {};
  return XDDP_ChecksumLists::damagedSetText(folder, verdict);
}

std::string XDDP_StagedImageSet::interruptedNotice(const std::string& destination) {
  DIR* d = ::opendir(destination.c_str());
  if (!d) return {};
  bool interrupted = false;
  constexpr std::string_view prefix = kFolderPrefix;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name(entry->d_name);
    struct stat st {};
    if (name.substr(0, prefix.size()) != prefix || ::fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode) || !SafeFileReplace::writerGone(name.substr(prefix.size()), st))
      continue;
    if (isPlainFile(destination + "/" + std::string(name) + "/" + kIntentName)) {
      interrupted = true;
      break;
    }
  }
  ::closedir(d);
  if (!interrupted) return {};
  std::vector<std::string> failing;
  // A list moved aside by the cut-off commit fails the set as well.
  if (!XDDP_ChecksumLists::verify(destination, &failing)) failing = {XDDP_DDPFileManager::defaultMD5FileName()};
  if (failing.empty()) return {};
  return "The last DDP export into \"" + destination +
         "\" was interrupted and could not be finished: the DDP set there does not verify (" +
         XDDP_ChecksumLists::namesText(failing) + ").";
}

bool XDDP_StagedImageSet::isSetFileName(std::string_view name) {
  for (const std::string& fixed :
       {XDDP_DDPFileManager::defaultDDPIDFileName(), XDDP_DDPFileManager::defaultDDPMSFileName(),
        XDDP_DDPFileManager::defaultSUBCODESFileNameB(), XDDP_DDPFileManager::defaultCDTEXTFileName(),
        XDDP_DDPFileManager::defaultSUBCODESFileName(), XDDP_DDPFileManager::defaultMD5FileName(),
        XDDP_DDPFileManager::defaultMD5TextFileName()})
    if (name == fixed) return true;
  // The image: a seed as the setting takes it, and ".DAT".
  constexpr std::string_view kImageExtension = ".DAT";
  if (name.size() <= kImageExtension.size() || name.size() > XForwardedSettings::kMaxImageFileNameBytes ||
      name.substr(name.size() - kImageExtension.size()) != kImageExtension)
    return false;
  for (char c : name.substr(0, name.size() - kImageExtension.size()))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}
