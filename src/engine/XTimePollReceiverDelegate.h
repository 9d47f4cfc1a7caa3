#pragma once
// What a time-poll receiver hands each refresh tick to. Implementers must
// also derive from CfObject: the receiver holds its delegate weakly.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class XTimePollReceiverDelegate {
public:
  virtual ~XTimePollReceiverDelegate() = default;
  // `hostTime` is the host clock in nanoseconds at the tick.
  virtual OSStatus doTimePoll(uint64_t hostTime) = 0;
};
