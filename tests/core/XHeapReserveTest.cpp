#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/XHeapReserve.h"

namespace {

long threadFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// Faults taken writing `bytes` of fresh small allocations, and what they hold.
long faultsAllocating(size_t bytes, std::vector<void*>& blocks) {
  constexpr size_t kPiece = 2048;
  const long before = threadFaults();
  for (size_t done = 0; done < bytes; done += kPiece) {
    void* p = std::malloc(kPiece);
    std::memset(p, 0x5a, kPiece);
    blocks.push_back(p);
  }
  return threadFaults() - before;
}

TEST(XHeapReserve, TheThreadsNextAllocationsTakePagesAlreadyIn) {
  constexpr size_t kBytes = 4u << 20;
  std::vector<void*> blocks;
  blocks.reserve(kBytes / 1024);
  // Each measure starts from a heap that has given its free pages back.
  malloc_trim(0);
  const long without = faultsAllocating(kBytes / 2, blocks);
  for (void* p : blocks) std::free(p);
  blocks.clear();
  malloc_trim(0);
  const size_t mapped = XHeapReserve::mapIn(kBytes, {});
  const long with = faultsAllocating(kBytes / 2, blocks);
  for (void* p : blocks) std::free(p);
  XHeapReserve::release();
  EXPECT_EQ(mapped, kBytes);
  // Half the reserve's size in pages is 512: without it nearly all fault.
  EXPECT_GT(without, 256);
  EXPECT_LT(with, 32) << "without the reserve: " << without;
}

TEST(XHeapReserve, StopsWhenToldAndMapsNothingWhenNotLetStart) {
  EXPECT_EQ(XHeapReserve::mapIn(1u << 20, [] { return false; }), 0u);
  int slices = 0;
  EXPECT_EQ(XHeapReserve::mapIn(1u << 20, [&slices] { return ++slices <= 3; }), 3 * XHeapReserve::kSliceBytes);
  // A second reserve replaces the first; released twice is harmless.
  EXPECT_EQ(XHeapReserve::mapIn(2 * XHeapReserve::kSliceBytes, {}), 2 * XHeapReserve::kSliceBytes);
  XHeapReserve::release();
  XHeapReserve::release();
}

}  // namespace
