/*
 * Writes the checksum lists of a folder and checks a folder against its md5sum list. A check opens
 * the list, has XDDP_ChecksumListReader split it into entries, ties each entry to a file by name
 * and inode, hashes each file once and then compares entry by entry. Its outcome travels in a
 * Verdict, which verify reduces to a list of names and damagedSetText turns into a sentence. The
 * status only tells a stopped check from a finished one, so callers must read the Verdict.
 */
#include "cd/ddp/XDDP_ChecksumLists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "cd/ddp/XDDP_ChecksumListReader.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_MD5Encoder.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// A set's list holds a line per file: far below this.
constexpr uint64_t kMaxListSize = 64 * 1024;

// A plain name of the folder itself, never a path out of it.
bool isPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The whole list, or none when it is no regular file of a list's size or
// cannot be read.
bool readList(const std::string& path, std::string* text) {
  // O_NOFOLLOW refuses a link in place of the list. The type and size are then taken from the open
  // descriptor, so they belong to the file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxListSize;
  char block[4096];
  // The size is tested again here because the file may grow after fstat. Reading ends within one
  // block past the limit, and the return then refuses the text.
  while (ok && text->size() <= kMaxListSize) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    text->append(block, size_t(got));
  }
  ::close(fd);
  return ok && text->size() <= kMaxListSize;
}

// A file of the folder the list names, under its first listed name.
struct ListedFile {
  std::string path;
  // Device and inode as lstat saw them in check; digestOf compares them again after opening.
  dev_t dev = 0;
  ino_t ino = 0;
  uint64_t size = 0;
  std::string digest;  // "" while unread or when it cannot be read
};

// The digest of a plain file that is still the one looked at before.
std::string digestOf(const ListedFile& file, const XDDP_MD5Encoder::Watch& watch) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  std::string digest;
  // A file swapped since lstat gets no digest. An empty digest equals no listed one, as those have
  // 32 digits, so its names end up failing.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.dev && st.st_ino == file.ino)
    digest = XDDP_MD5Encoder().encodeDescriptor(fd, watch);
  ::close(fd);
  return digest;
}

}  // namespace

std::string XDDP_ChecksumLists::build(const std::string& folder, const std::vector<std::string>& names,
                                      CfData* md5Lines, std::string* textLines) {
  for (const std::string& name : names) {
    const std::string digest =
        md5Lines ? XDDP_MD5Encoder().appendEncodedData(CfURL::fromFilePath(folder + "/" + name).get(), md5Lines)
                 : std::string();
    // Without md5Lines no digest is made, so the first name comes back. Lines appended for earlier
    // names stay in both lists.
    if (digest.empty()) return name;
    if (textLines) *textLines += name + "=" + digest + "\n";
  }
  return {};
}

OSStatus XDDP_ChecksumLists::check(const std::string& folder, Verdict* verdict, const Watch& watch) {
  Verdict v;
  const std::string listPath = folder + "/" + XDDP_DDPFileManager::defaultMD5FileName();
  struct stat st {};
  // Only ENOENT means there is no list. With another lstat error, or a link that leads nowhere,
  // the list counts as present but unreadable, and the set is not sound.
  v.listed = !(::lstat(listPath.c_str(), &st) != 0 && errno == ENOENT);
  std::string text;
  const XDDP_ChecksumListReader::Lines lines =
      v.listed && readList(listPath, &text) ? XDDP_ChecksumListReader::read(text) : XDDP_ChecksumListReader::Lines{};
  // all_of is true for no entries, hence the separate test. One name with a slash rejects the
  // whole list before a file is hashed.
  v.listReadable = !lines.entries.empty() && std::all_of(lines.entries.begin(), lines.entries.end(),
                                                         [](const auto& e) { return isPlainName(e.name); });
  if (!v.listReadable) {
    if (verdict) *verdict = std::move(v);
    return 0;
  }
  // Each file once: by name, and by inode for one file under two names.
  std::vector<ListedFile> files;
  std::vector<long> fileOfEntry;  // -1: no plain file of the folder
  std::map<std::string, long> byName;
  std::map<std::pair<dev_t, ino_t>, long> byInode;
  uint64_t total = 0;
  for (const auto& entry : lines.entries) {
    auto [named, isNew] = byName.emplace(entry.name, -1);
    if (isNew) {
      const std::string path = folder + "/" + entry.name;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The index is that of the push_back below, so it must be taken first. If A and B are hard
        // links to one file, files holds one element and fileOfEntry is {0, 0}.
        auto [same, isNewFile] = byInode.emplace(std::make_pair(st.st_dev, st.st_ino), long(files.size()));
        if (isNewFile) {
          files.push_back({path, st.st_dev, st.st_ino, uint64_t(st.st_size), {}});
          total += uint64_t(st.st_size);
        }
        named->second = same->second;
      }
    }
    fileOfEntry.push_back(named->second);
  }
  uint64_t done = 0;
  bool stopped = false;
  const XDDP_MD5Encoder::Watch told = [&](uint64_t bytes) {
    done += bytes;
    // max keeps the total from falling below the bytes done when a file has grown. `stopped` is
    // kept because digestOf answers "" for a stop and for a failed read alike.
    stopped = watch && !watch(done, std::max(done, total));
    return !stopped;
  };
  for (ListedFile& file : files) {
    file.digest = digestOf(file, told);
    // A stopped check leaves *verdict untouched.
    if (stopped) return kCXErrUserCanceled;
  }
  for (size_t i = 0; i < lines.entries.size(); ++i) {
    const auto& entry = lines.entries[i];
    // The test for -1 must come before the indexing. A name listed twice with different digests
    // fails through the entry that differs, and is added once.
    const bool matches = fileOfEntry[i] >= 0 && files[size_t(fileOfEntry[i])].digest == entry.digest;
    if (!matches && std::find(v.failing.begin(), v.failing.end(), entry.name) == v.failing.end())
      v.failing.push_back(entry.name);
  }
  if (verdict) *verdict = std::move(v);
  return 0;
}

bool XDDP_ChecksumLists::verify(const std::string& folder, std::vector<std::string>* failing) {
  Verdict v;
  (void)check(folder, &v);
  if (!v.listed) return false;
  // check returns early for an unreadable list, so its name is then the only one in `failing`.
  if (!v.listReadable) v.failing.insert(v.failing.begin(), XDDP_DDPFileManager::defaultMD5FileName());
  if (failing) *failing = std::move(v.failing);
  return true;
}

std::string XDDP_ChecksumLists::namesText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Call it only when sound() is false. A verdict without a list also has listReadable false and
// would give the text for an unreadable list.
std::string XDDP_ChecksumLists::damagedSetText(const std::string& folder, const Verdict& verdict) {
  const std::string set = "The DDP set in \"" + folder + "\" is damaged: ";
  if (!verdict.listReadable)
    return set + "its MD5 checksum list " + XDDP_DDPFileManager::defaultMD5FileName() + " cannot be read.";
  return set + namesText(verdict.failing) + (verdict.failing.size() == 1 ? " does" : " do") +
         " not match its MD5 checksum list.";
}
