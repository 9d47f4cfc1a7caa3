// Per-frame gain evaluation of a three-stage envelope (fade in, hold, fade
// out) against a plain multiply loop over the same buffer, in one run.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/XEnvelope.h"
#include "dsp/XFadeEnvelopeStage.h"
#include "dsp/XGainEnvelopeStage.h"

namespace {

constexpr uint64_t kFrames = 4096;

Ref<XEnvelope> ThreeStages() {
  auto env = makeRef<XEnvelope>();
  auto points = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(2u);
  env->appendEnvelopeStage(XFadeEnvelopeStage::initByBezier(points.get(), 0.0f, 1.0f, 0));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(1.0f, kFrames / 3));
  env->appendEnvelopeStage(XFadeEnvelopeStage::initByExponent(0.3, 1.0f, 0.0f, 2 * kFrames / 3));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.0f, kFrames));
  return env;
}

void EnvelopeBuffer(benchmark::State& state) {
  Ref<XEnvelope> env = ThreeStages();
  std::vector<float> gains(kFrames), audio(kFrames, 0.5f);
  for (auto _ : state) {
    env->envelopeValue(0, gains.data(), kFrames, 1.0f);
    for (uint64_t i = 0; i < kFrames; ++i) audio[i] *= gains[i];
    benchmark::DoNotOptimize(audio.data());
  }
  state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations() * kFrames),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(EnvelopeBuffer);

void EnvelopeSingleFrames(benchmark::State& state) {
  Ref<XEnvelope> env = ThreeStages();
  std::vector<float> audio(kFrames, 0.5f);
  for (auto _ : state) {
    for (uint64_t i = 0; i < kFrames; ++i) audio[i] *= env->envelopeValue(i);
    benchmark::DoNotOptimize(audio.data());
  }
  state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations() * kFrames),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(EnvelopeSingleFrames);

void PlainMultiply(benchmark::State& state) {
  std::vector<float> gains(kFrames, 0.75f), audio(kFrames, 0.5f);
  for (auto _ : state) {
    for (uint64_t i = 0; i < kFrames; ++i) audio[i] *= gains[i];
    benchmark::DoNotOptimize(audio.data());
  }
  state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations() * kFrames),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainMultiply);

}  // namespace

BENCHMARK_MAIN();
