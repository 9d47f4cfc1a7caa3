// Buffer-array gain, mix and sample conversion against a plain memcpy of the
// same bytes, in frames per second (items processed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/CXNumericalUtilities.h"
#include "core/XNumericalUtilities.h"

namespace {

constexpr uint32_t kChannels = 2;

struct Stereo {
  std::vector<float> l, r;
  float* ptrs[kChannels];
  explicit Stereo(uint32_t frames, float v = 0.25f) : l(frames, v), r(frames, -v) {
    ptrs[0] = l.data();
    ptrs[1] = r.data();
  }
};

void BM_MemcpyStereoFloat(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo a(n), b(n);
  for (auto _ : state) {
    memcpy(b.ptrs[0], a.ptrs[0], n * sizeof(float));
    memcpy(b.ptrs[1], a.ptrs[1], n * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ApplyGain(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo a(n);
  const float gains[] = {0.999f, 1.001f};
  for (auto _ : state) {
    XNumericalUtilities::applyGain(a.ptrs, kChannels, n, gains);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MixStereoToMono(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo a(n), out(n);
  for (auto _ : state) {
    XNumericalUtilities::mixBufferArray(a.ptrs, out.ptrs, 2, 1, n, false, 0, 0.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MixBalance(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo a(n), b(n), out(n);
  for (auto _ : state) {
    XNumericalUtilities::mixBufferArray(a.ptrs, b.ptrs, out.ptrs, 2, 2, n, 0.3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MemcpyInt16Stereo(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  std::vector<int16_t> a(n * kChannels, 1000), b(n * kChannels);
  for (auto _ : state) {
    memcpy(b.data(), a.data(), a.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Int16ToBufferArray(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  std::vector<int16_t> in(n * kChannels, 1000);
  Stereo out(n);
  for (auto _ : state) {
    CXNumericalUtilities::Int16ToBufferArray(in.data(), out.ptrs, kChannels, n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_BufferArrayToInt16(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo in(n);
  std::vector<int16_t> out(n * kChannels);
  for (auto _ : state) {
    CXNumericalUtilities::BufferArrayToInt16(in.ptrs, out.data(), kChannels, n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_BufferArrayToInt24(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Stereo in(n);
  std::vector<uint8_t> out(n * kChannels * 3);
  for (auto _ : state) {
    CXNumericalUtilities::BufferArrayToInt24(in.ptrs, out.data(), kChannels, n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Int24ToBufferArray(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> in(n * kChannels * 3, 0x11);
  Stereo out(n);
  for (auto _ : state) {
    CXNumericalUtilities::Int24ToBufferArray(in.data(), out.ptrs, kChannels, n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_MemcpyStereoFloat)->Arg(512)->Arg(8192);
BENCHMARK(BM_ApplyGain)->Arg(512)->Arg(8192);
BENCHMARK(BM_MixStereoToMono)->Arg(512)->Arg(8192);
BENCHMARK(BM_MixBalance)->Arg(512)->Arg(8192);
BENCHMARK(BM_MemcpyInt16Stereo)->Arg(512)->Arg(8192);
BENCHMARK(BM_Int16ToBufferArray)->Arg(512)->Arg(8192);
BENCHMARK(BM_BufferArrayToInt16)->Arg(512)->Arg(8192);
BENCHMARK(BM_Int24ToBufferArray)->Arg(512)->Arg(8192);
BENCHMARK(BM_BufferArrayToInt24)->Arg(512)->Arg(8192);
BENCHMARK_MAIN();
