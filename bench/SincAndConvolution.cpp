// The windowed-sinc converter (44.1 -> 48 kHz stereo, each quality) beside
// sox's own high-quality converter on the same file in the same run, and the
// partitioned convolvers with a two-second impulse response. The counter
// "x_realtime" is seconds of audio processed per second of wall time.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dsp/CNotUniformConvolver.h"
#include "dsp/CSampleRateConverter.h"
#include "dsp/CUniformConvolver.h"

namespace {

constexpr uint32_t kInRate = 44100, kOutRate = 48000;
constexpr double kSeconds = 10.0;

// A stereo sweep made by sox once per run: raw interleaved 32-bit floats.
struct Sweep {
  std::filesystem::path dir;
  std::string raw;
  std::vector<std::vector<float>> channels;
  Sweep() {
    dir = std::filesystem::temp_directory_path() / ("brev-bench-sinc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    raw = (dir / "sweep.f32").string();
    const std::string cmd = "sox -n -r 44100 -c 2 -e float -b 32 -t raw " + raw + " synth " +
                            std::to_string(int(kSeconds)) + " sine 20:20000 sine 20000:20 vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return;
    std::ifstream f(raw, std::ios::binary | std::ios::ate);
    std::vector<float> inter(size_t(f.tellg()) / sizeof(float));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(inter.data()), std::streamsize(inter.size() * sizeof(float)));
    channels.assign(2, std::vector<float>(inter.size() / 2));
    for (size_t i = 0; i < inter.size() / 2; ++i) {
      channels[0][i] = inter[2 * i];
      channels[1][i] = inter[2 * i + 1];
    }
  }
  ~Sweep() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Sweep& TheSweep() {
  static const Sweep s;
  return s;
}

void SetRealTime(benchmark::State& state, double audioSeconds) {
  state.counters["x_realtime"] =
      benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

const float kAttenuation[] = {50.0f, 60.0f, 70.0f, 90.0f};
const float kWidth[] = {0.0340136066f, 0.0226757377f, 0.0113378689f, 0.0113378689f};

void BM_SincConverter(benchmark::State& state) {
  const Sweep& s = TheSweep();
  if (s.channels.empty()) {
    state.SkipWithError("sox could not make the sweep");
    return;
  }
  const int q = int(state.range(0));
  const uint32_t n = uint32_t(s.channels[0].size());
  std::vector<std::vector<float>> out(2, std::vector<float>(4096));
  for (auto _ : state) {
    std::unique_ptr<CSampleRateConverter> src(CSampleRateConverter::MakeConverter(
        2, 160, 147, kInRate, nullptr, kAttenuation[q], float(kOutRate) * kWidth[q]));
    uint32_t pos = 0;
    bool ended = false;
    for (;;) {
      const uint32_t want = std::min(src->NumOfRequiredFrames(4096), n - pos);
      if (pos == n && !ended) {
        src->SetEndOfInput();
        ended = true;
      }
      const float* ip[2] = {s.channels[0].data() + pos, s.channels[1].data() + pos};
      float* op[2] = {out[0].data(), out[1].data()};
      uint32_t produced = 0;
      src->Process(ip, 2, want, op, 4096, produced, false, nullptr);
      pos += want - src->GetLeftoverInputFrames();
      benchmark::DoNotOptimize(out[0][0]);
      if (ended && produced < 4096) break;
    }
  }
  SetRealTime(state, double(n) / kInRate);
}
BENCHMARK(BM_SincConverter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole sox process, reading the same raw file and discarding the result.
void BM_SoxRateV(benchmark::State& state) {
  const Sweep& s = TheSweep();
  if (s.channels.empty()) {
    state.SkipWithError("sox could not make the sweep");
    return;
  }
  const std::string cmd =
      "sox -r 44100 -c 2 -e float -b 32 -t raw " + s.raw + " -e float -b 32 -t raw /dev/null rate -v 48000 2>/dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("sox failed");
      return;
    }
  }
  SetRealTime(state, double(s.channels[0].size()) / kInRate);
}
BENCHMARK(BM_SoxRateV)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::vector<float>> Response(uint32_t frames) {
  std::vector<std::vector<float>> h(2, std::vector<float>(frames));
  uint32_t seed = 7;
  for (auto& ch : h)
    for (uint32_t i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      ch[i] = (float(seed >> 8) / float(1 << 24) - 0.5f) * std::exp(-3.0f * float(i) / frames);
    }
  return h;
}

// Push blocks of 512 frames through a convolver: 10 s of stereo at 48 kHz.
template <typename Conv>
void RunConvolver(benchmark::State& state, Conv& conv) {
  const uint32_t block = 512, total = uint32_t(kSeconds * kOutRate);
  std::vector<std::vector<float>> in(2, std::vector<float>(block)), out(2, std::vector<float>(block));
  for (uint32_t i = 0; i < block; ++i) in[0][i] = in[1][i] = float(std::sin(0.01 * i));
  const float* ip[2] = {in[0].data(), in[1].data()};
  float* op[2] = {out[0].data(), out[1].data()};
  for (auto _ : state) {
    for (uint32_t done = 0; done < total; done += block) {
      uint32_t produced = 0;
      conv.Process(ip, 2, block, op, block, produced, false, nullptr);
      benchmark::DoNotOptimize(out[0][0]);
    }
  }
  SetRealTime(state, kSeconds);
}

void BM_UniformConvolver2s(benchmark::State& state) {
  const auto h = Response(2 * kOutRate);
  const float* hp[2] = {h[0].data(), h[1].data()};
  CUniformConvolver conv;
  if (conv.Initialization(2, uint32_t(state.range(0)), hp, 2 * kOutRate, nullptr, 1.0f, kOutRate) != 0) {
    state.SkipWithError("initialisation failed");
    return;
  }
  RunConvolver(state, conv);
}
BENCHMARK(BM_UniformConvolver2s)->Arg(512)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NotUniformConvolver2s(benchmark::State& state) {
  const auto h = Response(2 * kOutRate);
  const float* hp[2] = {h[0].data(), h[1].data()};
  CNotUniformConvolver conv;
  if (conv.Initialization(2, uint32_t(state.range(0)), 8192, hp, 2 * kOutRate, 1.0f, nullptr, kOutRate) != 0) {
    state.SkipWithError("initialisation failed");
    return;
  }
  RunConvolver(state, conv);
}
BENCHMARK(BM_NotUniformConvolver2s)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
