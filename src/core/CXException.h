#pragma once
// The one exception type of the system and the status codes shared by all
// subsystems.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/StatusException.h"

// A four-character code: the characters are the bytes of the value, most
// significant first.
constexpr OSStatus FourCharCode(const char (&s)[5]) {
  return static_cast<OSStatus>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

constexpr OSStatus kCXErrNilP = FourCharCode("nilP");   // a required object is missing
constexpr OSStatus kCXErrAsrt = FourCharCode("asrt");   // a precondition is broken
constexpr OSStatus kCXErrIErr = FourCharCode("iErr");   // invalid or inconsistent data
constexpr OSStatus kCXErrParam = -50;                   // bad parameter
constexpr OSStatus kCXErrMemFull = -108;                // out of memory
constexpr OSStatus kCXErrUserCanceled = -128;           // the user cancelled
constexpr OSStatus kCXErrEOF = -39;                     // end of file while reading
constexpr OSStatus kCXErrFileNotFound = -43;            // file not found
constexpr OSStatus kCXErrUnimplemented = 2394;          // to be supplied by a subclass
constexpr OSStatus kCXErrNoErr = 0;                     // leave early without an error

class CXException : public StatusException {
public:
  explicit CXException(OSStatus code, const char* message = nullptr);
  CXException(const CXException& other);
  CXException& operator=(const CXException& other);
  ~CXException() override;

  OSStatus GetCode() const noexcept { return status(); }
  const std::string& GetMessage() const noexcept { return message_; }
  const char* what() const noexcept override;

private:
  std::string message_;
};

// Throws a CXException with the code.
[[noreturn]] void ThrowCX(OSStatus code, const char* message = nullptr);
// Throws when the condition does not hold.
inline void ThrowIf(bool failed, OSStatus code) { if (failed) ThrowCX(code); }
inline void ThrowIfNil(const void* p) { if (!p) ThrowCX(kCXErrNilP); }
