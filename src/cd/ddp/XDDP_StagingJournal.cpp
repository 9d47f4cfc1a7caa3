/*
 * Stores each staging note as one file of NUL-ended fields and later picks out the notes whose
 * writer is gone. Writing runs from encode() to an atomic file replace; reading runs through
 * abandoned(), which hands a bounded read to decode() and asks about the writer only once the note
 * has decoded. Whatever decode() refuses is never acted on, and at most the folders it names are
 * salvaged. An object holds just the folder path, while the name generator and note counter are
 * shared by the whole process.
 */
#include "cd/ddp/XDDP_StagingJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "cd/ddp/XDDP_StagedImageSet.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr std::string_view kHeader = "brev-ddp-staging 1";
constexpr size_t kFieldCount = 5;
constexpr size_t kMaxNoteSize = 16 * 1024;
constexpr size_t kSuffixLength = 6;
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A leading zero is refused, so each number has one spelling and "0" itself fails.
bool isNumber(std::string_view s, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits || s[0] == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// An absolute path without "." or ".." among its components.
bool isPlainAbsolutePath(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.size() > 4096) return false;
  size_t at = 1;
  // The bound is inclusive so that the empty part after a trailing slash is visited too. "/a/../b"
  // yields "a", then "..", and fails; empty parts pass.
  while (at <= path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The existing folders a damaged note's fields still name.
void salvageFolders(std::string_view bytes, std::vector<std::string>* folders) {
  while (!bytes.empty()) {
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    const std::string field(bytes.substr(0, end));
    if (isPlainAbsolutePath(field) && isFolder(field) &&
        std::find(folders->begin(), folders->end(), field) == folders->end())
      folders->push_back(field);
    // The last field of a cut-off note may lack its NUL; the clamp then ends the loop instead of
    // stepping past the end.
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
  }
}

}  // namespace

std::string XDDP_StagingJournal::encode(const XDDP_StagingNote& note) {
  // The writer must contain a dash: "812-1700" is split into the fields "812" and "1700", which
  // decode() joins again.
  const size_t dash = note.writer.find('-');
  std::string bytes;
  for (std::string_view field :
       {kHeader, std::string_view(note.writer).substr(0, dash), std::string_view(note.writer).substr(dash + 1),
        std::string_view(note.destination), std::string_view(note.staging)}) {
    bytes += field;
    bytes += '\0';
  }
  return bytes;
}

bool XDDP_StagingJournal::decode(std::string_view bytes, XDDP_StagingNote* note) {
  std::vector<std::string_view> fields;
  // Up to one field too many is taken, so a note with six fields fails the count below without the
  // rest being split.
  while (!bytes.empty() && fields.size() <= kFieldCount) {
    const size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return false;
    fields.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  if (!bytes.empty() || fields.size() != kFieldCount || fields[0] != kHeader) return false;
  const std::string_view pid = fields[1], start = fields[2], destination = fields[3], staging = fields[4];
  // Ten digits always fit the type stoull returns, so it cannot throw here; the range check
  // follows. The start stays text and is never converted.
  if (!isNumber(pid, 10) || std::stoull(std::string(pid)) > uint64_t(INT32_MAX) || !isNumber(start, 20)) return false;
  if (!isPlainAbsolutePath(destination)) return false;
  const std::string writer = std::string(pid) + "-" + std::string(start);
  // For writer "812-1700" the name must be ".brev-ddp-812-1700-" plus six letters or digits. No
  // slash can pass, so the staging folder is always a direct child of the destination.
  const std::string prefix = std::string(XDDP_StagedImageSet::kFolderPrefix) + writer + "-";
  if (staging.size() != prefix.size() + kSuffixLength || staging.substr(0, prefix.size()) != prefix) return false;
  for (char c : staging.substr(prefix.size()))
    if (!isAlnum(c)) return false;
  *note = {writer, std::string(destination), std::string(staging)};
  return true;
}

std::string XDDP_StagingJournal::newStagingName(const std::string& writer) {
  static std::mt19937_64 random{std::random_device{}()};
  std::string name = std::string(XDDP_StagedImageSet::kFolderPrefix) + writer + "-";
  // Both bounds are inclusive and sizeof counts the closing NUL: 63 - 2 = 61 is the index of the
  // last letter.
  std::uniform_int_distribution<size_t> letter(0, sizeof kSuffixLetters - 2);
  for (size_t i = 0; i < kSuffixLength; ++i) name += kSuffixLetters[letter(random)];
  return name;
}

std::string XDDP_StagingJournal::newNoteName() {
  static std::atomic<uint64_t> counter{0};
  return SafeFileReplace::writerTag() + "-" + std::to_string(counter++);
}

int XDDP_StagingJournal::write(const std::string& noteName, const XDDP_StagingNote& note) const {
  const std::string bytes = encode(note);
  // EEXIST is accepted because the folder may appear between the check and mkdir. Only the last
  // path component is made.
  if (!isFolder(folder_) && ::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return SafeFileReplace::writeFile(notePath(noteName), bytes.data(), bytes.size());
}

// A failed unlink is ignored: the note left behind is dropped by a later recovery, which finds its
// staging folder missing.
void XDDP_StagingJournal::drop(const std::string& noteName) const {
  (void)SafeFileReplace::calls().unlink((folder_ + "/" + noteName).c_str());
}

std::vector<XDDP_StagingJournal::Entry> XDDP_StagingJournal::abandoned(std::vector<std::string>* unreadable) const {
  std::vector<Entry> entries;
  DIR* d = ::opendir(folder_.c_str());
  if (!d) return entries;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(d)) {
    struct stat st {};
    // Hidden names are the safe replace's, written aside.
    if (entry->d_name[0] == '.' || ::fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  for (const std::string& name : names) {
    const std::string path = folder_ + "/" + name;
    struct stat st {};
    Entry e{name, {}};
    bool read = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // No more than a note's largest size is read of any file.
    std::string bytes(kMaxNoteSize, '\0');
    if (read) {
      std::ifstream in(path, std::ios::binary);
      in.read(bytes.data(), std::streamsize(bytes.size()));
      bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
      // A note shorter than the buffer sets the stream's fail bit, so only bad() signals a read
      // error. An oversized file is refused even if its first bytes would decode.
      read = !in.bad() && uint64_t(st.st_size) <= kMaxNoteSize && decode(bytes, &e.note);
    } else {
      bytes.clear();
    }
    if (!read) {
      if (unreadable) salvageFolders(bytes, unreadable);
      SystemLogf("WARNING: the DDP export note %s cannot be read; it and its folder are left alone", path.c_str());
      continue;
    }
    // The added dash gives the text the "<pid>-<start>-" beginning that a staging folder's name
    // has after its prefix. Notes of running exports are passed over here.
    if (SafeFileReplace::writerGone(e.note.writer + "-", st)) entries.push_back(std::move(e));
  }
  return entries;
}

void XDDP_StagingJournal::sweep() const { SafeFileReplace::sweep(folder_); }
