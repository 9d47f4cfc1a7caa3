// The locked packet ring: overfull, empty, unallocated, flush, stamping, and
// the render thread's read that never waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/CXTimeUtilities.h"
#include "midi/CXMIDIQueue.h"

namespace {

// Exercises CXMIDIQueue with packets that carry their own number, so a read shows which write it
// came from. numbered() puts n in the time stamp and its low 14 bits in the two data bytes: 130
// gives 2 and 1. The tests run on one thread except the last, where a second thread holds the lock
// to make the try-reads report busy.
MIDIPacket numbered(uint32_t n, uint16_t length = 3) {
  MIDIPacket p{};
  p.timeStamp = n;
  p.length = length;
  p.data[0] = 0x90;
  p.data[1] = static_cast<uint8_t>(n & 0x7F);
  p.data[2] = static_cast<uint8_t>((n >> 7) & 0x7F);
  return p;
}

}  // namespace

TEST(CXMIDIQueueTests, OverfullDropsTheOldest) {
  CXMIDIQueue q;
  ASSERT_EQ(q.Allocate(128), 0);
  for (uint32_t n = 1; n <= 130; ++n) {
    const MIDIPacket p = numbered(n);
    ASSERT_EQ(q.WritePacket(&p, false), 0);
  }
  EXPECT_EQ(q.GetCount(), 128);
  MIDIPacket out{};
  // With 128 slots and 130 writes, packets 1 and 2 are gone and reading starts at 3. All 128 slots
  // hold packets; none is kept free to tell full from empty.
  for (uint32_t n = 3; n <= 130; ++n) {
    ASSERT_TRUE(q.ReadPacket(&out)) << n;
    EXPECT_EQ(uint64_t{out.timeStamp}, n);
    EXPECT_EQ(out.data[1], n & 0x7F);
  }
  EXPECT_FALSE(q.ReadPacket(&out));
  // A failed read also clears the length, which was 3 after the last good read.
  EXPECT_EQ(out.length, 0);
  EXPECT_TRUE(q.IsEmpty());
}

TEST(CXMIDIQueueTests, RefusalsTable) {
  CXMIDIQueue q;
  const MIDIPacket good = numbered(1);
  EXPECT_EQ(q.WritePacket(&good, false), -50) << "unallocated";
  MIDIPacket out = numbered(9);
  EXPECT_FALSE(q.ReadPacket(&out)) << "a first read allocates and finds nothing";
  EXPECT_EQ(out.length, 0);
  EXPECT_EQ(q.GetCapacity(), 128u);
  EXPECT_TRUE(q.IsAllocated());

  // The accepted lengths are 1 to 256, so these two sit just outside either end.
  const MIDIPacket empty = numbered(2, 0), overlong = numbered(3, 257);
  struct Case {
    const MIDIPacket* p;
    OSStatus status;
  };
  const Case cases[] = {{nullptr, -50}, {&empty, -50}, {&overlong, -50}, {&good, 0}};
  for (const Case& c : cases) EXPECT_EQ(q.WritePacket(c.p, false), c.status);
  EXPECT_EQ(q.GetCount(), 1);
  EXPECT_FALSE(q.ReadPacket(nullptr));
  // A refused Allocate still gives up the ring that was there, along with its packet.
  EXPECT_EQ(q.Allocate(0), -50);
  EXPECT_FALSE(q.IsAllocated());
  EXPECT_EQ(q.Allocate(40000), -50) << "the count is a signed 16-bit number";
  EXPECT_EQ(q.GetCapacity(), 0u);
}

TEST(CXMIDIQueueTests, StampFlushAndReallocate) {
  CXMIDIQueue q;
  ASSERT_EQ(q.Allocate(4), 0);
  const MIDIPacket p = numbered(5);
  const uint64_t before = CXTimeUtilities::CurrentTimeInNanos();
  ASSERT_EQ(q.WritePacket(&p, true), 0);
  ASSERT_EQ(q.WritePacket(&p, false), 0);
  MIDIPacket out{};
  ASSERT_TRUE(q.ReadPacket(&out));
  EXPECT_GE(uint64_t{out.timeStamp}, before);
  ASSERT_TRUE(q.ReadPacket(&out));
  EXPECT_EQ(uint64_t{out.timeStamp}, 5u);

  // Five writes have now gone into four slots, so the flush meets a ring that has been used past
  // its size.
  for (uint32_t n = 10; n < 13; ++n) {
    const MIDIPacket w = numbered(n);
    q.WritePacket(&w, false);
  }
  EXPECT_EQ(q.Flush(false), 0);
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_FALSE(q.ReadPacket(&out));
  const MIDIPacket after = numbered(20);
  q.WritePacket(&after, false);
  ASSERT_TRUE(q.ReadPacket(&out));
  EXPECT_EQ(uint64_t{out.timeStamp}, 20u);

  q.WritePacket(&after, false);
  ASSERT_EQ(q.Allocate(8), 0) << "a second Allocate throws the packets away";
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_EQ(q.GetCapacity(), 8u);
}

TEST(CXMIDIQueueTests, TryReadLeavesPacketsWhileLocked) {
  CXMIDIQueue q;
  ASSERT_EQ(q.Allocate(128), 0);
  const MIDIPacket p = numbered(7);
  q.WritePacket(&p, false);
  // locked tells the main thread that the lock is really held, and release lets the holder go.
  // Without the first, the try-read could run before the lock is taken.
  std::atomic<bool> locked{false}, release{false};
  std::thread holder([&] {
    q.Lock();
    locked = true;
    while (!release) std::this_thread::yield();
    q.Unlock();
  });
  while (!locked) std::this_thread::yield();
  MIDIPacket out{};
  bool busy = false;
  EXPECT_FALSE(q.TryReadPacket(&out, &busy));
  EXPECT_TRUE(busy);
  // GetCount must not wait for the lock, since the holder lets go only after the next line. The
  // checks in this stretch are EXPECTs because an early return would destroy a joinable thread and
  // end the process.
  EXPECT_EQ(q.GetCount(), 1) << "the packet waits for the next cycle";
  release = true;
  holder.join();
  EXPECT_TRUE(q.TryReadPacket(&out, &busy));
  EXPECT_FALSE(busy);
  EXPECT_EQ(uint64_t{out.timeStamp}, 7u);
  // False with busy unset means empty, as opposed to false with busy set, which means try again
  // later.
  EXPECT_FALSE(q.TryReadPacket(&out, &busy));
  EXPECT_FALSE(busy);

  // The batched read takes what is there, in order, up to its limit.
  for (uint32_t n = 1; n <= 5; ++n) {
    const MIDIPacket w = numbered(n);
    q.WritePacket(&w, false);
  }
  MIDIPacket batch[4];
  EXPECT_EQ(q.TryReadPackets(batch, 4, &busy), 4);
  EXPECT_EQ(uint64_t{batch[0].timeStamp}, 1u);
  EXPECT_EQ(uint64_t{batch[3].timeStamp}, 4u);
  EXPECT_EQ(q.TryReadPackets(batch, 4, &busy), 1);
  EXPECT_EQ(uint64_t{batch[0].timeStamp}, 5u);
  EXPECT_EQ(q.TryReadPackets(batch, 4, &busy), 0);
  EXPECT_EQ(q.TryReadPackets(nullptr, 4, &busy), 0);
}
