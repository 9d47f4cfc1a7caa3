/*
 * Turns the status of a failed write into words for a person, using the errno range test to decide
 * whether the system's own cause can be named.
 */
#include "platform/foundation/FileFailureText.h"

#include <cerrno>
#include <cstring>

namespace {
// errno values are small and positive; the platform's statuses are negative
// or four-character codes.
constexpr OSStatus kLargestErrno = 4095;
}  // namespace

bool IsFileErrnoStatus(OSStatus status) { return status > 0 && status <= kLargestErrno; }

std::string FileFailureText(OSStatus status) {
  if (status == ENOSPC || status == EDQUOT) return "The disk is full";
  if (IsFileErrnoStatus(status)) return std::string("The file could not be written: ") + std::strerror(int(status));
  return "The file could not be written";
}

std::string FileFailureReason(OSStatus status, const std::string& folder) {
  if (!IsFileErrnoStatus(status)) return {};
  std::string text = FileFailureText(status);
  // An empty folder leaves just the cause and the full stop: "The disk is full."
  if (!folder.empty()) text += " in “" + folder + "”";
  return text + ".";
}
