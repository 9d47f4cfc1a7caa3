#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

#include "SourceTestSupport.h"

using enginetest::ToneSource;

// The fill thread runs cycles back to back while the main thread edits
// gains, switches and bus routing; no cycle may wait for the main thread.
TEST(FillStress, FillThreadNeverWaitsOnMainThreadEdits) {
  constexpr int kSources = 8;
  std::vector<Ref<ToneSource>> sources;
  for (int i = 0; i < kSources; ++i) {
    sources.push_back(makeRef<ToneSource>(2));
    sources.back()->setIsON(true);
    sources.back()->setUseVMeters(true);
  }
  std::atomic<bool> stop{false};
  std::atomic<int64_t> longestNs{0};
  std::atomic<int64_t> cycles{0};
  std::atomic<long> waits{0};
  std::thread fill([&] {
    // A call that waits on a lock or a condition sleeps, and the kernel
    // counts a voluntary switch; preemption by a busy machine is not one.
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    std::vector<float> l(256), r(256);
    float* bufs[2] = {l.data(), r.data()};
    uint64_t pos = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      for (auto& s : sources) {
        auto t0 = std::chrono::steady_clock::now();
        if (s->mustPlayOnAudioBusID(nullptr, 0)) {
          s->fillOutputAudioBuffers(nullptr, pos, 256, 48000.0f);
          if (s->hasFramesIntoOutputBuffers(nullptr)) s->fillAudioBuffers(nullptr, bufs, 2, 256, true);
        }
        int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
        if (ns > longestNs.load(std::memory_order_relaxed)) longestNs.store(ns, std::memory_order_relaxed);
      }
      pos += 256;
      cycles.fetch_add(1, std::memory_order_relaxed);
    }
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    waits = after.ru_nvcsw - before.ru_nvcsw;
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int i = 0;
  while (std::chrono::steady_clock::now() < end) {
    auto& s = sources[i % kSources];
    s->setChannelGain(-1, float(i % 10) / 10.0f);
    s->setPanpot(float(i % 7) / 3.5f - 1.0f);
    s->setMuted(i % 3 == 0);
    s->setMonoMode(i % 5 == 0);
    s->doSetPlayOnAudioBusID(0, i % 4 != 0);
    s->doSetExclusivePlayOnAudioBusID(i % 2 == 0 ? 0 : 1);
    if (i % 50 == 0) s->setIsON(i % 100 != 0);
    s->meterPeakValue(0);
    ++i;
    if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  fill.join();
  std::printf("fill cycles %lld, longest source call %.1f us, waits %ld\n", static_cast<long long>(cycles.load()),
              double(longestNs.load()) / 1000.0, waits.load());
  EXPECT_GT(cycles.load(), 100);
  // Wall time would also count a busy machine's preemptions; a wait on the
  // main thread's edits is a voluntary switch.
  EXPECT_EQ(waits.load(), 0);
}
