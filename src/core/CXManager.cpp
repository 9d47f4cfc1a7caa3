/*
 * DoCommand names the manager's own type as sender and hands over to DoCommandFrom, where a
 * CXException from the command step or the broadcast is reported and becomes the answer.
 */
#include "core/CXManager.h"

#include "core/ReportError.h"

OSStatus CXManager::DoCommand(int32_t message, uint64_t parameter) {
  return DoCommandFrom(GetType(), message, parameter);
}

OSStatus CXManager::DoCommandFrom(uint64_t senderType, int32_t message, uint64_t parameter) {
  try {
    if (OSStatus st = DoCommandSelf(senderType, message, parameter)) return st;
    Broadcast(message, parameter);
    return 0;
  } catch (const CXException& e) {
    ReportError("CXManager::DoCommandFrom", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXManager::DoCommandSelf(uint64_t, int32_t, uint64_t) { return 0; }
