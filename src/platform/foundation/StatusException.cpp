/*
 * Builds, throws and words the platform layer's status exception, and turns a status back into its
 * characters.
 */
#include "platform/foundation/StatusException.h"

StatusException::StatusException(OSStatus status, const char* message) : status_(status) {
  if (message) message_ = message;
}

const char* StatusException::what() const noexcept { return message_.empty() ? "status exception" : message_.c_str(); }

std::string FourCharText(OSStatus code) {
  const uint32_t v = static_cast<uint32_t>(code);
  std::string s;
  // Goes from the top byte down, so FourCharCode("nilP") gives back "nilP".
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((v >> shift) & 0xFF);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

void ThrowStatus(OSStatus status, const char* message) { throw StatusException(status, message); }
