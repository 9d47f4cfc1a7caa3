#include "core/XZeroedFloats.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Zero pages mapped in ahead by a thread; carved front to back. Each carved
// piece is unmapped on its own when its array goes.
struct PrefaultedPages {
  std::mutex mutex;
  std::thread filler;
  char* base = nullptr;
  size_t size = 0;
  size_t used = 0;
  std::atomic<bool> ready{false};

  ~PrefaultedPages() { release(); }

  void start(size_t bytes) {
    std::lock_guard<std::mutex> g(mutex);
    if (filler.joinable() || base) return;
    filler = std::thread([this, bytes] {
      void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return;
      // Touched page by page rather than mapped in with one call: a fault
      // locks only this mapping, where one call would hold up every other
      // thread's mapping (libraries, heaps) for its whole length.
      auto* touch = static_cast<volatile char*>(p);
      for (size_t off = 0; off < bytes; off += pageSize()) touch[off] = 0;
      std::lock_guard<std::mutex> g(mutex);
      base = static_cast<char*>(p);
      size = bytes;
      used = 0;
      ready.store(true, std::memory_order_release);
    });
  }

  // A page-aligned piece of `bytes` (rounded up to pages), or null.
  void* carve(size_t bytes) {
    if (!ready.load(std::memory_order_acquire)) return nullptr;
    const size_t rounded = (bytes + pageSize() - 1) / pageSize() * pageSize();
    std::lock_guard<std::mutex> g(mutex);
    if (!base || size - used < rounded) return nullptr;
    void* p = base + used;
    used += rounded;
    return p;
  }

  size_t left() {
    if (!ready.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> g(mutex);
    return base ? size - used : 0;
  }

  void release() {
    std::thread done;
    {
      std::lock_guard<std::mutex> g(mutex);
      done = std::move(filler);
    }
    if (done.joinable()) done.join();
    std::lock_guard<std::mutex> g(mutex);
    ready.store(false, std::memory_order_release);
    if (base && size > used) munmap(base + used, size - used);
    base = nullptr;
    size = used = 0;
  }
};

PrefaultedPages& prefaulted() {
  static PrefaultedPages pages;
  return pages;
}

}  // namespace

void XZeroedFloats::prefaultPages(size_t bytes) {
  const size_t rounded = (bytes + pageSize() - 1) / pageSize() * pageSize();
  if (rounded) prefaulted().start(rounded);
}

size_t XZeroedFloats::prefaultedBytesLeft() { return prefaulted().left(); }

void XZeroedFloats::releasePrefaultedPages() { prefaulted().release(); }

XZeroedFloats::XZeroedFloats(size_t count, Pages pages) {
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
  const size_t bytes = count * sizeof(float);
  if (pages == Pages::Resident && bytes >= kMappedBytes) {
    if (void* p = prefaulted().carve(bytes)) {
      data_ = static_cast<float*>(p);
      mapped_ = true;
      count_ = count;
      return;
    }
  }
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
  const size_t page = pageSize();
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
