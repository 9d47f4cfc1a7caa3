/*
 * Reads, writes and seeks in one file through a POSIX descriptor, and finds chunks in big-endian
 * IFF data by walking their headers. The descriptor's own position is shared state: setMarker
 * moves it, reads and writes advance it, and readBytesAt, getChunkInfo and getChunk leave it
 * changed, so a caller that needs the old place must save marker() first. getChunk takes place and
 * size from getChunkInfo, then copies through readBytesAt, which ends in the same read loop as the
 * plain reads.
 */
#include "audiofile/XFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "audiofile/XTemporaryFileLease.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"

namespace {

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int. Bytes 00 00 01 02 give 258.
uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint32_t kFORM = 0x464f524d;

}  // namespace

XFile::XFile(const CfURL* url) : url_(url ? url->copy() : Ref<CfURL>()), lease_(XTemporaryFileLease::of(url)) {}

// If the file exists but cannot be opened, url_ stays set while fd_ and fsPerm_ stay -1, so open()
// can be tried again later.
XFile::XFile(const CfURL* url, int32_t fsPerm) {
  if (!url || !XFileUtilities::existsOnDisk(url)) return;
  url_ = url->copy();
  lease_ = XTemporaryFileLease::of(url);
  fd_ = openDescriptor(url_->path(), fsPerm);
  if (fd_ >= 0) fsPerm_ = fsPerm;
}

XFile::~XFile() { close(); }

int XFile::openDescriptor(const std::string& path, int32_t fsPerm) {
  if (path.empty()) return -1;
  int flags = fsPerm == 1 ? O_RDONLY : fsPerm == 2 ? O_WRONLY : O_RDWR;
  int fd;
  // A signal can interrupt open before it finishes; only that error is retried, the others go back
  // to the caller as -1 with errno set.
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool XFile::open(int32_t fsPerm, Ref<XError>* error) {
  if (!url_ || !XFileUtilities::existsOnDisk(url_.get())) {
    if (error) *error = XError::make(kCXErrIErr, "Url is nil or file not existing");
    ReportError("open", kCXErrIErr);
    return false;
  }
  // The existence check comes first, so a missing file leaves the current descriptor open. Past
  // this point the old one is gone, even if the new open fails.
  close();
  int fd = openDescriptor(url_->path(), fsPerm);
  if (fd < 0) {
    if (error) *error = XError::make(errno, std::strerror(errno));
    return false;
  }
  fd_ = fd;
  fsPerm_ = fsPerm;
  return true;
}

void XFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fsPerm_ = -1;
}

void XFile::setFileHandle(int fd) {
  // Handing in the descriptor already held must not close it, or fd_ would name a closed file.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

std::string XFile::fullPathName() const { return XFileUtilities::fullPathName(url_.get()); }
std::string XFile::fileName() const { return XFileUtilities::fileName(url_.get()); }

OSStatus XFile::setMarker(uint64_t offset) {
  if (fd_ < 0) return kCXErrIErr;
  if (offset > uint64_t(INT64_MAX)) return kXFileErrPlatform;
  if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) return kXFileErrPlatform;
  return 0;
}

OSStatus XFile::setMarker(uint64_t offset, uint16_t ioPosMode) {
  uint64_t target;
  switch (ioPosMode) {
    case 1: target = offset; break;
    case 2: {
      uint64_t len = length();
      // An offset larger than the file clamps to the start: with 100 bytes, offset 30 gives 70 and
      // offset 130 gives 0.
      target = offset > len ? 0 : len - offset;
      break;
    }
    case 3: {
      uint64_t cur = marker();
      // Tested by subtraction because cur + offset could wrap. cur comes from a non-negative
      // off_t, so the subtraction itself cannot.
      if (offset > uint64_t(INT64_MAX) - cur) return kXFileErrPlatform;
      target = cur + offset;
      break;
    }
    default: return kCXErrParam;
  }
  return setMarker(target);
}

uint64_t XFile::marker() const {
  if (fd_ < 0) return 0;
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  return pos < 0 ? 0 : uint64_t(pos);
}

// Asks by URL, not by descriptor, so it also answers while the file is closed.
uint64_t XFile::length() const { return url_ ? XFileUtilities::fileSize(url_.get()) : 0; }

OSStatus XFile::setLength(uint64_t bytes) {
  if (fd_ < 0) return kCXErrIErr;
  if (bytes > uint64_t(INT64_MAX) || ::ftruncate(fd_, off_t(bytes)) != 0) return kXFileErrPlatform;
  return 0;
}

OSStatus XFile::flush() {
  if (fd_ < 0) return kCXErrIErr;
  if (::fsync(fd_) != 0) return kXFileErrPlatform;
  return 0;
}

