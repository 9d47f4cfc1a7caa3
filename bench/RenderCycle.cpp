// One render cycle of 64 stereo sources at 64 and 512 frames: each source
// fills its buffers (a copy of a prepared tone), applies its panned gain and
// feeds its meters, then all are summed into a stereo bus. Timed in
// alternation with the same cycle as plain loops over buffers of the same
// sources (the copy, the gain, each channel's largest magnitude and a copy into
// a one-second ring, the sum), printed as the median ratio of the pairs, with
// the heap allocations made inside the cycles (which must be 0). Goals: 1.0
// at 512 frames, 1.5 at 64, where each source's try-locks and state checks,
// which the plain loops do without, weigh.
//   brev_bench_RenderCycle [pairs]     (default 21)

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "PairedTiming.h"
#include "engine/XAudioGenerator.h"

namespace {

constexpr int kSources = 64;
constexpr uint32_t kPeriod = 48;
constexpr uint32_t kRate = 48000;

// A saw of 48 frames, repeated past the longest cycle.
std::vector<float> gTone;

const float* toneAt(uint64_t pos) { return gTone.data() + pos % kPeriod; }

class Tone : public XAudioGenerator {
public:
  Tone() : XAudioGenerator(2) {}
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c) std::memcpy(b[c], toneAt(pos), frames * sizeof(float));
    return frames;
  }
};

// The same source as plain buffers: gains, meters' rings and peaks.
struct PlainSource {
  float gain[2];
  std::vector<float> buffer[2], ring[2];
  uint32_t ringPos = 0;
  float peak[2] = {};
  PlainSource(float left, float right, uint32_t frames) : gain{left, right} {
    for (int c = 0; c < 2; ++c) {
      buffer[c].resize(frames);
      ring[c].resize(kRate);
    }
  }
  void fill(uint64_t pos, uint32_t frames) {
    for (int c = 0; c < 2; ++c) {
      float* b = buffer[c].data();
      std::memcpy(b, toneAt(pos), frames * sizeof(float));
      for (uint32_t i = 0; i < frames; ++i) b[i] *= gain[c];
      float m = 0.0f;
      for (uint32_t i = 0; i < frames; ++i) m = std::max(m, std::fabs(b[i]));
      peak[c] = std::max(peak[c], m);
      const uint32_t first = std::min(frames, kRate - ringPos);
      std::memcpy(ring[c].data() + ringPos, b, first * sizeof(float));
      std::memcpy(ring[c].data(), b + first, (frames - first) * sizeof(float));
    }
    ringPos = (ringPos + frames) % kRate;
  }
  void mixInto(float* const* mix, uint32_t frames) const {
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i) mix[c][i] += buffer[c][i];
  }
};

template <class T>
inline void keep(T* p) {
  asm volatile("" : : "r"(p) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;
  for (uint32_t i = 0; i < 512 + kPeriod; ++i) gTone.push_back(float((i % kPeriod) / double(kPeriod) - 0.5));
  int rc = 0;
  printPairHeader("the same cycle as plain loops");
  for (uint32_t frames : {64u, 512u}) {
    std::vector<Ref<Tone>> sources;
    std::vector<PlainSource> plain;
    for (int i = 0; i < kSources; ++i) {
      sources.push_back(makeRef<Tone>());
      sources.back()->setIsON(true);
      sources.back()->setUseVMeters(true);
      sources.back()->setPanpot(float(i) / 32.0f - 1.0f);
      sources.back()->setGain(0.5f);
      plain.emplace_back(sources.back()->channelGain(0), sources.back()->channelGain(1), frames);
    }
    std::vector<float> l(frames), r(frames), pl(frames), pr(frames);
    float* mix[2] = {l.data(), r.data()};
    float* plainMix[2] = {pl.data(), pr.data()};
    uint64_t pos = 0, plainPos = 0, allocations = 0, cycles = 0;
    auto ours = [&] {
      const uint64_t before = gAllocations.load(std::memory_order_relaxed);
      std::fill(l.begin(), l.end(), 0.0f);
      std::fill(r.begin(), r.end(), 0.0f);
      for (auto& s : sources)
        if (s->mustPlayOnAudioBusID(nullptr, 0)) s->fillOutputAudioBuffers(nullptr, pos, frames, float(kRate));
      for (auto& s : sources)
        if (s->hasFramesIntoOutputBuffers(nullptr)) s->fillAudioBuffers(nullptr, mix, 2, frames, true);
      allocations += gAllocations.load(std::memory_order_relaxed) - before;
      ++cycles;
      pos += frames;
      keep(l.data());
    };
    auto peer = [&] {
      std::fill(pl.begin(), pl.end(), 0.0f);
      std::fill(pr.begin(), pr.end(), 0.0f);
      for (auto& s : plain) s.fill(plainPos, frames);
      for (auto& s : plain) s.mixInto(plainMix, frames);
      plainPos += frames;
      keep(pl.data());
    };
    const int calls = int(std::max(20u, 20000u / frames));
    const PairedTiming t = timePairs(ours, peer, pairs, calls);
    char name[64];
    std::snprintf(name, sizeof name, "64 sources/%u frames", frames);
    const double goal = frames == 64 ? 1.5 : 1.0;
    printPair(name, t, goal);
    // The two mixes of the last cycle hold the same samples.
    float apart = 0.0f;
    for (uint32_t i = 0; i < frames; ++i) apart = std::max({apart, std::fabs(l[i] - pl[i]), std::fabs(r[i] - pr[i])});
    std::printf("allocations_per_cycle %.3f, the two mixes %g apart, %.1f %% of the period at 48 kHz\n",
                double(allocations) / double(cycles), double(apart), 100.0 * t.oursNs / (1e9 * frames / kRate));
    if (allocations != 0 || !(apart < 1e-5f)) rc = 1;
    if (rc == 0 && t.ratio > goal) rc = 2;
    for (auto& s : sources) s->dispose();
  }
  return rc;
}
