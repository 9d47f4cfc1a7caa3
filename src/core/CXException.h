#pragma once
// The one exception type of the system and the status codes shared by all
// subsystems.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/StatusException.h"

constexpr OSStatus kCXErrNilP = FourCharCode("nilP");  // a required object is missing
constexpr OSStatus kCXErrAsrt = FourCharCode("asrt");  // a precondition is broken
constexpr OSStatus kCXErrIErr = FourCharCode("iErr");  // invalid or inconsistent data
constexpr OSStatus kCXErrParam = -50;                  // bad parameter
constexpr OSStatus kCXErrMemFull = -108;               // out of memory
constexpr OSStatus kCXErrUserCanceled = -128;          // the user cancelled
constexpr OSStatus kCXErrEOF = -39;                    // end of file while reading
constexpr OSStatus kCXErrFileNotFound = -43;           // file not found
constexpr OSStatus kCXErrUnimplemented = 2394;         // to be supplied by a subclass
constexpr OSStatus kCXErrNoErr = 0;                    // leave early without an error

class CXException : public StatusException {
public:
  explicit CXException(OSStatus code, const char* message = nullptr);
  // A status of the platform layer, with its message.
  explicit CXException(const StatusException& platformStatus);

  OSStatus GetCode() const noexcept { return status(); }
  const std::string& GetMessage() const noexcept { return message(); }
};

// Runs a call into the platform layer: its status exception leaves as ours.
template <class Call>
decltype(auto) CXTranslatingStatus(Call&& call) {
  try {
    return call();
  } catch (const CXException&) {
    throw;
  } catch (const StatusException& e) {
    throw CXException(e);
  }
}

// Throws a CXException with the code.
[[noreturn]] void ThrowCX(OSStatus code, const char* message = nullptr);
// Throws when the condition does not hold.
inline void ThrowIf(bool failed, OSStatus code) {
  if (failed) ThrowCX(code);
}
inline void ThrowIfNil(const void* p) {
  if (!p) ThrowCX(kCXErrNilP);
}
