/*
 * Checks a holder of float buffers reached by buffer id, then channel, then frame: its default
 * shape, cleaning, reallocation and the logged failure for an id out of range. The last test asks
 * the kernel whether the pages behind the buffers are resident as soon as the holder exists.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "core/XAudioBufferUser.h"
#include "platform/foundation/SystemLog.h"

namespace {

TEST(XAudioBufferUser, DefaultHolderAndInvalidIdentifier) {
  Ref<XAudioBufferUser> h = makeRef<XAudioBufferUser>();
  EXPECT_EQ(h->numOfBuffers(), 1u);
  EXPECT_EQ(h->numOfChannels(), 2u);
  EXPECT_EQ(h->bufferLength(), 8192u);
  float** a = h->audioBuffersByID(0);
  ASSERT_NE(a, nullptr);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(a[c][i], 0.f);

  SystemLogCapture log;
  EXPECT_EQ(h->audioBuffersByID(1), nullptr);
  ASSERT_EQ(log.lines().size(), 2u);
  // The code -50 appears twice: as the four raw bytes of 0xFFFFFFCE, its two's complement form,
  // and as a decimal number.
  EXPECT_EQ(log.lines()[0], "[XAudioBufferUser audioBuffersByID] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  EXPECT_EQ(log.lines()[1], "");
}

TEST(XAudioBufferUser, CleanAndReallocate) {
  Ref<XAudioBufferUser> h = makeRef<XAudioBufferUser>(3, 2, 16);
  // Frame 15 is the last of 16, so a clean that stopped short would leave the 1 behind.
  for (uint32_t id = 0; id < 3; ++id)
    for (int c = 0; c < 2; ++c) h->audioBuffersByID(id)[c][15] = 1.f;
  h->cleanAudioBuffer(1);
  EXPECT_EQ(h->audioBuffersByID(1)[1][15], 0.f);
  EXPECT_EQ(h->audioBuffersByID(2)[1][15], 1.f);
  h->cleanAudioBuffer(7);  // ignored
  h->cleanAllAudioBuffers();
  for (uint32_t id = 0; id < 3; ++id)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(h->audioBuffersByID(id)[c][15], 0.f);

  SystemLogCapture log;
  // A request for zero channels fails and also gives up the earlier 3 x 2 buffers, so both counts
  // drop to 0 and id 0 has nothing to return.
  h->allocAudioBuffers(2, 0, 16);
  EXPECT_EQ(h->numOfBuffers(), 0u);
  EXPECT_EQ(h->numOfChannels(), 0u);
  EXPECT_NE(log.lines().at(0).find("[XAudioBufferUser allocAudioBuffers] failed"), std::string::npos);
  EXPECT_EQ(h->audioBuffersByID(0), nullptr);

  h->allocAudioBuffers(2, 4, 32);
  EXPECT_EQ(h->numOfBuffers(), 2u);
  EXPECT_EQ(h->audioBuffersByID(1)[3][31], 0.f);
  h->deallocAudioBuffers();
  EXPECT_EQ(h->bufferLength(), 0u);
}

// The real-time thread writes the buffers: their pages are in when the
// holder is made, however large (fresh pages from the system included).
TEST(XAudioBufferUser, EveryPageIsInOnceMade) {
  constexpr uint32_t kFrames = 1u << 20;
  Ref<XAudioBufferUser> h = makeRef<XAudioBufferUser>(2, 2, kFrames);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  size_t missing = 0;
  for (uint32_t id = 0; id < 2; ++id)
    for (uint32_t c = 0; c < 2; ++c) {
      float* b = h->audioBuffersByID(id)[c];
      ASSERT_EQ(b[kFrames - 1], 0.f);
      // mincore takes only a page-aligned address, so the start is rounded down. The mask works
      // because a page size is a power of two.
      const uintptr_t from = reinterpret_cast<uintptr_t>(b) & ~(page - 1);
      const uintptr_t to = reinterpret_cast<uintptr_t>(b + kFrames - 1);
      // One byte per page touched. With 4096-byte pages and a buffer starting 16 bytes into a
      // page, to - from is 4194316, which gives 1024 + 1 = 1025 entries.
      std::vector<unsigned char> in((to - from) / page + 1);
      ASSERT_EQ(mincore(reinterpret_cast<void*>(from), to - from, in.data()), 0);
      // Only the lowest bit of each byte tells whether the page is resident.
      for (unsigned char p : in) missing += (p & 1) ? 0 : 1;
    }
  EXPECT_EQ(missing, 0u);
}

}  // namespace
