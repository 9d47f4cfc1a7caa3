#pragma once
// Heap pages mapped in ahead on the thread that will use them. Blocks of the
// thread's heap are written once and given back, all but the topmost, which
// holds them in place of being returned to the kernel; the thread's next
// allocations then take pages that are already in. For a thread that would
// otherwise idle before a burst of allocation (the first window's widgets),
// on virtual machines where each fresh page's fault is dear.

#include <cstddef>
#include <functional>

namespace XHeapReserve {

// Maps in up to `bytes` in slices of kSliceBytes while keepGoing() says so
// (asked before each slice). Returns the bytes mapped in. A reserve made
// earlier is released first.
size_t mapIn(size_t bytes, const std::function<bool()>& keepGoing);
// Lets the heap give back what was not taken. Same thread as mapIn.
void release() noexcept;

// Below the allocator's threshold for mapping blocks on their own.
inline constexpr size_t kSliceBytes = 64 * 1024;

}  // namespace XHeapReserve
