#pragma once
// Names one channel redirection of an I/O manager: a manager channel and the
// device channel it goes to (-1 for none). Both are 0 when created.

#include <cstdint>

#include "platform/corefoundation/CfObject.h"

class XAudioIOManagerRedirectIOMsg : public CfObject {
public:
  XAudioIOManagerRedirectIOMsg() = default;

  uint32_t source() const noexcept { return source_; }
  void setSource(uint32_t source) noexcept { source_ = source; }
  int32_t destination() const noexcept { return destination_; }
  void setDestination(int32_t destination) noexcept { destination_ = destination; }

protected:
  ~XAudioIOManagerRedirectIOMsg() override = default;

private:
  uint32_t source_ = 0;
  int32_t destination_ = 0;
};
