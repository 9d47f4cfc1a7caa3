#pragma once
// An owned float array that starts zeroed. Arrays of 64 KiB or more are
// mapped from the kernel's zero pages instead of allocated and cleared:
// clearing fresh memory page by page takes one fault per page, which is dear
// on virtual machines. Resident arrays have their pages mapped in at once
// (for buffers the audio thread writes); the others fault in when first used.
// Never on the real-time thread.

#include <cstddef>

class XZeroedFloats {
public:
  enum class Pages { Resident, OnFirstUse };

  XZeroedFloats() noexcept = default;
  // Throws std::bad_alloc.
  XZeroedFloats(size_t count, Pages pages);
  ~XZeroedFloats() { reset(); }
  XZeroedFloats(XZeroedFloats&& other) noexcept;
  XZeroedFloats& operator=(XZeroedFloats&& other) noexcept;
  XZeroedFloats(const XZeroedFloats&) = delete;
  XZeroedFloats& operator=(const XZeroedFloats&) = delete;

  float* get() const noexcept { return data_; }
  float& operator[](size_t i) const noexcept { return data_[i]; }
  size_t size() const noexcept { return count_; }
  explicit operator bool() const noexcept { return data_ != nullptr; }
  void reset() noexcept;
  // Maps in the pages of an array made with Pages::OnFirstUse (contents kept).
  void mapIn() noexcept;

  static constexpr size_t kMappedBytes = 64 * 1024;

  // Maps `bytes` of zero pages in on a thread of its own; once they are in,
  // resident arrays are carved from them (no faults on the allocating
  // thread) until they run out. For a start-up about to make many meters.
  static void prefaultPages(size_t bytes);
  // What is left to carve; 0 until the pages are in.
  static size_t prefaultedBytesLeft();
  // Gives back what was not carved (after the thread is done).
  static void releasePrefaultedPages();

private:
  float* data_ = nullptr;
  size_t count_ = 0;
  bool mapped_ = false;
};
