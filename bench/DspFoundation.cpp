// Real-time paths of the DSP foundation on stereo blocks of 64, 512 and 4096
// frames, each timed in alternation with the plain loop doing the same job on
// the same buffers, printed as the median ratio of the pairs:
//   meter feed      - the block's largest magnitude and a copy into a one-second ring
//   amplifier       - a constant gain, and a linear ramp from the previous gain
//   linear resampler - 44.1 kHz blocks to 48 kHz by linear interpolation
// The samples stay below full scale, as most blocks do. Goals: 1.0 at 512
// and 4096 frames; 1.5 at 64, where each call's try-lock and atomics weigh,
// which the plain loops do without.
//   brev_bench_DspFoundation [pairs]     (default 21)

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PairedTiming.h"
#include "dsp/CAmplifier.h"
#include "dsp/CLinearResampler.h"
#include "dsp/CMeter.h"

namespace {

constexpr uint32_t kChannels = 2;
constexpr uint32_t kRate = 48000;

struct Stereo {
  std::vector<float> ch[kChannels];
  float* ptrs[kChannels];
  explicit Stereo(uint32_t frames) {
    for (uint32_t c = 0; c < kChannels; ++c) {
      ch[c].resize(frames);
      for (uint32_t i = 0; i < frames; ++i) ch[c][i] = float(0.5 * std::sin(0.01 * i + c));
      ptrs[c] = ch[c].data();
    }
  }
};

template <class T>
inline void keep(T* p) {
  asm volatile("" : : "r"(p) : "memory");
}

// The plain meter feed: the largest magnitude, and the block into a ring.
struct PlainMeter {
  std::vector<float> ring = std::vector<float>(kRate);
  uint32_t writePos = 0;
  float peak = 0.0f;
  void feed(const float* x, uint32_t n) {
    float m = 0.0f;
    for (uint32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(x[i]));
    peak = std::max(peak, m);
    const uint32_t first = std::min(n, kRate - writePos);
    std::memcpy(ring.data() + writePos, x, first * sizeof(float));
    std::memcpy(ring.data(), x + first, (n - first) * sizeof(float));
    writePos = (writePos + n) % kRate;
  }
};

// The plain linear interpolation of one block, the position carried on.
void plainLinear(const float* x, uint32_t nIn, float* y, uint32_t nOut, double& phase) {
  const double step = double(nIn) / double(nOut);
  double pos = phase;
  for (uint32_t i = 0; i < nOut; ++i, pos += step) {
    const uint32_t k = std::min(uint32_t(pos), nIn - 2);
    const double f = pos - double(k);
    y[i] = float(double(x[k]) + double(x[k + 1] - x[k]) * f);
  }
  phase = 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;
  printPairHeader("the plain loop of the same job");
  for (uint32_t n : {64u, 512u, 4096u}) {
    const int calls = int(std::max(20u, 400000u / n));
    Stereo in(n), out(n);
    char name[64];
    const double goal = n == 64 ? 1.5 : 1.0;
    auto report = [&](const char* what, auto&& ours, auto&& peer) {
      std::snprintf(name, sizeof name, "%s/%u", what, n);
      printPair(name, timePairs(ours, peer, pairs, calls), goal);
    };

    CMeter meters[kChannels];
    for (auto& m : meters) m.Initialize(float(kRate), 0);
    PlainMeter plainMeters[kChannels];
    report(
        "MeterFeed",
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c) meters[c].Process(in.ptrs[c], n);
        },
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c) plainMeters[c].feed(in.ptrs[c], n);
          keep(plainMeters[0].ring.data());
        });

    CAmplifier amps[kChannels];
    const float constant = 0.5f;
    report(
        "AmplifierConstant",
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c) amps[c].Process(in.ptrs[c], out.ptrs[c], n, false, (void*)&constant);
          keep(out.ptrs[0]);
        },
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c)
            for (uint32_t i = 0; i < n; ++i) out.ptrs[c][i] = in.ptrs[c][i] * constant;
          keep(out.ptrs[0]);
        });

    // The target flips between two gains, so every block ramps.
    const float targets[2] = {0.5f, 0.75f};
    int flip = 0, plainFlip = 0;
    report(
        "AmplifierLinearRamp",
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c)
            amps[c].Process(in.ptrs[c], out.ptrs[c], n, false, (void*)&targets[flip]);
          flip ^= 1;
          keep(out.ptrs[0]);
        },
        [&] {
          const float g = targets[plainFlip ^ 1], step = (targets[plainFlip] - g) / float(n);
          for (uint32_t c = 0; c < kChannels; ++c)
            for (uint32_t i = 0; i < n; ++i) out.ptrs[c][i] = in.ptrs[c][i] * (g + float(i) * step);
          plainFlip ^= 1;
          keep(out.ptrs[0]);
        });

    // 44.1 kHz blocks to n frames at 48 kHz.
    const uint32_t inFrames = uint32_t(std::lround(n * 44100.0 / 48000.0));
    CLinearResampler r;
    r.Initialize(kChannels);
    const float* ins[kChannels] = {in.ptrs[0], in.ptrs[1]};
    double phase = 0.0;
    report(
        "LinearResampler",
        [&] {
          uint32_t produced = 0;
          r.Process(ins, uint16_t(kChannels), inFrames, out.ptrs, n, produced, false, nullptr);
          keep(out.ptrs[0]);
        },
        [&] {
          for (uint32_t c = 0; c < kChannels; ++c) plainLinear(ins[c], inFrames, out.ptrs[c], n, phase);
          keep(out.ptrs[0]);
        });
  }
  return 0;
}
