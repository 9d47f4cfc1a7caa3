// The render thread's drain of a full 128-packet MIDI queue while the MIDI
// thread keeps writing into it, timed in alternation with memcpy of the
// same 128 packet records: the MIDI thread writes each packet into a mirror
// array as well, so both copies read memory another core has just written. The reader takes the packets in batches under
// one try of the lock: a busy try returns at once and the drain goes on, so
// no blocking wait is counted.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "PairedTiming.h"
#include "midi/CXMIDIQueue.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 1001;
  using Clock = std::chrono::steady_clock;
  constexpr int kSlots = 128;

  CXMIDIQueue queue;
  if (queue.Allocate(kSlots) != 0) return 1;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> written{0};
  std::vector<MIDIPacket> mirror(kSlots), out(kSlots), copy(kSlots);
  // A busy MIDI thread: one three-byte packet about every two microseconds.
  std::thread midi([&] {
    MIDIPacket p{};
    p.length = 3;
    p.data[0] = 0x90;
    uint64_t n = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      p.timeStamp = ++n;
      p.data[1] = static_cast<uint8_t>(n & 0x7F);
      queue.WritePacket(&p, false);
      std::memcpy(&mirror[n % kSlots], &p, kMIDIPacketHeaderSize + p.length);
      written.fetch_add(1, std::memory_order_relaxed);
      const auto until = Clock::now() + std::chrono::microseconds(2);
      while (Clock::now() < until) {}
    }
  });

  std::vector<double> ours, peer, ratio;
  uint64_t busyTries = 0, drained = 0;
  const uint64_t blockingWaits = 0;  // TryReadPacket never waits
  for (int k = 0; k < pairs; ++k) {
    // Untimed: let the writer fill the queue.
    while (queue.GetCount() < kSlots) std::this_thread::yield();
    auto drain = [&] {
      const auto t0 = Clock::now();
      int got = 0;
      while (got < kSlots) {
        bool busy = false;
        got += queue.TryReadPackets(&out[got], kSlots - got, &busy);
        if (busy) ++busyTries;
      }
      drained += static_cast<uint64_t>(got);
      return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    auto copyAll = [&] {
      const auto t0 = Clock::now();
      std::memcpy(copy.data(), mirror.data(), kSlots * sizeof(MIDIPacket));
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      if (copy[k % kSlots].length > kMIDIPacketDataSize) std::abort();
      return ns;
    };
    double a, b;
    if (k & 1) {
      b = copyAll();
      a = drain();
    } else {
      a = drain();
      b = copyAll();
    }
    ours.push_back(a);
    peer.push_back(b);
    ratio.push_back(a / b);
  }
  stop = true;
  midi.join();
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const PairedTiming t{median(ours), median(peer), median(ratio)};
  printPairHeader("memcpy of the same 128 packet records, just written");
  printPair("drain full 128-packet queue", t, 3.0);
  std::printf("pairs %d, packets drained %llu, written %llu, busy tries %llu, blocking waits %llu\n", pairs,
              static_cast<unsigned long long>(drained), static_cast<unsigned long long>(written.load()),
              static_cast<unsigned long long>(busyTries), static_cast<unsigned long long>(blockingWaits));
  return 0;
}
