#pragma once
// Controller that carries commands out before announcing them.

#include "core/CXController.h"

class CXManager : public CXController {
public:
  static constexpr uint64_t kType = static_cast<uint32_t>(FourCharCode("mnCr"));

  CXManager() { type_ = kType; }

  virtual OSStatus DoCommand(int32_t message, uint64_t parameter);
  // Runs DoCommandSelf; when it answers 0 the command is broadcast and 0 is
  // answered, otherwise its answer is returned and nothing is broadcast.
  virtual OSStatus DoCommandFrom(uint64_t senderType, int32_t message, uint64_t parameter);
  virtual OSStatus DoCommandSelf(uint64_t senderType, int32_t message, uint64_t parameter);
};
