/*
 * Reads bytes in sequence from a memory range or a file behind one interface. A factory picks the
 * source, open() makes the stream ready, read() advances offset_, and close() or the destructor
 * gives back the descriptor. status_ gates these steps: reading needs an open stream, and a stream
 * can be opened only once. The offset can also be read or set as a property, before opening as
 * well as between reads.
 */
#include "platform/corefoundation/CfReadStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/corefoundation/CfNumber.h"

Ref<CfReadStream> CfReadStream::withBytesNoCopy(const void* bytes, size_t length) {
  Ref<CfReadStream> s = Ref<CfReadStream>::adopt(new CfReadStream());
  s->bytes_ = static_cast<const uint8_t*>(bytes);
  // A null pointer counts as no bytes, so read() reports the end and does not touch bytes_.
  s->length_ = bytes ? length : 0;
  return s;
}

Ref<CfReadStream> CfReadStream::withData(const Ref<CfData>& data) {
  if (!data) return {};
  Ref<CfReadStream> s = withBytesNoCopy(data->bytes().data(), data->length());
  s->data_ = data;
  return s;
}

Ref<CfReadStream> CfReadStream::withFile(const CfURL* url) {
  if (!url || !url->isFileURL()) return {};
  std::string path = url->path();
  if (path.empty()) return {};
  Ref<CfReadStream> s = Ref<CfReadStream>::adopt(new CfReadStream());
  s->isFile_ = true;
  s->path_ = std::move(path);
  return s;
}

CfReadStream::~CfReadStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool CfReadStream::open() {
  if (status_ != CfStreamStatus::NotOpen) return false;
  if (isFile_) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = {kCfStreamErrorDomainPOSIX, errno};
      status_ = CfStreamStatus::Error;
      return false;
    }
    // An offset set before opening had no descriptor to move, so it is applied here.
    if (offset_ && ::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) < 0) {
      error_ = {kCfStreamErrorDomainPOSIX, errno};
      status_ = CfStreamStatus::Error;
      return false;
    }
  }
  status_ = CfStreamStatus::Open;
  return true;
}

void CfReadStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (status_ != CfStreamStatus::NotOpen) status_ = CfStreamStatus::Closed;
}

ptrdiff_t CfReadStream::read(void* buffer, size_t maxLength) {
  if (status_ == CfStreamStatus::AtEnd) return 0;
  if (status_ != CfStreamStatus::Open || (!buffer && maxLength)) return -1;
  if (!isFile_) {
    size_t n = offset_ < length_ ? std::min(maxLength, length_ - static_cast<size_t>(offset_)) : 0;
    if (n) std::memcpy(buffer, bytes_ + offset_, n);
    offset_ += n;
    // Only a read that asks for bytes and gets none marks the end. With 5 bytes and a buffer of 8,
    // the first read returns 5 and leaves the stream Open; the second returns 0 and sets AtEnd.
    if (n == 0 && maxLength) status_ = CfStreamStatus::AtEnd;
    return static_cast<ptrdiff_t>(n);
  }
  ssize_t n;
  do {
    // A signal can interrupt the call before data arrives; that is retried and not reported as an
    // error.
    n = ::read(fd_, buffer, maxLength);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error_ = {kCfStreamErrorDomainPOSIX, errno};
    status_ = CfStreamStatus::Error;
    return -1;
  }
  offset_ += static_cast<uint64_t>(n);
  if (n == 0 && maxLength) status_ = CfStreamStatus::AtEnd;
  return n;
}

bool CfReadStream::hasBytesAvailable() const {
  if (status_ != CfStreamStatus::Open) return false;
  if (!isFile_) return offset_ < length_;
  return true;  // a file may always be read; a read at the end answers 0
}

CfRef CfReadStream::copyProperty(std::string_view key) const {
  if (key == kCfStreamPropertyFileCurrentOffset) return CfNumber::fromInt64(static_cast<int64_t>(offset_));
  return {};
}

bool CfReadStream::setProperty(std::string_view key, const CfRef& value) {
  if (key != kCfStreamPropertyFileCurrentOffset) return false;
  auto* n = dynamic_cast<const CfNumber*>(value.get());
  if (!n || n->int64Value() < 0) return false;
  if (status_ == CfStreamStatus::Closed || status_ == CfStreamStatus::Error) return false;
  uint64_t off = static_cast<uint64_t>(n->int64Value());
  if (fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(off), SEEK_SET) < 0) return false;
  offset_ = off;
  // Moving the offset makes a finished stream readable again; if the new offset is still at the
  // end, the next read sets AtEnd once more.
  if (status_ == CfStreamStatus::AtEnd) status_ = CfStreamStatus::Open;
  return true;
}

std::string CfReadStream::description() const {
  return isFile_ ? "<CfReadStream file " + path_ + ">" : "<CfReadStream memory>";
}
