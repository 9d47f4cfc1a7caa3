#pragma once
// Base of the exceptions that carry a 32-bit status of a platform service.

#include <cstdint>
#include <exception>

using OSStatus = int32_t;

class StatusException : public std::exception {
public:
  explicit StatusException(OSStatus status) noexcept : status_(status) {}
  OSStatus status() const noexcept { return status_; }
  const char* what() const noexcept override { return "status exception"; }

private:
  OSStatus status_;
};
