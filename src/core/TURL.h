#pragma once
// Owning wrapper of an address. Addresses are immutable: copy mode retains.

#include <cstdint>

#include "core/TCFType.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class TURL : public TCFType {
public:
  // Path styles; only POSIX paths exist here, any other style gives null.
  static constexpr int kPOSIXPathStyle = 0;

  TURL() noexcept = default;
  TURL(CfURL* url, int mode);
  TURL(const uint8_t* bytes, size_t length, CfStringEncoding enc, const CfURL* base);
  TURL(const CfString* text, const CfURL* base);
  // A relative path is resolved against the base when one is given.
  TURL(const CfString* path, int pathStyle, bool isDirectory, const CfURL* base);
  TURL(const uint8_t* fileSystemRepresentation, size_t length, bool isDirectory);
  ~TURL() override = default;

  CfURL* Get() const noexcept { return As<CfURL>(); }
};
