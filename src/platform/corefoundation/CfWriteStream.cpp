/*
 * Sends bytes to one of three sinks behind a single state machine. A factory picks the sink, open
 * moves the stream from NotOpen to Open, write advances offset_, and close ends it. Both write and
 * setProperty depend on offset_ and status_, which must change together: a full buffer puts the
 * stream at AtEnd, and moving the offset back opens it again. System call failures in open, close
 * and write go through fail, which records errno and leaves the stream in Error.
 */
#include "platform/corefoundation/CfWriteStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"

Ref<CfWriteStream> CfWriteStream::withBuffer(void* buffer, size_t capacity) {
  Ref<CfWriteStream> s = Ref<CfWriteStream>::adopt(new CfWriteStream());
  s->sink_ = Sink::Buffer;
  s->buffer_ = static_cast<uint8_t*>(buffer);
  // A null buffer counts as having no room, so write never copies into it.
  s->capacity_ = buffer ? capacity : 0;
  return s;
}

Ref<CfWriteStream> CfWriteStream::toMemory() { return Ref<CfWriteStream>::adopt(new CfWriteStream()); }

// Keeps the decoded path and touches no file; that waits for open, so the append flag and offset
// can still be set.
Ref<CfWriteStream> CfWriteStream::withFile(const CfURL* url) {
  if (!url || !url->isFileURL()) return {};
  std::string path = url->path();
  if (path.empty()) return {};
  Ref<CfWriteStream> s = Ref<CfWriteStream>::adopt(new CfWriteStream());
  s->sink_ = Sink::File;
  s->path_ = std::move(path);
  return s;
}

CfWriteStream::~CfWriteStream() {
  // A close error goes unreported here; call close to learn of it through status and error.
  if (fd_ >= 0) ::close(fd_);
}

void CfWriteStream::fail(int err) {
  error_ = {kCfStreamErrorDomainPOSIX, err};
  status_ = CfStreamStatus::Error;
}

bool CfWriteStream::open() {
  // A stream opens once: after close or an error it cannot be opened again.
  if (status_ != CfStreamStatus::NotOpen) return false;
  if (sink_ == Sink::File) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
    fd_ = ::open(path_.c_str(), flags, 0666);
    if (fd_ < 0) {
      fail(errno);
      return false;
    }
    // Applies an offset set before opening. If this fails, the descriptor stays in fd_ for close
    // or the destructor to release.
    if (!append_ && offset_ && ::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) < 0) {
      fail(errno);
      return false;
    }
  }
  status_ = CfStreamStatus::Open;
  return true;
}

void CfWriteStream::close() {
  // The descriptor is closed whatever the status, but a failure is recorded just for an open
  // stream, so an earlier error is not overwritten.
  if (fd_ >= 0 && ::close(fd_) != 0 && status_ == CfStreamStatus::Open) {
    fd_ = -1;
    fail(errno);
    return;
  }
  fd_ = -1;
  // An unopened stream stays NotOpen and can still be opened; Error is kept for the caller to see.
  if (status_ != CfStreamStatus::NotOpen && status_ != CfStreamStatus::Error) status_ = CfStreamStatus::Closed;
}

ptrdiff_t CfWriteStream::write(const void* bytes, size_t length) {
  if (status_ == CfStreamStatus::AtEnd) return 0;
  if (status_ != CfStreamStatus::Open || (!bytes && length)) return -1;
  const auto* p = static_cast<const uint8_t*>(bytes);
  switch (sink_) {
    case Sink::Buffer: {
      // With capacity 10 and offset 8, a write of 5 bytes takes 2 and sets AtEnd; the next write
      // answers 0.
      size_t room = offset_ < capacity_ ? capacity_ - static_cast<size_t>(offset_) : 0;
      size_t n = std::min(room, length);
      if (n) std::memcpy(buffer_ + offset_, p, n);
      offset_ += n;
      if (offset_ >= capacity_) status_ = CfStreamStatus::AtEnd;
      return static_cast<ptrdiff_t>(n);
    }
    case Sink::Memory: {
      size_t end = static_cast<size_t>(offset_) + length;
      // Grows but never shrinks: writing 3 bytes at offset 2 of 10 replaces bytes 2 to 4 and keeps
      // the rest. An offset beyond the end leaves a gap of zeros.
      if (memory_.size() < end) memory_.resize(end);
      if (length) std::memcpy(memory_.data() + offset_, p, length);
      offset_ = end;
      return static_cast<ptrdiff_t>(length);
    }
    case Sink::File: {
      size_t done = 0;
      // The system may take fewer bytes than asked or be interrupted by a signal, so the rest is
      // offered again until all is written.
      while (done < length) {
        ssize_t n = ::write(fd_, p + done, length - done);
        if (n < 0) {
          if (errno == EINTR) continue;
          fail(errno);
          return -1;
        }
        done += static_cast<size_t>(n);
      }
      offset_ += done;
      return static_cast<ptrdiff_t>(done);
    }
  }
  return -1;
}

bool CfWriteStream::canAcceptBytes() const {
  if (status_ != CfStreamStatus::Open) return false;
  return sink_ != Sink::Buffer || offset_ < capacity_;
}

CfRef CfWriteStream::copyProperty(std::string_view key) const {
  if (key == kCfStreamPropertyFileCurrentOffset) return CfNumber::fromInt64(static_cast<int64_t>(offset_));
  if (key == kCfStreamPropertyDataWritten && sink_ == Sink::Memory) return CfData::make(memory_.data(), memory_.size());
  if (key == kCfStreamPropertyAppendToFile && sink_ == Sink::File) return CfBoolean::from(append_);
  return {};
}

bool CfWriteStream::setProperty(std::string_view key, const CfRef& value) {
  if (key == kCfStreamPropertyAppendToFile) {
    auto* b = dynamic_cast<const CfBoolean*>(value.get());
    // The flag is read when the file is opened, so a later change is refused.
    if (sink_ != Sink::File || !b || status_ != CfStreamStatus::NotOpen) return false;
    append_ = b->value();
    return true;
  }
  if (key == kCfStreamPropertyFileCurrentOffset) {
    auto* n = dynamic_cast<const CfNumber*>(value.get());
    if (!n || n->int64Value() < 0 || append_) return false;
    if (status_ == CfStreamStatus::Closed || status_ == CfStreamStatus::Error) return false;
    uint64_t off = static_cast<uint64_t>(n->int64Value());
    // An offset equal to the capacity is allowed; it leaves no room to write.
    if (sink_ == Sink::Buffer && off > capacity_) return false;
    // The descriptor moves before offset_ does, so a failed seek leaves the stream's own position
    // unchanged. Before open there is no descriptor, and open does the seek.
    if (fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(off), SEEK_SET) < 0) return false;
    offset_ = off;
    if (status_ == CfStreamStatus::AtEnd && (sink_ != Sink::Buffer || off < capacity_)) status_ = CfStreamStatus::Open;
    return true;
  }
  return false;
}

std::string CfWriteStream::description() const {
  switch (sink_) {
    case Sink::Buffer: return "<CfWriteStream buffer>";
    case Sink::Memory: return "<CfWriteStream memory>";
    case Sink::File: return "<CfWriteStream file " + path_ + ">";
  }
  return "<CfWriteStream>";
}
