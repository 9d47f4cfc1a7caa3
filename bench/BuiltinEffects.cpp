// One real-time pull of 64 stereo frames at 48 kHz through an insert chain
// holding one slot per built-in audio effect of this build, with every
// effect set to do audible work; the time per cycle as a fraction of the
// 64-frame period (goal under 10 %), and the heap allocations of the pulls
// (goal none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectGraphicEQ.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "effects/XBREVEffectSVFilter.h"
#include "engine/XSampleGiver.h"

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

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 64;

// The built-in audio effects to chain, by effect ID: add the others here.
const std::vector<int32_t> kEffectIDs = {1, 2, 3, 4, 6};

// Settings that make each effect do audible work rather than pass through.
void exercise(XAudioEffect* effect) {
  if (auto* p = dynamic_cast<XBREVEffectParametricFilterBank*>(effect))
    for (uint32_t b = 0; b < p->numOfFilters(); ++b) {
      p->setEqFilterFreqValue(b, 100.0 * (b + 1) * (b + 1));
      p->setEqFilterGainNormalizedValue(b, b % 2 ? 0.8 : 0.3);
      p->setEqFilterQNormalizedValue(b, 0.3);
    }
  if (auto* g = dynamic_cast<XBREVEffectGraphicEQ*>(effect)) {
    g->setLinkAllChannels(true);
    for (uint32_t b = 0; b < XBREVEffectGraphicEQ::kNumOfBands; ++b) g->setEqGain(0, b, b % 2 ? 6.0f : -6.0f);
  }
  if (auto* f = dynamic_cast<XBREVEffectSVFilter*>(effect)) {
    f->setFilterSlope(4);
    f->setFilterCutoff(0.6f);
    f->setFilterResonance(0.5f);
  }
  if (effect) effect->setEfxBalance(0.7f);
}

// Noise-like stereo frames from memory.
class BlockGiver : public CfObject, public XSampleGiver {
public:
  BlockGiver() : l(kFrames), r(kFrames) {
    uint32_t x = 12345;
    for (uint32_t i = 0; i < kFrames; ++i) {
      x = x * 1664525u + 1013904223u;
      l[i] = float(int32_t(x >> 8) - (1 << 23)) / float(1 << 25);
      r[i] = -0.5f * l[i];
    }
  }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t, bool) override {
    std::memcpy(b[0], l.data(), sizeof(float) * frames);
    if (ch > 1) std::memcpy(b[1], r.data(), sizeof(float) * frames);
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t p) override { return p; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }
  std::vector<float> l, r;
};

void BuiltinEffectsChain(benchmark::State& state) {
  auto feeder = makeRef<BlockGiver>();
  auto chain = makeRef<XAudioSendsManager>(2, uint32_t(kEffectIDs.size()));
  chain->connectAudioEffectControlsChain(feeder.get());
  chain->setSampleRate(kRate);
  chain->setIsON(true);
  for (uint32_t i = 0; i < kEffectIDs.size(); ++i) {
    if (chain->slot(i)->loadInternalEfx(kEffectIDs[i], false) != 0) {
      state.SkipWithError("an effect ID did not load");
      return;
    }
    exercise(chain->slot(i)->audioEffect().get());
  }
  std::vector<float> outL(kFrames), outR(kFrames);
  float* out[2] = {outL.data(), outR.data()};
  uint64_t position = 0, allocations = 0, short_ = 0;
  // The first pull takes the settings; the rest are the steady cycle.
  chain->XSampleGiverGive(nullptr, out, 2, kFrames, position, true);
  position += kFrames;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const uint64_t before = gAllocations.load(std::memory_order_relaxed);
    if (chain->XSampleGiverGive(nullptr, out, 2, kFrames, position, true) != kFrames) ++short_;
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    position += kFrames;
    benchmark::DoNotOptimize(outL.data());
  }
  state.counters["effects"] = double(kEffectIDs.size());
  state.counters["allocations_per_cycle"] = double(allocations) / double(state.iterations());
  state.counters["short_pulls"] = double(short_);
  // Time per cycle in percent of the 64-frame period: the goal is under 10.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["period_percent_at_48k"] = 100.0 * seconds / (double(state.iterations()) * kFrames / kRate);
  chain->dispose();
}

}  // namespace

BENCHMARK(BuiltinEffectsChain)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
