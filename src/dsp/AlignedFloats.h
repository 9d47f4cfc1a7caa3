#pragma once
// Zeroed float arrays on 16-byte boundaries, for the 4-wide loops.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

struct AlignedFloatsDelete {
  void operator()(float* p) const noexcept { ::operator delete[](p, std::align_val_t(16)); }
};
using AlignedFloats = std::unique_ptr<float[], AlignedFloatsDelete>;

// Null when the memory cannot be had.
inline AlignedFloats MakeAlignedFloats(size_t count) {
  if (count == 0) count = 1;
  if (count > (size_t(1) << 40) / sizeof(float)) return AlignedFloats();
  void* p = ::operator new[](count * sizeof(float), std::align_val_t(16), std::nothrow);
  if (!p) return AlignedFloats();
  std::memset(p, 0, count * sizeof(float));
  return AlignedFloats(static_cast<float*>(p));
}
