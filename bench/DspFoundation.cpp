// Real-time paths of the DSP foundation: the meter feed, the amplifier and
// the linear resampler, each beside a memcpy of the same buffers in the same
// run. Counters report ns per frame per channel.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/CAmplifier.h"
#include "dsp/CLinearResampler.h"
#include "dsp/CMeter.h"

namespace {

constexpr uint32_t kChannels = 2;

std::vector<std::vector<float>> Buffers(uint32_t frames) {
  std::vector<std::vector<float>> b(kChannels, std::vector<float>(frames));
  for (auto& ch : b)
    for (uint32_t i = 0; i < frames; ++i) ch[i] = float(std::sin(0.01 * i));
  return b;
}

void SetPerFrame(benchmark::State& state, uint32_t frames) {
  // Rate of frame-channels per second, inverted: seconds per frame-channel; scaled to ns.
  state.counters["ns/frame/ch"] = benchmark::Counter(double(state.iterations()) * frames * kChannels / 1e9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Memcpy(benchmark::State& state) {
  const uint32_t frames = uint32_t(state.range(0));
  auto in = Buffers(frames), out = Buffers(frames);
  for (auto _ : state) {
    for (uint32_t c = 0; c < kChannels; ++c) std::memcpy(out[c].data(), in[c].data(), frames * sizeof(float));
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, frames);
}

void BM_MeterFeed(benchmark::State& state) {
  const uint32_t frames = uint32_t(state.range(0));
  auto in = Buffers(frames);
  CMeter meters[kChannels];
  for (auto& m : meters) m.Initialize(48000.0f, 150);
  for (auto _ : state) {
    for (uint32_t c = 0; c < kChannels; ++c) meters[c].Process(in[c].data(), frames);
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, frames);
}

void BM_AmplifierLinearRamp(benchmark::State& state) {
  const uint32_t frames = uint32_t(state.range(0));
  auto in = Buffers(frames), out = Buffers(frames);
  CAmplifier amps[kChannels];
  float targets[2] = {0.5f, 0.75f};
  int flip = 0;
  for (auto _ : state) {
    for (uint32_t c = 0; c < kChannels; ++c)
      amps[c].Process(in[c].data(), out[c].data(), frames, false, &targets[flip]);
    flip ^= 1;
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, frames);
}

void BM_AmplifierConstant(benchmark::State& state) {
  const uint32_t frames = uint32_t(state.range(0));
  auto in = Buffers(frames), out = Buffers(frames);
  CAmplifier amps[kChannels];
  float target = 0.5f;
  for (auto _ : state) {
    for (uint32_t c = 0; c < kChannels; ++c) amps[c].Process(in[c].data(), out[c].data(), frames, false, &target);
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, frames);
}

void BM_LinearResampler(benchmark::State& state) {
  // 44.1 kHz material to 48 kHz output: output frames per call as the argument.
  const uint32_t outFrames = uint32_t(state.range(0));
  const uint32_t inFrames = uint32_t(std::lround(outFrames * 44100.0 / 48000.0));
  auto in = Buffers(inFrames), out = Buffers(outFrames);
  const float* ins[kChannels] = {in[0].data(), in[1].data()};
  float* outs[kChannels] = {out[0].data(), out[1].data()};
  CLinearResampler r;
  r.Initialize(kChannels);
  uint32_t produced = 0;
  for (auto _ : state) {
    r.Process(ins, uint16_t(kChannels), inFrames, outs, outFrames, produced, false, nullptr);
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, outFrames);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_MeterFeed)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_AmplifierLinearRamp)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_AmplifierConstant)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_LinearResampler)->Arg(64)->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
