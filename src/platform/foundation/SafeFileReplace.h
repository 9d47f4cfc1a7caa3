#pragma once
// Replaces a file so that its path always names either the complete old
// content or the complete new one: the new content is written under a
// hidden name in the destination's folder, flushed, then renamed over the
// path in one step. Also keeps an old file under a hidden hard link while a
// caller may still need it, and sweeps the hidden leftovers a crashed run of
// the program left behind. Every hidden name starts with kPrefix and carries
// the writer's process id and start time, so a later run can tell whether
// its writer is gone; a name without the prefix, or not in the form this
// program gives its hidden names, is never touched.
//
// Errors are errno values (0 for success).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

class SafeFileReplace {
public:
  static constexpr const char kPrefix[] = ".brev-save-";

  // The file-system calls of this class; tests swap them to fail (or stop
  // the process) at a chosen step.
  struct Calls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t size, off_t offset);
    int (*fsync)(int fd);
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
  };
  static Calls& calls();
  static const Calls& systemCalls();

  // Whether a destination that is a symbolic link stands for the file it
  // names (a person's link to their file) or is itself replaced by the new
  // file (a member of a package, which must not write through it).
  enum class Links { follow, replace };

  // Sweeps the destination's folder and picks a hidden name beside it; the
  // suffix (".wav") ends the hidden name, for writers that look at it.
  explicit SafeFileReplace(std::string destination, std::string_view suffix = {}, Links links = Links::follow);
  // Removes the hidden file unless it was committed.
  ~SafeFileReplace();
  SafeFileReplace(const SafeFileReplace&) = delete;
  SafeFileReplace& operator=(const SafeFileReplace&) = delete;

  const std::string& destination() const noexcept { return destination_; }
  const std::string& asidePath() const noexcept { return aside_; }

  // Creates the hidden file (never an existing one) and keeps it open for write().
  int create();
  // Creates the hidden file and closes it, for a writer that opens the path itself.
  int reserve();
  int write(const void* bytes, size_t size);
  // The hidden file holds a copy of the file at `from` (open for further write()).
  int createCopyOf(const std::string& from);
  // The writer that filled the hidden file has flushed it itself.
  void setFlushedByWriter() noexcept { flushedByWriter_ = true; }
  // The content can be made again from elsewhere (a copy of a file): the
  // commit puts it in place without waiting for the disk, and an empty file
  // that held the name goes before the rename rather than under it.
  void setFlushNotNeeded() noexcept { flushNotNeeded_ = true; }
  // Flushes the file under the hidden name (opened afresh: another writer
  // may have put a new one there), gives it the destination's permissions,
  // renames it over the destination and flushes the folder. A hidden
  // destination is flushed neither way: its content only matters once it is
  // renamed in turn, by a commit that flushes it. On failure the destination
  // is untouched and the hidden file is removed.
  int commit();
  // The commit leaves the folder's flush to finishCommit(), which may run
  // on another thread; until then the old file stays under a hidden link,
  // and the destructor finishes a commit left so.
  void setFolderFlushDeferred() noexcept { folderFlushDeferred_ = true; }
  // Flushes the folder of a deferred commit and finishes it as commit()
  // does: on failure the old file (or none) is back and the error answered.
  int finishCommit();
  // The flush of the hidden file alone, ahead of the commit (on the
  // writer's thread); the commit then renames it without flushing it again.
  int flush();
  void discard();

  // The whole write of a small file.
  static int writeFile(const std::string& path, const void* bytes, size_t size);
  // Replaces `to` with a copy of `from`.
  static int copyFile(const std::string& from, const std::string& to, Links links = Links::follow);

  // Keeps the file at `path` under a hidden name beside it (a hard link, a
  // copy where the file system refuses links) until restoreKept or dropKept.
  static int keepOld(const std::string& path, std::string* kept);
  // Puts the kept file back at `path` with one rename.
  static int restoreKept(const std::string& kept, const std::string& path);
  // Removes the kept file; the file system frees a large one's content
  // on a thread of its own.
  static int dropKept(const std::string& kept);
  // Waits until the content of every file dropped so far is freed.
  static void finishReleases();

  // Removes the hidden files in `folder` whose writer is no longer running
  // (or is this process, no longer using them). Answers how many went.
  static size_t sweep(const std::string& folder);
  static size_t sweepFolderOf(const std::string& path);
  // "<pid>-<start>" of this process, for the hidden names of other writers.
  static std::string writerTag();
  // Whether the writer a tag starting "<pid>-<start>-" names is gone (never
  // this process); a tag naming no writer is gone once older than this run.
  static bool writerGone(std::string_view tag, const struct stat& st);
  // Whether a file name is one of ours.
  static bool isHiddenName(std::string_view fileName);

private:
  static std::string hiddenNameBeside(const std::string& path, std::string_view suffix);
  static int syncFolderOf(const std::string& path);
  int closeFd();

  std::string destination_;
  std::string aside_;
  int fd_ = -1;
  bool created_ = false;
  bool committed_ = false;
  bool flushedByWriter_ = false;
  bool flushNotNeeded_ = false;
  bool folderFlushDeferred_ = false;
  // Set between a deferred commit's rename and its finish.
  bool folderFlushPending_ = false;
  bool replacing_ = false;
  std::string kept_;
};
