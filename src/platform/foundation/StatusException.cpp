#include "platform/foundation/StatusException.h"

StatusException::StatusException(OSStatus status, const char* message) : status_(status) {
  if (message) message_ = message;
}

const char* StatusException::what() const noexcept {
  return message_.empty() ? "status exception" : message_.c_str();
}

void ThrowStatus(OSStatus status, const char* message) { throw StatusException(status, message); }
