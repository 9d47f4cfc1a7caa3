#pragma once
// The hand-over of settings from the main thread to the processing: a
// setter stores its values and marks them; the processing, at the start of
// a buffer, takes them once when they were marked since it last did.

#include <atomic>
#include <cstdint>

class XPendingSettings {
public:
  void mark() noexcept { generation_.fetch_add(1, std::memory_order_release); }
  // Audio thread: whether anything was marked since the last take.
  bool take() noexcept {
    const uint32_t g = generation_.load(std::memory_order_acquire);
    if (g == taken_) return false;
    taken_ = g;
    return true;
  }

private:
  // Starts marked: the first buffer takes the settings of the creation.
  std::atomic<uint32_t> generation_{1};
  uint32_t taken_ = 0;
};
