// The gains of a three-stage envelope (a curved fade in, a hold at unity, an
// exponential fade out, then silence) over 4096 frames, multiplied into the
// audio, each timed in alternation with a plain loop doing the same: per frame
// the stage's position, a linear look-up into a table of its curve and the
// multiply. Printed as the median ratio of the pairs.
// Goals: the buffer call <= 2, frame by frame <= 6.
//   brev_bench_Envelopes [pairs]     (default 21)

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "PairedTiming.h"
#include "dsp/XEnvelope.h"
#include "dsp/XFadeEnvelopeStage.h"
#include "dsp/XGainEnvelopeStage.h"

namespace {

constexpr uint64_t kFrames = 4096;
constexpr uint64_t kHoldAt = kFrames / 3, kFadeOutAt = 2 * kFrames / 3;

Ref<XEnvelope> threeStages() {
  auto env = makeRef<XEnvelope>();
  auto points = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(2u);
  env->appendEnvelopeStage(XFadeEnvelopeStage::initByBezier(points.get(), 0.0f, 1.0f, 0));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(1.0f, kHoldAt));
  env->appendEnvelopeStage(XFadeEnvelopeStage::initByExponent(0.3, 1.0f, 0.0f, kFadeOutAt));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.0f, kFrames));
  return env;
}

// A fade's curve as a table, looked up as the stages look theirs up.
struct Curve {
  std::vector<double> table;
  explicit Curve(double exponent) : table(1024) {
    for (size_t i = 0; i < table.size(); ++i) table[i] = std::pow(double(i) / double(table.size() - 1), exponent);
  }
  double at(double u) const {
    const uint32_t last = uint32_t(table.size() - 1);
    const double x = std::clamp(u, 0.0, 1.0) * double(last);
    if (x >= double(last)) return table[last];
    const uint32_t i = uint32_t(x);
    return table[i] + (table[i + 1] - table[i]) * (x - double(i));
  }
};

void plainEnvelope(const Curve& in, const Curve& out, float* audio) {
  for (uint64_t f = 0; f < kFrames; ++f) {
    double g;
    if (f < kHoldAt)
      g = in.at(double(f) / double(kHoldAt));
    else if (f < kFadeOutAt)
      g = 1.0;
    else if (f < kFrames)
      g = 1.0 - out.at(double(f - kFadeOutAt) / double(kFrames - kFadeOutAt));
    else
      g = 0.0;
    audio[f] *= float(g);
  }
}

template <class T>
inline void keep(T* p) {
  asm volatile("" : : "r"(p) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;
  const int calls = 100;
  Ref<XEnvelope> env = threeStages();
  const Curve in(2.0), out(0.3);
  std::vector<float> gains(kFrames), audio(kFrames, 0.5f), plain(kFrames, 0.5f);
  // The audio is put back each time, so that it neither fades to denormals.
  auto peer = [&] {
    std::fill(plain.begin(), plain.end(), 0.5f);
    plainEnvelope(in, out, plain.data());
    keep(plain.data());
  };
  printPairHeader("a plain loop of the same stages");
  printPair("EnvelopeBuffer/4096",
            timePairs(
                [&] {
                  std::fill(audio.begin(), audio.end(), 0.5f);
                  env->envelopeValue(0, gains.data(), kFrames, 1.0f);
                  for (uint64_t i = 0; i < kFrames; ++i) audio[i] *= gains[i];
                  keep(audio.data());
                },
                peer, pairs, calls),
            2.0);
  printPair("EnvelopeSingleFrames/4096",
            timePairs(
                [&] {
                  std::fill(audio.begin(), audio.end(), 0.5f);
                  for (uint64_t i = 0; i < kFrames; ++i) audio[i] *= env->envelopeValue(i);
                  keep(audio.data());
                },
                peer, pairs, calls),
            6.0);
  return 0;
}
