/*
 * Draws IDs from one shared counter, which moves past restored IDs.
 */
#include "core/CXUniqueIDUser.h"

namespace {
int32_t gNextUniqueID = 1;
}

CXUniqueIDUser::CXUniqueIDUser() : id_(gNextUniqueID++) {}

OSStatus CXUniqueIDUser::SetUniqueID(int32_t id) {
  id_ = id;
  // With the counter at 7, restoring 50 makes 51 next; restoring 3 leaves it at 7.
  if (gNextUniqueID <= id) gNextUniqueID = id + 1;
  return 0;
}
