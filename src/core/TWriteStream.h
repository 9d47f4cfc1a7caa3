#pragma once
// Owning wrapper of a write stream.

#include <string_view>

#include "core/TCFType.h"
#include "platform/corefoundation/CfWriteStream.h"

class TWriteStream : public TCFType {
public:
  TWriteStream() noexcept = default;
  // Writes into the caller's buffer.
  TWriteStream(uint8_t* buffer, size_t capacity);
  explicit TWriteStream(const CfURL* fileURL);
  ~TWriteStream() override = default;

  CfWriteStream* Get() const noexcept { return As<CfWriteStream>(); }

  virtual void Close();
  // A new reference owned by the caller, or null.
  virtual CfObject* CopyProperty(std::string_view key);
  virtual CfStreamError GetError();
  virtual CfStreamStatus GetStatus();
  virtual bool Open();
  virtual bool SetProperty(std::string_view key, CfObject* value);
};