OSStatus XFile::readBytes(void* buffer, uint64_t* ioByteCount) {
  if (!ioByteCount) return kCXErrParam;
  uint64_t wanted = *ioByteCount;
  *ioByteCount = 0;
  if (!buffer || fd_ < 0 || wanted == 0) return kCXErrParam;
  // A short read from read(2) is not the end of the file: keep going until
  // the count is met or read answers 0.
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  uint64_t got = 0;
  while (got < wanted) {
    // Capping a request at 1 GiB keeps it within the range of the signed count that read returns;
    // larger reads take several rounds.
    size_t ask = size_t(std::min<uint64_t>(wanted - got, 1u << 30));
    ssize_t n = ::read(fd_, dst + got, ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The count stays 0 here even if earlier rounds filled part of the buffer and moved the
      // position.
      return kXFileErrPlatform;
    }
    if (n == 0) break;
    got += uint64_t(n);
  }
  // End of file is an error only when nothing was read. Asking for 100 bytes with 40 left returns
  // 0 and a count of 40, so callers must compare counts.
  if (got == 0) return kCXErrEOF;
  *ioByteCount = got;
  return 0;
}

uint64_t XFile::readBytes(void* buffer, uint64_t byteCount) {
  uint64_t n = byteCount;
  return readBytes(buffer, &n) == 0 ? n : 0;
}

OSStatus XFile::readBytesAt(uint64_t offset, void* buffer, uint64_t* ioByteCount) {
  OSStatus err = setMarker(offset);
  if (err != 0) {
    if (ioByteCount) *ioByteCount = 0;
    return err;
  }
  return readBytes(buffer, ioByteCount);
}

void XFile::writeBytes(const void* bytes, uint64_t* ioByteCount) {
  if (!ioByteCount) return;
  if (!bytes || fd_ < 0) {
    *ioByteCount = 0;
    return;
  }
  const uint8_t* src = static_cast<const uint8_t*>(bytes);
  uint64_t done = 0;
  // The caller's count is the loop bound and is left alone on success. A failure sets it to 0,
  // although some bytes may already be in the file.
  while (done < *ioByteCount) {
    size_t ask = size_t(std::min<uint64_t>(*ioByteCount - done, 1u << 30));
    ssize_t n = ::write(fd_, src + done, ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      *ioByteCount = 0;
      return;
    }
    done += uint64_t(n);
  }
}

uint64_t XFile::writeBytes(const void* bytes, uint64_t byteCount) {
  uint64_t n = byteCount;
  writeBytes(bytes, &n);
  return n;
}

void XFile::writeData(const CfData* data) {
  if (!data || fd_ < 0) {
    ReportError("XFile writeData", kCXErrIErr);
    return;
  }
  uint64_t n = data->length();
  if (n == 0) return;
  writeBytes(data->bytes().data(), &n);
  if (n != data->length()) ReportError("XFile writeData", kXFileErrWriteData);
}

bool XFile::getChunkInfo(uint32_t chunkID, uint32_t* outChunkSize, uint64_t* chunkPosition) {
  if (setMarker(0) != 0) return false;
  const uint64_t fileLength = length();
  for (;;) {
    uint8_t header[8];
    uint64_t count = 8;
    if (readBytes(header, &count) != 0 || count < 8) return false;
    const uint32_t id = bigEndian32(header);
    // Sizes are unsigned: a value with the top bit set is a huge chunk, not
    // a step backwards.
    const uint32_t size = bigEndian32(header + 4);
    // The header has just been read, so the position is 8 past its start.
    const uint64_t headerPos = marker() - 8;
    if (id == chunkID) {
      // Adding the header saturates instead of wrapping: a size of 0xFFFFFFFC would otherwise come
      // out as 4.
      if (outChunkSize) *outChunkSize = size > UINT32_MAX - 8 ? UINT32_MAX : size + 8;
      if (chunkPosition) *chunkPosition = headerPos;
      return true;
    }
    uint64_t skip;
    // Only the 4-byte form type is skipped, not the container's contents, so the walk goes on with
    // the chunks inside it.
    if (id == kFORM) {
      skip = 4;
    } else if (size == 0) {
      ReportError("getChunkInfo", kXFileErrBadChunk);
      return false;
    } else {
      // IFF pads odd chunks to an even length: a size of 5 skips 6 bytes. The sum is 64-bit so the
      // largest size cannot wrap.
      skip = uint64_t(size) + (size & 1u);
    }
    // A chunk that would end past the file ends the walk: nothing after it
    // can be trusted.
    if (headerPos + 8 + skip > fileLength) return false;
    if (setMarker(skip, 3) != 0) return false;
  }
}

bool XFile::getChunk(uint32_t chunkID, uint32_t* ioChunkSize, void* outChunkBuffer) {
  if (!ioChunkSize || !outChunkBuffer) {
    ReportError("getChunk", kCXErrNilP);
    return false;
  }
  uint32_t size = 0;
  uint64_t pos = 0;
  if (!getChunkInfo(chunkID, &size, &pos)) return false;
  // A buffer smaller than the chunk gets a truncated copy. One under 8 bytes makes the result
  // false even when the chunk was found.
  uint64_t count = std::min<uint32_t>(size, *ioChunkSize);
  if (readBytesAt(pos, outChunkBuffer, &count) != 0) count = 0;
  *ioChunkSize = uint32_t(count);
  // A chunk whose header cannot even be read back is not there.
  return count >= 8;
}

XTempFile::~XTempFile() {
  // The descriptor is released before the file is deleted. The base destructor calls close()
  // again, which then finds fd_ at -1 and does nothing.
  close();
  Ref<CfURL> u = url();
  if (u) XFileUtilities::deleteFile(u.get());
}
