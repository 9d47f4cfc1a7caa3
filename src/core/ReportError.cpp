#include "core/ReportError.h"

#include "platform/foundation/SystemLog.h"

std::string FourCharText(OSStatus code) {
  const uint32_t v = static_cast<uint32_t>(code);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((v >> shift) & 0xFF);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

void ReportError(std::string_view where, OSStatus code) noexcept {
  if (code == 0 || code == kCXErrUserCanceled) return;
  try {
    std::string line;
    line.reserve(where.size() + 40);
    line.append("[").append(where).append("] failed - err:'").append(FourCharText(code));
    line.append("' - ").append(std::to_string(code));
    SystemLog(line);
    SystemLog("");
  } catch (...) {
  }
}
