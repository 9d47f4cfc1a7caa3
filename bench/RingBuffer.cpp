// Throughput of the lock-free ring paths with one producer thread and one
// consumer thread, in items (bytes or samples) per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/CXRingBuffer.h"
#include "core/XFloatRingBuffer.h"

namespace {

constexpr uint32_t kItemsPerRound = 1u << 22;

void BM_CXRingBufferSpsc(benchmark::State& state) {
  const uint32_t chunk = static_cast<uint32_t>(state.range(0));
  CXRingBuffer ring;
  ring.Initialize(64 * 1024);
  std::vector<uint8_t> in(chunk, 0x5A);
  std::vector<uint8_t> out(chunk);
  for (auto _ : state) {
    std::thread producer([&] {
      for (uint32_t sent = 0; sent < kItemsPerRound;) {
        uint32_t n = 0;
        ring.WriteBufferLockFree(in.data(), std::min(chunk, kItemsPerRound - sent), &n);
        sent += n;
        if (n == 0) std::this_thread::yield();
      }
    });
    for (uint32_t got = 0; got < kItemsPerRound;) {
      uint32_t n = 0;
      ring.ReadBufferLockFree(out.data(), chunk, &n);
      got += n;
      if (n == 0) std::this_thread::yield();
    }
    producer.join();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItemsPerRound);
}

void BM_XFloatRingBufferSpsc(benchmark::State& state) {
  const uint32_t chunk = static_cast<uint32_t>(state.range(0));
  Ref<XFloatRingBuffer> ring = XFloatRingBuffer::initWithLength(16 * 1024);
  std::vector<float> in(chunk, 0.5f);
  std::vector<float> out(chunk);
  for (auto _ : state) {
    std::thread producer([&] {
      for (uint32_t sent = 0; sent < kItemsPerRound;) {
        // Only into free space, so that every sample is delivered.
        const uint32_t space = ring->bufferLength() - 1 - ring->samplesToRead();
        const uint32_t n = std::min({chunk, space, kItemsPerRound - sent});
        if (n == 0) {
          std::this_thread::yield();
          continue;
        }
        ring->writeBufferLockFree(in.data(), n);
        sent += n;
      }
    });
    for (uint32_t got = 0; got < kItemsPerRound;) {
      const uint32_t n = ring->readBufferLockFree(out.data(), chunk);
      got += n;
      if (n == 0) std::this_thread::yield();
    }
    producer.join();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItemsPerRound);
}

}  // namespace

BENCHMARK(BM_CXRingBufferSpsc)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();
BENCHMARK(BM_XFloatRingBufferSpsc)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();

BENCHMARK_MAIN();
