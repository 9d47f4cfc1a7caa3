/*
 * Writes to malloc blocks so that the kernel maps their pages, then frees all but the highest,
 * which gHolder keeps until release.
 */
#include "core/XHeapReserve.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

void* gHolder = nullptr;

}  // namespace

namespace XHeapReserve {

size_t mapIn(size_t bytes, const std::function<bool()>& keepGoing) {
  release();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<void*> slices;
  slices.reserve(bytes / kSliceBytes + 1);
  size_t done = 0;
  // Whole slices are taken, so 100 KiB asked for maps in 128 KiB.
  while (done < bytes && (!keepGoing || keepGoing())) {
    auto* slice = static_cast<volatile char*>(std::malloc(kSliceBytes));
    if (!slice) break;
    // One write per page is enough to fault it in; volatile keeps the compiler from dropping
    // writes that nobody reads.
    for (size_t off = 0; off < kSliceBytes; off += page) slice[off] = 0;
    slice[kSliceBytes - 1] = 0;
    slices.push_back(const_cast<char*>(slice));
    done += kSliceBytes;
  }
  if (slices.empty()) return 0;
  // The freed slices merge into one free block below the held one.
  auto top = std::max_element(slices.begin(), slices.end(), std::less<void*>());
  gHolder = *top;
  for (void* s : slices)
    if (s != gHolder) std::free(s);
  return done;
}

void release() noexcept {
  std::free(gHolder);
  gHolder = nullptr;
}

}  // namespace XHeapReserve
