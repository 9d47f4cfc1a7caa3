#pragma once
// The one log of the system: plain lines to standard error. Tests can
// capture the lines instead.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

void SystemLog(std::string_view line);
// printf-style; the result is one line.
void SystemLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, log lines go to this object instead of standard error.
class SystemLogCapture {
public:
  SystemLogCapture();
  ~SystemLogCapture();
  SystemLogCapture(const SystemLogCapture&) = delete;
  SystemLogCapture& operator=(const SystemLogCapture&) = delete;
  std::vector<std::string> lines() const;
  void clear();
};
