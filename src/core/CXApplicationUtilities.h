#pragma once
// What the real-time layer asks about the application.

#include <cstdint>
#include <string>

class CXApplicationUtilities {
public:
  CXApplicationUtilities() = delete;
  // First four characters of the signature as a four-character code; 0 when
  // there is none.
  static uint32_t GetApplicationSignature();
  static std::string GetProductName();
  static std::string GetExecutabletName();
};
