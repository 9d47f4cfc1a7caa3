#pragma once
// Holder of a process-wide unique integer ID. IDs are handed out on one
// thread at a time.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class CXUniqueIDUser {
public:
  // Takes the next ID of the process.
  CXUniqueIDUser();
  virtual ~CXUniqueIDUser() = default;

  virtual int32_t GetUniqueID() const { return id_; }
  // Restores an ID (from storage); IDs handed out later never collide with it.
  virtual OSStatus SetUniqueID(int32_t id);

private:
  int32_t id_;
};
