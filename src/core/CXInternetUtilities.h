#pragma once
// Opening an address from the real-time layer's classes.

#include "platform/foundation/StatusException.h"

class CXInternetUtilities {
public:
  CXInternetUtilities() = delete;
  // 'nilP' when the text is no address or nothing could open it.
  static OSStatus LaunchURL(const char* url);
};
