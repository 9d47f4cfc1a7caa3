#pragma once
// How far this process's resident memory rose during a piece of work: the
// kernel's high-water mark is reset to the current size first (clear_refs
// 5), so earlier work of the same test program does not hide the rise.
// Memory, unlike time, does not depend on how loaded the machine is.

#include <cstdint>
#include <fstream>
#include <string>

namespace brevtest {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when absent.
inline uint64_t procStatusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  return 0;
}

class PeakMemory {
public:
  // Resets the high-water mark; ok() says whether the kernel took it.
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = procStatusBytes("VmRSS");
    ok_ = start_ > 0 && procStatusBytes("VmHWM") <= start_ + (uint64_t(4) << 20);
  }
  bool ok() const { return ok_; }
  // The highest resident size since construction, less the size then.
  uint64_t riseBytes() const {
    const uint64_t peak = procStatusBytes("VmHWM");
    return peak > start_ ? peak - start_ : 0;
  }

private:
  uint64_t start_ = 0;
  bool ok_ = false;
};

}  // namespace brevtest
