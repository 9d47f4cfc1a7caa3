#pragma once
// Owning wrapper of a read stream.

#include <string_view>

#include "core/TCFType.h"
#include "platform/corefoundation/CfReadStream.h"

class TReadStream : public TCFType {
public:
  TReadStream() noexcept = default;
  // The bytes are not copied: they stay the caller's.
  TReadStream(const uint8_t* bytes, size_t length);
  explicit TReadStream(const CfURL* fileURL);
  ~TReadStream() override = default;

  CfReadStream* Get() const noexcept { return As<CfReadStream>(); }

  virtual void Close();
  // A new reference owned by the caller, or null.
  virtual CfObject* CopyProperty(std::string_view key);
  virtual CfStreamError GetError();
  virtual CfStreamStatus GetStatus();
  virtual bool Open();
  virtual bool SetProperty(std::string_view key, CfObject* value);
};
