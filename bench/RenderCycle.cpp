// One full render cycle of 64 stereo sources (both passes into a bus mix),
// in ns per source-channel-frame, with heap allocations counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/XAudioGenerator.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Tone : public XAudioGenerator {
public:
  Tone() : XAudioGenerator(2) {}
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t i = 0; i < frames; ++i) {
      float v = static_cast<float>(((pos + i) % 48) / 48.0 - 0.5);
      for (uint32_t c = 0; c < ch; ++c) b[c][i] = v;
    }
    return frames;
  }
};

void RenderCycle(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  constexpr int kSources = 64;
  std::vector<Ref<Tone>> sources;
  for (int i = 0; i < kSources; ++i) {
    sources.push_back(makeRef<Tone>());
    sources.back()->setIsON(true);
    sources.back()->setUseVMeters(true);
    sources.back()->setPanpot(float(i) / 32.0f - 1.0f);
    sources.back()->setGain(0.5f);
  }
  std::vector<float> l(frames), r(frames);
  float* mix[2] = {l.data(), r.data()};
  uint64_t pos = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    uint64_t before = gAllocations.load(std::memory_order_relaxed);
    for (auto& s : sources)
      if (s->mustPlayOnAudioBusID(nullptr, 0)) s->fillOutputAudioBuffers(nullptr, pos, frames, 48000.0f);
    for (auto& s : sources)
      if (s->hasFramesIntoOutputBuffers(nullptr)) s->fillAudioBuffers(nullptr, mix, 2, frames, true);
    allocs += gAllocations.load(std::memory_order_relaxed) - before;
    pos += frames;
    benchmark::DoNotOptimize(l.data());
  }
  const double perCycle = double(kSources) * 2.0 * frames;
  state.counters["ns_per_source_channel_frame"] = benchmark::Counter(
      perCycle * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_cycle"] = double(allocs) / double(state.iterations());
  state.counters["period_fraction_at_48k"] = benchmark::Counter(
      double(state.iterations()) * frames / 48000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (auto& s : sources) s->dispose();
}

}  // namespace

BENCHMARK(RenderCycle)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
