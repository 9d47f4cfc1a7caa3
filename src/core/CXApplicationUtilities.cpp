/*
 * Answers questions about the application from the main bundle's information, packing the
 * signature with its first character in the highest byte.
 */
#include "core/CXApplicationUtilities.h"

#include "core/XBundleInfo.h"

uint32_t CXApplicationUtilities::GetApplicationSignature() {
  const std::string s = XBundleInfo::main().signature;
  if (s.empty()) return 0;
  uint32_t code = 0;
  for (size_t i = 0; i < 4; ++i) {
    // A short signature is filled with spaces: "AB" gives 0x41422020.
    const unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
    code = (code << 8) | c;
  }
  return code;
}

std::string CXApplicationUtilities::GetProductName() { return XBundleInfo::main().name; }

std::string CXApplicationUtilities::GetExecutabletName() { return XBundleInfo::main().executableName; }
