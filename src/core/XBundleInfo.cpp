/*
 * Keeps one process-wide bundle record behind a mutex, with built-in values until setMain()
 * replaces it. Callers get copies, so a later change does not reach them.
 */
#include "core/XBundleInfo.h"

#include <mutex>
#include <filesystem>
#include <system_error>

namespace {

XBundleInfo builtIn() {
  XBundleInfo b;
  b.name = "Brevane";
  b.shortVersion = "0.1";
  b.version = "1";
  return b;
}

std::mutex& infoMutex() {
  static std::mutex m;
  return m;
}

XBundleInfo& current() {
  static XBundleInfo info = builtIn();
  return info;
}

std::string runningExecutableName() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return p.filename().string();
}

}  // namespace

XBundleInfo XBundleInfo::main() {
  XBundleInfo copy;
  {
    std::lock_guard<std::mutex> g(infoMutex());
    copy = current();
  }
  // Only the copy is filled in, after the lock is released; the stored name stays empty and is
  // looked up again next time.
  if (copy.executableName.empty()) copy.executableName = runningExecutableName();
  return copy;
}

void XBundleInfo::setMain(const XBundleInfo& info) {
  std::lock_guard<std::mutex> g(infoMutex());
  current() = info;
}

void XBundleInfo::resetMain() { setMain(builtIn()); }
