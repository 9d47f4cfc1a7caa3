/*
 * Logs a failed operation as one line, swallowing exceptions from building or logging it, since
 * one leaving a noexcept function would end the program.
 */
#include "core/ReportError.h"

#include "platform/foundation/SystemLog.h"

void ReportError(std::string_view where, OSStatus code) noexcept {
  if (code == 0 || code == kCXErrUserCanceled) return;
  try {
    std::string line;
    line.reserve(where.size() + 40);
    line.append("[").append(where).append("] failed - err:'").append(FourCharText(code));
    line.append("' - ").append(std::to_string(code));
    SystemLog(line);
    SystemLog("");
  } catch (...) {}
}
