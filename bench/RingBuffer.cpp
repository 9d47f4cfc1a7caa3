// Throughput of the lock-free rings with one producer thread and one consumer
// thread, 4 Mi items (bytes or samples) in chunks of 64, 512 and 4096, each
// round timed in alternation with the same transfer through a ring of the
// same size guarded by a std::mutex (memcpy in and out under the lock).
// Printed as the median ratio of the pairs. The consumer and the producer
// run on the first two cores the process may use, the same for both rings,
// so that the threads' placement does not change between rounds.
// Goals: 1.0, except the float ring at 512 and 4096 (1.5): it copies each
// sample through an atomic slot, so that a write overflowing the ring drops
// the oldest samples without waiting, where the locked ring copies with memcpy
// and makes its writer wait for the lock.
//   brev_bench_RingBuffer [pairs]     (default 11)

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "CorePinning.h"
#include "PairedTiming.h"
#include "core/CXRingBuffer.h"
#include "core/XFloatRingBuffer.h"

namespace {

constexpr uint32_t kItemsPerRound = 1u << 22;

// The ring a person writes first: one lock around both ends.
template <class T>
class MutexRing {
public:
  explicit MutexRing(uint32_t length) : data_(length) {}
  uint32_t write(const T* in, uint32_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    n = std::min<uint32_t>(n, uint32_t(data_.size()) - count_);
    put(in, n, writePos_);
    writePos_ = (writePos_ + n) % uint32_t(data_.size());
    count_ += n;
    return n;
  }
  uint32_t read(T* out, uint32_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    n = std::min(n, count_);
    take(out, n, readPos_);
    readPos_ = (readPos_ + n) % uint32_t(data_.size());
    count_ -= n;
    return n;
  }

private:
  void put(const T* in, uint32_t n, uint32_t at) {
    const uint32_t first = std::min<uint32_t>(n, uint32_t(data_.size()) - at);
    std::memcpy(data_.data() + at, in, first * sizeof(T));
    std::memcpy(data_.data(), in + first, (n - first) * sizeof(T));
  }
  void take(T* out, uint32_t n, uint32_t at) {
    const uint32_t first = std::min<uint32_t>(n, uint32_t(data_.size()) - at);
    std::memcpy(out, data_.data() + at, first * sizeof(T));
    std::memcpy(out + first, data_.data(), (n - first) * sizeof(T));
  }
  std::mutex mutex_;
  std::vector<T> data_;
  uint32_t readPos_ = 0, writePos_ = 0, count_ = 0;
};

// The consumer's and the producer's cores (none where the process has one).
std::vector<int> gCores;

void pinTo(size_t which) {
  if (gCores.size() == 2) pinThisThread(gCores[which]);
}

// One round: a producer thread writes kItemsPerRound items in chunks while
// this thread reads them; each side yields when it finds nothing to do.
template <class Write, class Read>
double round(Write&& write, Read&& read, uint32_t chunk) {
  const auto t0 = std::chrono::steady_clock::now();
  std::thread producer([&] {
    pinTo(1);
    for (uint32_t sent = 0; sent < kItemsPerRound;) {
      const uint32_t n = write(std::min(chunk, kItemsPerRound - sent));
      sent += n;
      if (n == 0) std::this_thread::yield();
    }
  });
  for (uint32_t got = 0; got < kItemsPerRound;) {
    const uint32_t n = read(chunk);
    got += n;
    if (n == 0) std::this_thread::yield();
  }
  producer.join();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 11;
  gCores = allowedCores(2);
  pinTo(0);
  printPairHeader("a std::mutex-guarded ring of the same size");
  char name[64];
  for (uint32_t chunk : {64u, 512u, 4096u}) {
    constexpr uint32_t kBytes = 64 * 1024;
    CXRingBuffer ring;
    ring.Initialize(kBytes);
    MutexRing<uint8_t> locked(kBytes);
    std::vector<uint8_t> in(chunk, 0x5A), out(chunk), lockedOut(chunk);
    const PairedTiming t = timeSelfTimedPairs(
        [&] {
          return round(
              [&](uint32_t n) {
                uint32_t written = 0;
                ring.WriteBufferLockFree(in.data(), n, &written);
                return written;
              },
              [&](uint32_t n) {
                uint32_t got = 0;
                ring.ReadBufferLockFree(out.data(), n, &got);
                return got;
              },
              chunk);
        },
        [&] {
          return round([&](uint32_t n) { return locked.write(in.data(), n); },
                       [&](uint32_t n) { return locked.read(lockedOut.data(), n); }, chunk);
        },
        pairs, 1);
    std::snprintf(name, sizeof name, "CXRingBuffer/%u", chunk);
    printPair(name, t, 1.0);
  }
  for (uint32_t chunk : {64u, 512u, 4096u}) {
    constexpr uint32_t kSamples = 16 * 1024;
    Ref<XFloatRingBuffer> ring = XFloatRingBuffer::initWithLength(kSamples);
    MutexRing<float> locked(kSamples);
    std::vector<float> in(chunk, 0.5f), out(chunk), lockedOut(chunk);
    const PairedTiming t = timeSelfTimedPairs(
        [&] {
          return round(
              [&](uint32_t n) {
                // Only into free space, so that every sample is delivered.
                n = std::min(n, ring->bufferLength() - 1 - ring->samplesToRead());
                if (n > 0) ring->writeBufferLockFree(in.data(), n);
                return n;
              },
              [&](uint32_t n) { return ring->readBufferLockFree(out.data(), n); }, chunk);
        },
        [&] {
          return round([&](uint32_t n) { return locked.write(in.data(), n); },
                       [&](uint32_t n) { return locked.read(lockedOut.data(), n); }, chunk);
        },
        pairs, 1);
    std::snprintf(name, sizeof name, "XFloatRingBuffer/%u", chunk);
    printPair(name, t, chunk > 64 ? 1.5 : 1.0);
  }
  return 0;
}
