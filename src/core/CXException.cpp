#include "core/CXException.h"

CXException::CXException(OSStatus code, const char* message) : StatusException(code) {
  if (message) message_ = message;
}

CXException::CXException(const CXException& other)
    : StatusException(other.status()), message_(other.message_) {}

CXException& CXException::operator=(const CXException& other) {
  if (this != &other) {
    static_cast<StatusException&>(*this) = other;
    message_ = other.message_;
  }
  return *this;
}

CXException::~CXException() = default;

const char* CXException::what() const noexcept {
  return message_.empty() ? "CXException" : message_.c_str();
}

void ThrowCX(OSStatus code, const char* message) { throw CXException(code, message); }
