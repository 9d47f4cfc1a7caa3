#include "core/XZeroedFloats.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

XZeroedFloats::XZeroedFloats(size_t count, Pages pages) {
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
  const size_t bytes = count * sizeof(float);
  if (bytes >= kMappedBytes) {
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (pages == Pages::Resident ? MAP_POPULATE : 0);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<float*>(p);
    mapped_ = true;
  } else {
    data_ = static_cast<float*>(std::calloc(count, sizeof(float)));
    if (!data_) throw std::bad_alloc();
  }
  count_ = count;
}

XZeroedFloats::XZeroedFloats(XZeroedFloats&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

XZeroedFloats& XZeroedFloats::operator=(XZeroedFloats&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void XZeroedFloats::reset() noexcept {
  if (data_) {
    if (mapped_)
      munmap(data_, count_ * sizeof(float));
    else
      std::free(data_);
  }
  data_ = nullptr;
  count_ = 0;
  mapped_ = false;
}
