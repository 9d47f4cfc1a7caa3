#pragma once
// Byte sink into a caller's buffer, a growing memory buffer or a file,
// written synchronously.

#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfStreamTypes.h"
#include "platform/corefoundation/CfURL.h"

class CfWriteStream : public CfObject {
public:
  // Writes into the caller's buffer, which must outlive the stream; once
  // it is full the stream is at its end.
  static Ref<CfWriteStream> withBuffer(void* buffer, size_t capacity);
  // Grows as needed; kCfStreamPropertyDataWritten answers the bytes.
  static Ref<CfWriteStream> toMemory();
  // Null unless the address is a file address. The file is created or
  // emptied on open (or appended to, see kCfStreamPropertyAppendToFile).
  static Ref<CfWriteStream> withFile(const CfURL* url);
  ~CfWriteStream() override;

  bool open();
  void close();
  // Bytes taken; 0 when a fixed buffer is full; -1 on error or when not open.
  ptrdiff_t write(const void* bytes, size_t length);
  bool canAcceptBytes() const;
  CfStreamStatus status() const noexcept { return status_; }
  CfStreamError error() const noexcept { return error_; }
  CfRef copyProperty(std::string_view key) const;
  bool setProperty(std::string_view key, const CfRef& value);

  CfTypeKind kind() const noexcept override { return CfTypeKind::WriteStream; }
  std::string description() const override;

private:
  enum class Sink { Buffer, Memory, File };
  CfWriteStream() = default;
  void fail(int err);
  Sink sink_ = Sink::Memory;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  std::vector<uint8_t> memory_;
  std::string path_;
  bool append_ = false;
  int fd_ = -1;
  uint64_t offset_ = 0;
  CfStreamStatus status_ = CfStreamStatus::NotOpen;
  CfStreamError error_;
};
