/*
 * Pins down the edge behaviour of a queue's counters and three ring buffers, then runs the
 * lock-free paths with two threads. The rings differ mainly in what happens on overflow:
 * CXRingBuffer refuses bytes that do not fit, XCircularBuffer overwrites unread ones, and
 * XFloatRingBuffer drops the oldest samples. Single-threaded tests use tiny rings, so wrapping,
 * full and empty states come up within a few calls. Threaded tests send consecutive numbers, so a
 * lost, repeated or reordered item shows as a break in the sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/CXQueue.h"
#include "core/CXRingBuffer.h"
#include "core/XCircularBuffer.h"
#include "core/XFloatRingBuffer.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Consecutive values make a misplaced byte visible. A different first value tells two sources
// apart, such as 1 to 6 against 101 to 108.
std::vector<uint8_t> Seq(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

}  // namespace

TEST(CXQueue, StartsEmptyAndFlushes) {
  // Deriving gives access to count_ and capacity_, so the test can fake stored items without any
  // real storage.
  struct Queue : CXQueue {
    void Put() {
      ++count_;
      capacity_ = 8;
    }
  } q;
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.GetCapacity(), 0u);
  EXPECT_EQ(q.Initialize(), 0);
  q.Put();
  q.Put();
  EXPECT_EQ(q.GetCount(), 2);
  EXPECT_FALSE(q.IsEmpty());
  // Flush resets the count but must leave the capacity at 8.
  EXPECT_EQ(q.Flush(), 0);
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.GetCapacity(), 8u);
}

TEST(CXRingBuffer, FullAndEmptyEdges) {
  CXRingBuffer ring;
  ASSERT_EQ(ring.Initialize(4), 0);
  EXPECT_EQ(ring.GetSize(), 4u);
  EXPECT_TRUE(ring.IsEmpty());
  const std::vector<uint8_t> src = Seq(4);
  uint32_t written = 99;
  // One slot stays free to tell a full ring from an empty one, so size 4 holds 3 bytes. The status
  // reports the shortfall, yet the bytes that fit are stored and counted in written.
  EXPECT_EQ(ring.WriteBuffer(src.data(), 4, &written), kCXErrRingFull);
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(ring.IsFull());
  EXPECT_EQ(ring.GetFillCount(), 3);

  uint8_t out[8] = {};
  uint32_t read = 99;
  EXPECT_EQ(ring.ReadBuffer(out, 1, &read), 0);
  EXPECT_EQ(read, 1u);
  // Wraps around the end of the storage.
  EXPECT_EQ(ring.WriteBuffer(src.data(), 1, &written), 0);
  // The three unread bytes sit in slots 1, 2 and 3: the old 2 and 3, then the new 1. As with
  // writing, a short read delivers what exists and still returns a non-zero status.
  EXPECT_EQ(ring.ReadBuffer(out, 5, &read), kCXErrRingEmpty);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(out[2], 1);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.GetFillCount(), 0);

  // Reading 5 from a ring holding 2.
  ASSERT_EQ(ring.WriteBuffer(src.data(), 2, nullptr), 0);
  EXPECT_EQ(ring.ReadBuffer(out, 5, &read), kCXErrRingEmpty);
  EXPECT_EQ(read, 2u);
}

TEST(CXRingBuffer, ReadLatestLeavesTheIndices) {
  CXRingBuffer ring;
  ASSERT_EQ(ring.Initialize(8), 0);
  const std::vector<uint8_t> src = Seq(6);
  uint8_t out[8];
  uint32_t n = 0;
  ring.WriteBuffer(src.data(), 6, nullptr);
  ring.ReadBuffer(out, 6, nullptr);
  ring.WriteBuffer(src.data(), 5, nullptr);  // write index wraps to 3
  ASSERT_EQ(ring.GetWriteIndex(), 3u);
  // Four back from write index 3 is slot 7, so the result is joined from slot 7 and slots 0 to 2.
  EXPECT_EQ(ring.ReadLatest(out, 4, &n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{2, 3, 4, 5}));
  // The read index is still 6 and the five bytes remain unread, so ReadLatest works as a peek.
  EXPECT_EQ(ring.GetReadIndex(), 6u);
  EXPECT_EQ(ring.GetFillCount(), 5);

  SystemLogCapture log;
  EXPECT_EQ(ring.ReadLatest(out, 9, &n), kCXErrParam);
  EXPECT_EQ(ring.ReadLatest(nullptr, 1, &n), kCXErrParam);
  EXPECT_EQ(ring.ReadBuffer(nullptr, 1, &n), kCXErrParam);
  EXPECT_EQ(ring.WriteBuffer(nullptr, 1, &n), kCXErrParam);
  const auto lines = log.lines();
  // Four rejected calls produce eight lines. The status -50 is 0xFFFFFFCE, which appears first as
  // four raw characters and then as a decimal number.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[CXRingBuffer::ReadBuffer] failed - err:'\xFF\xFF\xFF\xCE' - -50");
  EXPECT_EQ(lines[6], "[CXRingBuffer::WriteBuffer] failed - err:'\xFF\xFF\xFF\xCE' - -50");

  EXPECT_EQ(ring.Flush(), 0);
  EXPECT_TRUE(ring.IsEmpty());
  // Flush also zeroes the storage. ReadLatest checks the request against the ring size, not the
  // fill count, so asking an empty ring for 8 bytes succeeds and returns zeros.
  EXPECT_EQ(ring.ReadLatest(out, 8, &n), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(8, 0));
}

TEST(CXRingBuffer, WithoutStorageNothingMoves) {
  CXRingBuffer ring;
  uint8_t b[4] = {1, 2, 3, 4};
  uint32_t n = 7;
  // A ring without storage acts as full to a writer and as empty to a reader, so neither call
  // touches memory.
  EXPECT_EQ(ring.WriteBuffer(b, 4, &n), kCXErrRingFull);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ring.ReadBuffer(b, 4, &n), kCXErrRingEmpty);
  EXPECT_EQ(ring.ReadLatest(b, 0, &n), 0);
  EXPECT_TRUE(ring.IsFull());
  ASSERT_EQ(ring.Initialize(16), 0);
  // Initializing again with 0 succeeds and brings back the state without storage.
  ASSERT_EQ(ring.Initialize(0), 0);
  EXPECT_EQ(ring.GetSize(), 0u);
  EXPECT_EQ(ring.WriteBufferLockFree(b, 4, &n), kCXErrRingFull);
}

TEST(XCircularBuffer, OverwritesTheOldestBytes) {
  auto ring = makeRef<XCircularBuffer>(8);
  const std::vector<uint8_t> a = Seq(6, 1);
  const std::vector<uint8_t> b = Seq(8, 101);
  uint8_t out[16] = {};
  ring->writeBuffer(a.data(), 6);
  EXPECT_EQ(ring->readBuffer(out, 4), 4u);
  EXPECT_EQ(ring->bytesToRead(), 2u);
  // Two bytes are unread when eight arrive, so those two are lost. Both indices end at (6 + 8) % 8
  // = 6. Equal indices can therefore mean full as well as empty, and bytesToRead has to tell them
  // apart.
  EXPECT_EQ(ring->writeBuffer(b.data(), 8), 0);
  EXPECT_EQ(ring->bytesToRead(), 8u);
  EXPECT_EQ(ring->rdIndex(), ring->wrIndex());
  EXPECT_EQ(ring->readBuffer(out, 16), 8u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), b);
  EXPECT_EQ(ring->readBuffer(out, 16), 0u);

  // A write of exactly the tail ends at index 0.
  ring->flush();
  // 5 + 3 fills the eight slots exactly; the index must become 0 rather than rest at 8, one past
  // the storage.
  ring->writeBuffer(a.data(), 5);
  ring->writeBuffer(a.data(), 3);
  EXPECT_EQ(ring->wrIndex(), 0u);
  EXPECT_EQ(ring->bytesToRead(), 8u);

  // A source longer than the ring stores its first length bytes.
  ring->flush();
  const std::vector<uint8_t> c = Seq(20, 1);
  // Bytes 9 to 20 are discarded. XFloatRingBuffer does the opposite and keeps the newest samples
  // of an oversized write.
  ring->writeBuffer(c.data(), 20);
  EXPECT_EQ(ring->readBuffer(out, 16), 8u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), Seq(8, 1));

  EXPECT_EQ(makeRef<XCircularBuffer>()->length(), 32768u);
}

TEST(XCircularBuffer, IndicesStayInsideTheStorage) {
  auto ring = makeRef<XCircularBuffer>(8);
  ring->setWrIndex(1000003);
  EXPECT_LT(ring->wrIndex(), 8u);
  ring->setRdIndex(UINT64_MAX);
  EXPECT_LT(ring->rdIndex(), 8u);
  const std::vector<uint8_t> a = Seq(8);
  uint8_t out[8];
  // Whatever index the setters arrived at, a full-length write and read must still work from
  // there.
  ring->writeBuffer(a.data(), 8);
  EXPECT_EQ(ring->readBuffer(out, 8), 8u);

  // With length 0 there is no valid modulus, so the index is held at 0 and transfers move nothing.
  auto empty = makeRef<XCircularBuffer>(0);
  EXPECT_EQ(empty->writeBuffer(a.data(), 8), 0);
  EXPECT_EQ(empty->readBuffer(out, 8), 0u);
  empty->setWrIndex(5);
  EXPECT_EQ(empty->wrIndex(), 0u);
}

TEST(XFloatRingBuffer, EdgesAndDropOldestOnOverflow) {
  Ref<XFloatRingBuffer> ring = XFloatRingBuffer::init();
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->bufferLength(), 4096u);
  float out[16];
  EXPECT_EQ(ring->readBuffer(out, 16), 0u);
  EXPECT_TRUE(ring->isBufferEmpty());

  Ref<XFloatRingBuffer> small = XFloatRingBuffer::initWithLength(5);
  const float a[] = {1, 2, 3};
  const float b[] = {4, 5, 6};
  EXPECT_EQ(small->writeBuffer(a, 3), 3u);
  EXPECT_EQ(small->readBuffer(out, 1), 1u);
  EXPECT_EQ(small->writeBuffer(b, 3), 3u);  // 5 unread, 4 fit: 2 is dropped
  EXPECT_TRUE(small->isBufferFull());
  // The write index is (3 + 3) % 5 = 1. Dropping sample 2 moves the read index from 1 to 2, which
  // leaves the four samples that a length of 5 can hold.
  EXPECT_EQ(small->mWrIndex(), 1);
  EXPECT_EQ(small->mRdIndex(), 2);
  EXPECT_EQ(small->readBuffer(out, 16), 4u);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 4, 5, 6}));
  EXPECT_TRUE(small->isBufferEmpty());

  // A write longer than the ring keeps its newest samples.
  float many[11];
  for (int i = 0; i < 11; ++i) many[i] = static_cast<float>(i);
  // The return value is the number of samples taken from the caller, 11, although just 4 remain
  // readable. It does not reveal a drop.
  EXPECT_EQ(small->writeBuffer(many, 11), 11u);
  EXPECT_EQ(small->readBuffer(out, 16), 4u);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{7, 8, 9, 10}));

  small->writeBuffer(a, 2);
  small->flushBuffer();
  EXPECT_TRUE(small->isBufferEmpty());
  EXPECT_EQ(small->mRdIndex(), 0);
  EXPECT_EQ(small->mWrIndex(), 0);

  SystemLogCapture log;
  EXPECT_EQ(small->readBuffer(nullptr, 4), 0u);
  EXPECT_EQ(small->writeBuffer(nullptr, 4), 0u);
  EXPECT_EQ(log.lines().size(), 4u);
}

TEST(XFloatRingBuffer, SettingIndicesKeepsThemInRange) {
  Ref<XFloatRingBuffer> ring = XFloatRingBuffer::initWithLength(8);
  const float a[] = {1, 2, 3, 4, 5};
  ring->writeBuffer(a, 5);
  ring->setMRdIndex(3);
  EXPECT_EQ(ring->mRdIndex(), 3);
  EXPECT_EQ(ring->mWrIndex(), 5);
  float out[8];
  EXPECT_EQ(ring->readBuffer(out, 8), 2u);
  EXPECT_EQ(out[0], 4);
  ring->setMWrIndex(-1);  // wraps to 7
  EXPECT_EQ(ring->mWrIndex(), 7);
  // The read index was 5 after the last read, so moving the write index to 7 exposes two slots.
  EXPECT_EQ(ring->samplesToRead(), 2u);
  ring->setMRdIndex(6);
  EXPECT_EQ(ring->mRdIndex(), 6);
  EXPECT_EQ(ring->mWrIndex(), 7);
  EXPECT_EQ(ring->samplesToRead(), 1u);

  // A fresh ring has no history behind its write index.
  Ref<XFloatRingBuffer> fresh = XFloatRingBuffer::initWithLength(8);
  fresh->setMRdIndex(2);
  EXPECT_EQ(fresh->mRdIndex(), 2);
  EXPECT_EQ(fresh->mWrIndex(), 0);
  // Unread samples are counted modulo the length: (0 - 2) mod 8 = 6.
  EXPECT_EQ(fresh->samplesToRead(), 6u);

  Ref<XFloatRingBuffer> none = XFloatRingBuffer::initWithLength(0);
  ASSERT_TRUE(none);
  // A ring of length 0 still reports the samples as taken, so a writer that loops on the count
  // would not get stuck.
  EXPECT_EQ(none->writeBuffer(a, 5), 5u);
  EXPECT_EQ(none->readBuffer(out, 5), 0u);
  none->setMRdIndex(3);
  EXPECT_EQ(none->mRdIndex(), 0);
}

// One producer and one consumer thread over the lock-free path: every
// sequence number arrives exactly once and in order.
TEST(CXRingBuffer, LockFreeProducerAndConsumerLoseNothing) {
  CXRingBuffer ring;
  ASSERT_EQ(ring.Initialize(1021), 0);  // odd size: chunks straddle the end
  constexpr uint32_t kItems = 3'000'000;
  std::thread producer([&] {
    uint32_t next = 0;
    uint8_t chunk[4 * 37];
    while (next < kItems) {
      // Chunks vary between 33 and 37 items, so their edges keep shifting against the ring's end.
      const uint32_t items = std::min<uint32_t>(37 - next % 5, kItems - next);
      for (uint32_t i = 0; i < items; ++i) {
        const uint32_t v = next + i;
        std::memcpy(chunk + 4 * i, &v, 4);
      }
      uint32_t written = 0;
      // Whole items only, so the test reads them back as 4-byte numbers.
      uint32_t off = 0;
      // A write may stop at any byte when the ring is full, even inside a number. The rest is sent
      // again from off, and the thread yields when nothing was accepted.
      while (off < 4 * items) {
        ring.WriteBufferLockFree(chunk + off, 4 * items - off, &written);
        off += written;
        if (written == 0) std::this_thread::yield();
      }
      next += items;
    }
  });
  uint32_t expected = 0;
  bool inOrder = true;
  std::vector<uint8_t> pending;
  uint8_t buf[4 * 53];
  while (expected < kItems && inOrder) {
    uint32_t n = 0;
    // The request varies from 210 to 212 bytes, so a read can also end inside a 4-byte number.
    ring.ReadBufferLockFree(buf, sizeof buf - (expected % 3), &n);
    if (n == 0) {
      std::this_thread::yield();
      continue;
    }
    // pending carries the 1 to 3 bytes of an unfinished number over to the next read; whole
    // numbers are checked and then erased from its front.
    pending.insert(pending.end(), buf, buf + n);
    size_t used = 0;
    for (; used + 4 <= pending.size(); used += 4) {
      uint32_t v;
      std::memcpy(&v, pending.data() + used, 4);
      if (v != expected) inOrder = false;
      ++expected;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(used));
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, kItems);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.GetFillCount(), 0);
}

TEST(XFloatRingBuffer, LockFreeProducerAndConsumerLoseNothing) {
  Ref<XFloatRingBuffer> ring = XFloatRingBuffer::initWithLength(1000);
  constexpr uint32_t kItems = 3'000'000;  // below 2^24: exact as floats
  std::thread producer([&] {
    float chunk[64];
    uint32_t next = 0;
    while (next < kItems) {
      // Write only into free space so that nothing is dropped.
      const uint32_t space = ring->bufferLength() - 1 - ring->samplesToRead();
      // The consumer can only enlarge the free space after it was measured, so items never exceeds
      // what fits.
      const uint32_t items = std::min({space, 64u - next % 7, kItems - next});
      if (items == 0) {
        std::this_thread::yield();
        continue;
      }
      for (uint32_t i = 0; i < items; ++i) chunk[i] = static_cast<float>(next + i);
      ring->writeBufferLockFree(chunk, items);
      next += items;
    }
  });
  float buf[97];
  uint32_t expected = 0;
  bool inOrder = true;
  while (expected < kItems && inOrder) {
    const uint32_t n = ring->readBufferLockFree(buf, 97 - expected % 11);
    if (n == 0) std::this_thread::yield();
    for (uint32_t i = 0; i < n; ++i)
      if (buf[i] != static_cast<float>(expected++)) inOrder = false;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, kItems);
}

// When the producer outruns the consumer the oldest samples are dropped, but
// what the consumer receives is always a run of consecutive, newer samples:
// never a sample twice, never one out of order, never a torn overwrite.
TEST(XFloatRingBuffer, LockFreeOverflowDropsOnlyOldest) {
  // The ring is hardly larger than one chunk of 36 to 48 samples and the producer never waits, so
  // overruns are likely.
  Ref<XFloatRingBuffer> ring = XFloatRingBuffer::initWithLength(64);
  constexpr uint32_t kItems = 2'000'000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    float chunk[48];
    for (uint32_t next = 0; next < kItems;) {
      const uint32_t items = std::min(48u - next % 13, kItems - next);
      for (uint32_t i = 0; i < items; ++i) chunk[i] = static_cast<float>(next + i);
      ring->writeBufferLockFree(chunk, items);
      next += items;
    }
    done.store(true);
  });
  float buf[40];
  // Starting below 0 lets sample 0 pass the increasing check.
  double last = -1;
  uint64_t received = 0;
  bool increasing = true;
  bool runsConsecutive = true;
  for (;;) {
    // The flag must be read before the ring. If it was already set and the read then returns
    // nothing, no more samples can come; checked afterwards, it could hide samples written in
    // between.
    const bool finished = done.load();
    const uint32_t n = ring->readBufferLockFree(buf, 40);
    for (uint32_t i = 0; i < n; ++i) {
      if (buf[i] <= last) increasing = false;
      // Gaps are allowed between two reads, where samples may have been dropped, but not within
      // one read.
      if (i > 0 && buf[i] != buf[i - 1] + 1) runsConsecutive = false;
      last = buf[i];
    }
    received += n;
    if (finished && n == 0) break;
  }
  producer.join();
  EXPECT_TRUE(increasing);
  EXPECT_TRUE(runsConsecutive);
  EXPECT_GT(received, 0u);
  EXPECT_EQ(last, static_cast<float>(kItems - 1));  // the newest sample survives
}
