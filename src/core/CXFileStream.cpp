/*
 * Reads and writes a plain file through a descriptor, with position and length kept in the object.
 * Open sets this state only after its checks have passed, and Close resets it. Transfers name
 * their offset explicitly, so the descriptor's own offset plays no part. The count argument
 * carries the wanted size in and the transferred size out, also on failure.
 */
#include "core/CXFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/corefoundation/CfString.h"

namespace {

// Folds errno values into the status codes callers know; anything not listed becomes a general I/O
// error.
OSStatus StatusOfErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return kCXErrFileNotFound;
    case EACCES:
    case EPERM: return CXFileStream::kErrPermission;
    case EROFS:
    case EBADF: return CXFileStream::kErrWritePermission;
    case ENOSPC:
    case EDQUOT: return CXFileStream::kErrDiskFull;
    case EFBIG:
    case EINVAL:
    case EOVERFLOW: return kCXErrParam;
    default: return CXFileStream::kErrIO;
  }
}

}  // namespace

CXFileStream::~CXFileStream() { Close(); }

OSStatus CXFileStream::Open(std::string_view path, CXFileStreamMode mode) {
  // The old file is closed before the new path is even checked, so a failed Open leaves the stream
  // closed.
  Close();
  // A zero byte inside the path would end it early in c_str() and open a different file.
  if (path.empty() || path.find('\0') != std::string_view::npos) return kCXErrParam;
  int flags = O_CLOEXEC;
  switch (mode) {
    case CXFileStreamMode::Read: flags |= O_RDONLY; break;
    // Write empties an existing file, while ReadWrite keeps its content; both create a missing
    // one.
    case CXFileStreamMode::Write: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case CXFileStreamMode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
  }
  std::string p(path);
  int fd;
  do {
    fd = ::open(p.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return StatusOfErrno(errno);
  struct stat st {};
  OSStatus err = 0;
  if (::fstat(fd, &st) != 0)
    err = StatusOfErrno(errno);
  else if (!S_ISREG(st.st_mode))
    err = kCXErrParam;  // positions need a plain file
  if (err != 0) {
    ::close(fd);
    return err;
  }
  fd_ = fd;
  mode_ = mode;
  path_ = std::move(p);
  length_ = static_cast<int64_t>(st.st_size);
  position_ = 0;
  return 0;
}

OSStatus CXFileStream::Close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  const int e = errno;
  // The descriptor is forgotten even when close fails, since a second close could hit a number
  // already reused for another file.
  fd_ = -1;
  position_ = 0;
  length_ = 0;
  return rc == 0 ? 0 : StatusOfErrno(e);
}

OSStatus CXFileStream::SetLength(int64_t length) {
  if (length < 0) return kCXErrParam;
  if (fd_ < 0) return CXFileStream::kErrNotOpen;
  if (mode_ == CXFileStreamMode::Read) return CXFileStream::kErrWritePermission;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return StatusOfErrno(errno);
  // The base class learns the new length only after the file has really taken it.
  return CXStream::SetLength(length);
}

CfString* CXFileStream::CopyName() const {
  if (path_.empty()) return CXStream::CopyName();
  const size_t slash = path_.find_last_of('/');
  // "/music/take.wav" gives "take.wav"; a path without a slash is used whole.
  return CfString::fromUTF8(slash == std::string::npos ? path_ : path_.substr(slash + 1)).detach();
}

OSStatus CXFileStream::PutBytes(const void* bytes, int64_t& count) {
  const int64_t wanted = count;
  // Cleared first, so every early return reports that nothing was transferred.
  count = 0;
  if (wanted < 0) return kCXErrParam;
  if (fd_ < 0) return CXFileStream::kErrNotOpen;
  if (mode_ == CXFileStreamMode::Read) return CXFileStream::kErrWritePermission;
  if (wanted == 0) return 0;
  if (!bytes) return kCXErrNilP;
  // Keeps position_ + done from overflowing in the loop.
  if (wanted > INT64_MAX - position_) return kCXErrParam;
  const auto* p = static_cast<const uint8_t*>(bytes);
  int64_t done = 0;
  OSStatus err = 0;
  while (done < wanted) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = ::pwrite(fd_, p + done, static_cast<size_t>(wanted - done), static_cast<off_t>(position_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = StatusOfErrno(errno);
      break;
    }
    if (n == 0) {
      // Without this a write that makes no progress would loop forever.
      err = CXFileStream::kErrIO;
      break;
    }
    done += n;
  }
  position_ += done;
  // Overwriting inside the file leaves the length alone: with length 100, 20 bytes at 50 keep 100,
  // but 20 bytes at 90 make it 110.
  length_ = std::max(length_, position_);
  count = done;
  return err;
}

OSStatus CXFileStream::GetBytes(void* buffer, int64_t& count) {
  const int64_t wanted = count;
  count = 0;
  if (wanted < 0) return kCXErrParam;
  if (fd_ < 0) return CXFileStream::kErrNotOpen;
  if (wanted == 0) return 0;
  if (!buffer) return kCXErrNilP;
  auto* p = static_cast<uint8_t*>(buffer);
  // With length 100 and position 90, a request for 20 reads 10 and answers end of file with count
  // 10. A position beyond the length makes the limit negative, so nothing is read.
  const int64_t limit = std::min(wanted, length_ - position_);
  int64_t done = 0;
  OSStatus err = 0;
  while (done < limit) {
    const ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(limit - done), static_cast<off_t>(position_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = StatusOfErrno(errno);
      break;
    }
    if (n == 0) break;  // the file shrank under us
    done += n;
  }
  position_ += done;
  count = done;
  // A read error takes precedence over end of file.
  if (err == 0 && done < wanted) err = kCXErrEOF;
  return err;
}
