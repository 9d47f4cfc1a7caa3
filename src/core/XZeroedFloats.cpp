#include "core/XZeroedFloats.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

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

void XZeroedFloats::mapIn() noexcept {
  if (!data_ || !mapped_) return;
  const size_t bytes = count_ * sizeof(float);
#ifdef MADV_POPULATE_WRITE
  if (madvise(data_, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
  // Kernels without the advice: an atomic add of nothing per page faults it
  // in for writing and leaves what another thread wrote there.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto* bytesOf = reinterpret_cast<unsigned char*>(data_);
  for (size_t off = 0; off < bytes; off += page) __atomic_fetch_add(bytesOf + off, 0, __ATOMIC_RELAXED);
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
