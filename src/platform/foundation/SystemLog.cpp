/*
 * Sends each log line to standard error or, while a capture is alive, to its list. One mutex
 * guards both the choice and the write, so lines from several threads do not mix.
 */
#include "platform/foundation/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex gLogMutex;
std::vector<std::string>* gCaptured = nullptr;
}  // namespace

void SystemLog(std::string_view line) {
  std::lock_guard<std::mutex> g(gLogMutex);
  if (gCaptured) {
    gCaptured->emplace_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void SystemLogf(const char* format, ...) {
  char small[512];
  va_list ap;
  va_start(ap, format);
  va_list copy;
  // The first vsnprintf uses up ap, so the second pass needs its own copy.
  va_copy(copy, ap);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(copy);
    return;
  }
  // n leaves out the closing zero: 511 characters fit in small, 512 take the second pass.
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(copy);
    SystemLog(std::string_view(small, static_cast<size_t>(n)));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  big.resize(static_cast<size_t>(n));
  SystemLog(big);
}

SystemLogCapture::SystemLogCapture() {
  std::lock_guard<std::mutex> g(gLogMutex);
  gCaptured = new std::vector<std::string>();
}

SystemLogCapture::~SystemLogCapture() {
  std::lock_guard<std::mutex> g(gLogMutex);
  delete gCaptured;
  gCaptured = nullptr;
}

std::vector<std::string> SystemLogCapture::lines() const {
  std::lock_guard<std::mutex> g(gLogMutex);
  // A copy, so the caller reads it without the lock.
  return gCaptured ? *gCaptured : std::vector<std::string>();
}

void SystemLogCapture::clear() {
  std::lock_guard<std::mutex> g(gLogMutex);
  if (gCaptured) gCaptured->clear();
}
