#pragma once
// Byte source over memory or a file, read synchronously.

#include <string>
#include <string_view>

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfStreamTypes.h"
#include "platform/corefoundation/CfURL.h"

class CfReadStream : public CfObject {
public:
  // The bytes stay the caller's and must outlive the stream.
  static Ref<CfReadStream> withBytesNoCopy(const void* bytes, size_t length);
  static Ref<CfReadStream> withData(const Ref<CfData>& data);
  // Null unless the address is a file address.
  static Ref<CfReadStream> withFile(const CfURL* url);
  ~CfReadStream() override;

  // False (with the error and status Error) when the source cannot be opened.
  bool open();
  void close();
  // Bytes read; 0 at the end; -1 on error or when not open.
  ptrdiff_t read(void* buffer, size_t maxLength);
  bool hasBytesAvailable() const;
  CfStreamStatus status() const noexcept { return status_; }
  CfStreamError error() const noexcept { return error_; }
  CfRef copyProperty(std::string_view key) const;
  bool setProperty(std::string_view key, const CfRef& value);

  CfTypeKind kind() const noexcept override { return CfTypeKind::ReadStream; }
  std::string description() const override;

private:
  CfReadStream() = default;
  const uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  Ref<CfData> data_;  // keeps withData's bytes alive
  std::string path_;
  bool isFile_ = false;
  int fd_ = -1;
  uint64_t offset_ = 0;
  CfStreamStatus status_ = CfStreamStatus::NotOpen;
  CfStreamError error_;
};
