/*
 * Checks a zero-filled float array from the caller's side: contents, size and ownership through
 * its accessors, and physical memory by asking the kernel which pages are resident. The tests
 * compare the eager and lazy page modes, then follow the prefaulted pool, which is static state of
 * the class: it is filled, drawn down by resident arrays and released. Expected page counts come
 * from the page size of the running system.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/XZeroedFloats.h"

namespace {

// Pages of the array the kernel holds in memory now.
size_t residentPages(const XZeroedFloats& a) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // mincore needs a page-aligned start, so the low bits are cleared: with 4096-byte pages 0x5010
  // becomes 0x5000. The mask relies on the page size being a power of two.
  const auto start = reinterpret_cast<uintptr_t>(a.get()) & ~(page - 1);
  const auto end = reinterpret_cast<uintptr_t>(a.get() + a.size());
  // One status byte per page, rounded up so that a partly used last page counts: 65544 bytes in
  // 4096-byte pages need 17 entries.
  std::vector<unsigned char> v((end - start + page - 1) / page);
  // SIZE_MAX matches no expected count, so a failed query fails the test instead of passing for
  // zero resident pages.
  if (mincore(reinterpret_cast<void*>(start), end - start, v.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  // Only the lowest bit of each byte reports residency; the others are reserved.
  for (unsigned char c : v) n += c & 1;
  return n;
}

TEST(XZeroedFloats, ZeroedAndWritableOnBothRoads) {
  struct Case {
    size_t count;
    XZeroedFloats::Pages pages;
  };
  const Case cases[] = {
      {2, XZeroedFloats::Pages::Resident},       {4095, XZeroedFloats::Pages::OnFirstUse},
      {16384, XZeroedFloats::Pages::Resident},   {16384, XZeroedFloats::Pages::OnFirstUse},
      {176400, XZeroedFloats::Pages::Resident},  {131072, XZeroedFloats::Pages::OnFirstUse},
  };
  for (const Case& c : cases) {
    XZeroedFloats a(c.count, c.pages);
    ASSERT_TRUE(a) << c.count;
    ASSERT_EQ(a.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(a[i], 0.0f) << c.count << " at " << i;
    a[0] = 1.0f;
    a[c.count - 1] = -1.0f;
    EXPECT_EQ(a.get()[0], 1.0f);
    EXPECT_EQ(a.get()[c.count - 1], -1.0f);
  }
}

TEST(XZeroedFloats, ResidentPagesAreMappedInAtOnceTheOthersWhenTouched) {
  const size_t count = 4 * XZeroedFloats::kMappedBytes / sizeof(float);
  XZeroedFloats resident(count, XZeroedFloats::Pages::Resident);
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // The division is meant to be exact. The count holds only if the array starts on a page
  // boundary, as an offset start would spill into one more page.
  const size_t pages = count * sizeof(float) / page;
  EXPECT_EQ(residentPages(resident), pages);

  XZeroedFloats lazy(count, XZeroedFloats::Pages::OnFirstUse);
  // Asking for residency does not touch the array, so this must still be zero before the first
  // write.
  EXPECT_EQ(residentPages(lazy), 0u);
  lazy[0] = 2.0f;
  EXPECT_EQ(residentPages(lazy), 1u);
}

TEST(XZeroedFloats, MapInBringsEveryPageInAndKeepsTheContents) {
  const size_t count = 4 * XZeroedFloats::kMappedBytes / sizeof(float);
  const size_t pages = count * sizeof(float) / size_t(sysconf(_SC_PAGESIZE));
  XZeroedFloats lazy(count, XZeroedFloats::Pages::OnFirstUse);
  // Written before mapIn, so that pages replaced by fresh zeros would be noticed.
  lazy[5] = 3.0f;
  lazy[count - 1] = -4.0f;
  lazy.mapIn();
  EXPECT_EQ(residentPages(lazy), pages);
  EXPECT_EQ(lazy[5], 3.0f);
  EXPECT_EQ(lazy[count - 1], -4.0f);
  EXPECT_EQ(lazy[count / 2], 0.0f);
  // A small array lives on the heap: nothing to map in.
  XZeroedFloats small(16, XZeroedFloats::Pages::OnFirstUse);
  small.mapIn();
  EXPECT_EQ(small[15], 0.0f);
}

static long threadFaults() {
  // Counts minor faults of the calling thread only, so work done on other threads stays out of the
  // difference.
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

TEST(XZeroedFloats, PrefaultedPagesAreCarvedWithoutFaultsUntilTheyRunOut) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t pool = 64 * page;
  XZeroedFloats::prefaultPages(pool);
  // The pool may become ready after prefaultPages returns, so this polls up to 5000 times with a 1
  // ms sleep. The assertion that follows expects the full size as soon as the count is not zero.
  for (int i = 0; i < 5000 && XZeroedFloats::prefaultedBytesLeft() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(XZeroedFloats::prefaultedBytesLeft(), pool);

  // A resident array of 16 pages and a bit takes 17 from the pool, already in.
  const size_t count = (16 * page + 8) / sizeof(float);
  // With 4096-byte pages count is 65544 / 4 = 16386 floats, so the last two lie on a seventeenth
  // page.
  const long before = threadFaults();
  XZeroedFloats a(count, XZeroedFloats::Pages::Resident);
  a[0] = 1.0f;
  a[count - 1] = 2.0f;
  // Touching fresh pages could cost a fault each, up to 17; the limit leaves room for a few
  // unrelated ones.
  EXPECT_LT(threadFaults() - before, 4);
  EXPECT_EQ(residentPages(a), 17u);
  EXPECT_EQ(XZeroedFloats::prefaultedBytesLeft(), pool - 17 * page);
  for (size_t i = 1; i + 1 < count; ++i) ASSERT_EQ(a[i], 0.0f) << i;

  // Lazy arrays and small ones never take from it; one larger than what is
  // left is mapped on its own.
  XZeroedFloats lazy(32 * page / sizeof(float), XZeroedFloats::Pages::OnFirstUse);
  XZeroedFloats small(16, XZeroedFloats::Pages::Resident);
  XZeroedFloats big(100 * page / sizeof(float), XZeroedFloats::Pages::Resident);
  EXPECT_EQ(residentPages(lazy), 0u);
  EXPECT_EQ(residentPages(big), 100u);
  // The pool has 64 - 17 = 47 pages left, too few for the 100 of big, and is not used up in part.
  EXPECT_EQ(XZeroedFloats::prefaultedBytesLeft(), pool - 17 * page);

  // The rest goes back; carved arrays outlive that and free their own pages.
  XZeroedFloats b(page * 4 / sizeof(float), XZeroedFloats::Pages::Resident);
  // The pool is shared by the whole process, so this also keeps it from reaching into later tests.
  XZeroedFloats::releasePrefaultedPages();
  EXPECT_EQ(XZeroedFloats::prefaultedBytesLeft(), 0u);
  b[5] = 3.0f;
  EXPECT_EQ(b[5], 3.0f);
  a.reset();
  b.reset();
  XZeroedFloats after(page * 16 / sizeof(float), XZeroedFloats::Pages::Resident);
  EXPECT_EQ(residentPages(after), 16u);
}

TEST(XZeroedFloats, MoveHandsOverAndResetFrees) {
  XZeroedFloats a(100000, XZeroedFloats::Pages::Resident);
  // Kept from before the moves, to tell a handover of the same memory from a copy with equal
  // contents.
  float* data = a.get();
  a[5] = 3.0f;
  XZeroedFloats b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(b.get(), data);
  EXPECT_EQ(b[5], 3.0f);
  XZeroedFloats c(10, XZeroedFloats::Pages::Resident);
  // The target already owns ten floats here, unlike in the move construction above.
  c = std::move(b);
  EXPECT_EQ(c.get(), data);
  c.reset();
  EXPECT_FALSE(c);
  EXPECT_EQ(c.size(), 0u);
  XZeroedFloats none(0, XZeroedFloats::Pages::Resident);
  EXPECT_FALSE(none);
}

}  // namespace
