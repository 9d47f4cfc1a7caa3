/*
 * Carries status codes as exceptions; one built from a platform status keeps both its code and its
 * message.
 */
#include "core/CXException.h"

CXException::CXException(OSStatus code, const char* message) : StatusException(code, message) {}

CXException::CXException(const StatusException& platformStatus)
    : StatusException(platformStatus.status(), platformStatus.message().c_str()) {}

void ThrowCX(OSStatus code, const char* message) { throw CXException(code, message); }
