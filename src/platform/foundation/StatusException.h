#pragma once
// The status convention of the platform layer: 32-bit statuses, four-character
// codes, and the exception the stand-ins throw. The subsystems above translate
// it into their own exception type.

#include <cstdint>
#include <exception>
#include <string>

using OSStatus = int32_t;

// A four-character code: the characters are the bytes of the value, most
// significant first.
constexpr OSStatus FourCharCode(const char (&s)[5]) {
  return static_cast<OSStatus>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

// Statuses the stand-ins answer for themselves.
inline constexpr OSStatus kStatusParamErr = -50;                     // bad parameter
inline constexpr OSStatus kStatusMemFullErr = -108;                  // out of memory
inline constexpr OSStatus kStatusNilErr = FourCharCode("nilP");      // a required object is missing
inline constexpr OSStatus kStatusAssertErr = FourCharCode("asrt");   // a precondition is broken
inline constexpr OSStatus kStatusInvalidErr = FourCharCode("iErr");  // invalid or inconsistent data

class StatusException : public std::exception {
public:
  explicit StatusException(OSStatus status) noexcept : status_(status) {}
  StatusException(OSStatus status, const char* message);
  OSStatus status() const noexcept { return status_; }
  // What failed, as the thrower named it; empty when it named nothing.
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override;

private:
  OSStatus status_;
  std::string message_;
};

// The code's four bytes as text, stopping at the first zero byte.
std::string FourCharText(OSStatus code);

[[noreturn]] void ThrowStatus(OSStatus status, const char* message = nullptr);
inline void ThrowStatusIf(bool failed, OSStatus status, const char* message = nullptr) {
  if (failed) ThrowStatus(status, message);
}
