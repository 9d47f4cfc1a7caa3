// The converter against a plain one-output-at-a-time model of its arithmetic:
// every quality, mono, stereo and three channels, up and down, with the input
// and the output cut into odd blocks, in push and in pull mode; and the batched
// dot products and interleaved windows it is built on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "dsp/CBlockCircularBuffer.h"
#include "dsp/CSampleRateConverter.h"
#include "dsp/VectorRoutines.h"

namespace {

struct Quality {
  float attenuation;
  float factor;
};
const Quality kQualities[] = {
    {50.0f, 0.0340136066f}, {60.0f, 0.0226757377f}, {70.0f, 0.0113378689f}, {90.0f, 0.0113378689f}};

using Channels = std::vector<std::vector<float>>;

// The reference: output i lies at C + i M of the L-times upsampled input; its
// strip holds h[r + j L] for the S frames ending at the newest one, and the
// products go into four lanes by tap index, summed as ((l0 + l1) + l2) + l3.
// Frames before the start and after the end are zeros.
Channels Reference(const Channels& in, uint32_t L, uint32_t M, const float* h, uint32_t K, size_t count) {
  const uint32_t S = ((K / L) & ~3u) + 4;
  const uint64_t C = (K - 1) / 2;
  const int64_t n = int64_t(in[0].size());
  Channels out(in.size(), std::vector<float>(count));
  for (size_t i = 0; i < count; ++i) {
    const uint64_t P = C + uint64_t(i) * M;
    const uint64_t r = P % L;
    const int64_t newest = int64_t(P / L);
    for (size_t c = 0; c < in.size(); ++c) {
      float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (uint32_t k = 0; k < S; ++k) {
        const uint64_t j = S - 1 - k;
        const uint64_t idx = r + j * L;
        const float coef = idx < K ? h[idx] : 0.0f;
        const int64_t t = newest - int64_t(j);
        const float x = t >= 0 && t < n ? in[c][size_t(t)] : 0.0f;
        lane[k & 3] += coef * x;
      }
      out[c][i] = ((lane[0] + lane[1]) + lane[2]) + lane[3];
    }
  }
  return out;
}

// Frames made once the input has ended: an output that needs new input frames
// is made while the zeros appended for the outputs before it are fewer than
// its phase's tail limit, (C - r) div L; one that needs none is always made.
// For 44.1 -> 48 kHz that ends at the last output at or before the last input
// frame; other ratios may give a frame or two more.
size_t Count(uint32_t L, uint32_t M, uint32_t K, uint32_t frames) {
  const uint64_t C = (K - 1) / 2;
  const int64_t last = int64_t(frames) - 1;
  int64_t zeros = 0, newest = -1;
  for (uint64_t i = 0;; ++i) {
    const uint64_t P = C + i * M;
    const bool needsInput = int64_t(P / L) > newest;
    if (needsInput && zeros >= int64_t((C - P % L) / L)) return size_t(i);
    newest = int64_t(P / L);
    zeros = std::max<int64_t>(0, newest - last);
  }
}

// Push mode: output blocks of `block` frames, at most `maxFeed` input frames a
// call, leftover input passed again, SetEndOfInput once the input is used up.
Channels Push(CSampleRateConverter& src, const Channels& in, uint32_t block, uint32_t maxFeed) {
  const uint16_t ch = uint16_t(in.size());
  const uint32_t n = uint32_t(in[0].size());
  Channels out(ch);
  Channels buf(ch, std::vector<float>(block));
  std::vector<float*> op(ch);
  std::vector<const float*> ip(ch);
  uint32_t pos = 0;
  bool ended = false;
  for (int guard = 0; guard < 1000000; ++guard) {
    const uint32_t want = std::min({src.NumOfRequiredFrames(block), maxFeed, n - pos});
    if (pos == n && !ended) {
      src.SetEndOfInput();
      ended = true;
    }
    for (uint16_t c = 0; c < ch; ++c) {
      ip[c] = in[c].data() + pos;
      op[c] = buf[c].data();
    }
    uint32_t produced = 0;
    const OSStatus st = src.Process(ip.data(), ch, want, op.data(), block, produced, false, nullptr);
    EXPECT_TRUE(st == 0 || st == -10890 || st == -39) << st;
    pos += want - src.GetLeftoverInputFrames();
    for (uint16_t c = 0; c < ch; ++c) out[c].insert(out[c].end(), buf[c].begin(), buf[c].begin() + produced);
    if (ended && produced < block) break;
  }
  return out;
}

// A source that hands out odd portions of a fixed signal.
class VectorSource : public CSampleGiver {
public:
  VectorSource(const Channels& data, uint32_t portion) : data_(data), portion_(portion) {}
  OSStatus Give(float* const* b, uint16_t channels, uint32_t frames, uint32_t& got, uint32_t offset) override {
    got = 0;
    if (channels != data_.size()) return -50;
    const uint32_t total = uint32_t(data_[0].size());
    const uint32_t n = std::min({frames, total - pos_, portion_});
    for (uint16_t c = 0; c < channels; ++c) std::copy_n(data_[c].begin() + pos_, n, b[c] + offset);
    pos_ += n;
    got = n;
    return pos_ == total ? -39 : 0;
  }

private:
  const Channels& data_;
  uint32_t portion_;
  uint32_t pos_ = 0;
};

Channels Pull(CSampleRateConverter& src, size_t channels, uint32_t block) {
  Channels out(channels);
  Channels buf(channels, std::vector<float>(block + 3));
  std::vector<float*> op(channels);
  for (size_t c = 0; c < channels; ++c) op[c] = buf[c].data();
  OSStatus st = 0;
  for (int guard = 0; guard < 1000000 && st != -39; ++guard) {
    uint32_t got = 0;
    st = src.Give(op.data(), uint16_t(channels), block, got, 3);
    EXPECT_TRUE(st == 0 || st == -39) << st;
    for (size_t c = 0; c < channels; ++c) out[c].insert(out[c].end(), buf[c].begin() + 3, buf[c].begin() + 3 + got);
    if (got == 0) break;
  }
  return out;
}

// Noise plus a tone, different in each channel, a few frames at full scale.
Channels Signal(size_t channels, uint32_t frames) {
  Channels in(channels, std::vector<float>(frames));
  uint32_t seed = 12345;
  for (size_t c = 0; c < channels; ++c)
    for (uint32_t i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const float noise = float(seed >> 8) / float(1 << 24) - 0.5f;
      in[c][i] = 0.4f * noise + 0.5f * float(std::sin(0.0173 * double(i) * double(c + 1)));
    }
  for (size_t c = 0; c < channels; ++c)
    for (uint32_t i = 1000; i < frames; i += 3001) in[c][i] = (i & 1) ? 1.0f : -1.0f;
  return in;
}

struct Ratio {
  uint32_t in, out;
};
const Ratio kRatios[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}, {44100, 96000}};

std::unique_ptr<CSampleRateConverter> Make(uint16_t ch, const Ratio& r, int q, CSampleGiver* source = nullptr) {
  const uint32_t g = std::gcd(r.in, r.out);
  return std::unique_ptr<CSampleRateConverter>(CSampleRateConverter::MakeConverter(
      ch, r.out / g, r.in / g, r.in, source, kQualities[q].attenuation, float(r.out) * kQualities[q].factor));
}

float WorstDifference(const Channels& a, const Channels& b) {
  float worst = 0.0f;
  for (size_t c = 0; c < a.size(); ++c)
    for (size_t i = 0; i < a[c].size(); ++i) worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
  return worst;
}

}  // namespace

TEST(SampleRateConverterReference, EveryQualityAndRatioMatchesTheReference) {
  const uint32_t frames = 12000;
  for (const Ratio& ratio : kRatios)
    for (int q = 0; q < 4; ++q)
      for (size_t ch : {size_t(1), size_t(2), size_t(3)}) {
        const std::string what = std::to_string(ratio.in) + "->" + std::to_string(ratio.out) + " q" +
                                 std::to_string(q) + " ch" + std::to_string(ch);
        const Channels in = Signal(ch, frames);
        auto src = Make(uint16_t(ch), ratio, q);
        ASSERT_TRUE(src) << what;
        const Channels out = Push(*src, in, 4096, UINT32_MAX);
        const uint32_t g = std::gcd(ratio.in, ratio.out);
        const uint32_t L = ratio.out / g, M = ratio.in / g;
        std::unique_ptr<float[]> h;
        uint32_t K = 0;
        ASSERT_EQ(CSampleRateConverter::DesignKaiserSincKernel(L, M, ratio.in, kQualities[q].attenuation,
                                                               float(ratio.out) * kQualities[q].factor, h, K),
                  0);
        ASSERT_EQ(K, src->GetKernelLength()) << what;
        ASSERT_EQ(out[0].size(), Count(L, M, K, frames)) << what;
        const int64_t exact = int64_t(uint64_t(frames - 1) * L / M + 1);
        EXPECT_LE(std::abs(int64_t(out[0].size()) - exact), 2) << what;
        const Channels ref = Reference(in, L, M, h.get(), K, out[0].size());
        EXPECT_LT(WorstDifference(out, ref), 1e-6f) << what;
      }
}

TEST(SampleRateConverterReference, OddBlocksGiveTheSameOutputAsOneBlock) {
  struct Case {
    Ratio ratio;
    int q;
    size_t channels;
  } cases[] = {{{44100, 48000}, 3, 2}, {{96000, 44100}, 2, 1}, {{44100, 96000}, 1, 3}, {{48000, 44100}, 0, 2}};
  for (const Case& k : cases) {
    const std::string what =
        std::to_string(k.ratio.in) + "->" + std::to_string(k.ratio.out) + " ch" + std::to_string(k.channels);
    const Channels in = Signal(k.channels, 9000);
    auto whole = Make(uint16_t(k.channels), k.ratio, k.q);
    ASSERT_TRUE(whole) << what;
    const Channels one = Push(*whole, in, 40000, UINT32_MAX);
    ASSERT_GT(one[0].size(), 4000u) << what;

    for (uint32_t block : {1u, 97u, 1001u})
      for (uint32_t feed : {7u, 333u}) {
        auto src = Make(uint16_t(k.channels), k.ratio, k.q);
        const Channels cut = Push(*src, in, block, feed);
        ASSERT_EQ(cut[0].size(), one[0].size()) << what << " block " << block;
        EXPECT_EQ(WorstDifference(cut, one), 0.0f) << what << " block " << block;
      }

    VectorSource source(in, 613);
    auto pull = Make(uint16_t(k.channels), k.ratio, k.q, &source);
    const Channels pulled = Pull(*pull, k.channels, 89);
    ASSERT_EQ(pulled[0].size(), one[0].size()) << what << " pull";
    EXPECT_EQ(WorstDifference(pulled, one), 0.0f) << what << " pull";

    // A fresh start after ClearHistory repeats the first run.
    whole->ClearHistory();
    EXPECT_EQ(WorstDifference(Push(*whole, in, 40000, UINT32_MAX), one), 0.0f) << what;
  }
}

TEST(SampleRateConverterReference, AccumulateAddsTheSameFrames) {
  const Ratio ratio{44100, 48000};
  for (size_t ch : {size_t(1), size_t(2), size_t(3)}) {
    const Channels in = Signal(ch, 5000);
    auto plain = Make(uint16_t(ch), ratio, 3);
    auto adding = Make(uint16_t(ch), ratio, 3);
    Channels a(ch, std::vector<float>(3000, 0.0f)), b(ch, std::vector<float>(3000, 0.25f));
    std::vector<const float*> ip(ch);
    std::vector<float*> ap(ch), bp(ch);
    for (size_t c = 0; c < ch; ++c) {
      ip[c] = in[c].data();
      ap[c] = a[c].data();
      bp[c] = b[c].data();
    }
    uint32_t pa = 0, pb = 0;
    plain->Process(ip.data(), uint16_t(ch), 5000, ap.data(), 3000, pa, false, nullptr);
    adding->Process(ip.data(), uint16_t(ch), 5000, bp.data(), 3000, pb, true, nullptr);
    ASSERT_EQ(pa, 3000u);
    ASSERT_EQ(pb, 3000u);
    for (size_t c = 0; c < ch; ++c)
      for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(b[c][i], 0.25f + a[c][i]) << c << " " << i;
  }
}

TEST(SampleRateConverterReference, BatchedDotProductsSumAsTheFourWideLoop) {
  // Values of very different sizes, so that any other order of the sums shows.
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    const float v = float(seed >> 8) / float(1 << 24) - 0.5f;
    return (seed & 0x100) ? v * 1000.0f : v * 1e-3f;
  };
  for (uint32_t n : {4u, 12u, 464u}) {
    std::vector<std::vector<float>> coef(8, std::vector<float>(n)), left(8), right(8), inter(8);
    for (int i = 0; i < 8; ++i) {
      left[i].resize(n);
      right[i].resize(n);
      inter[i].resize(2 * n);
      for (uint32_t k = 0; k < n; ++k) {
        coef[i][k] = next();
        left[i][k] = next();
        right[i][k] = next();
        inter[i][(k / 4) * 8 + k % 4] = left[i][k];
        inter[i][(k / 4) * 8 + 4 + k % 4] = right[i][k];
      }
    }
    const float *c[8], *l[8], *r[8], *x[8];
    for (int i = 0; i < 8; ++i) {
      c[i] = coef[i].data();
      l[i] = left[i].data();
      r[i] = right[i].data();
      x[i] = inter[i].data();
    }
    float want0[8], want1[8], a0[8], a1[8], b0[8], b1[8], m[8];
    for (int i = 0; i < 8; ++i) StereoDotProduct4(c[i], l[i], r[i], &want0[i], &want1[i], n);
    StereoDotProduct4x4(c, l, r, a0, a1, n);
    StereoDotProduct4x4(c + 4, l + 4, r + 4, a0 + 4, a1 + 4, n);
    std::vector<float> grouped(8 * n);
    for (uint32_t k = 0; k < n; ++k)
      for (int i = 0; i < 8; ++i) grouped[8 * (k / 4) * 4 + 4 * i + k % 4] = coef[i][k];
    StereoInterleavedDotProduct4x8(grouped.data(), x, b0, b1, n);
    DotProduct4x8(c, r, m, n);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(a0[i], want0[i]) << n << " " << i;
      EXPECT_EQ(a1[i], want1[i]) << n << " " << i;
      EXPECT_EQ(b0[i], want0[i]) << n << " " << i;
      EXPECT_EQ(b1[i], want1[i]) << n << " " << i;
      EXPECT_EQ(m[i], want1[i]) << n << " " << i;
      EXPECT_EQ(VectorDotProduct(c[i], l[i], n), want0[i]) << n << " " << i;
      float s0 = 0, s1 = 0;
      StereoInterleavedDotProduct4(c[i], x[i], &s0, &s1, n);
      EXPECT_EQ(s0, want0[i]) << n << " " << i;
      EXPECT_EQ(s1, want1[i]) << n << " " << i;
    }
  }
}

TEST(SampleRateConverterReference, InterleavedWindowFollowsBothChannels) {
  // Pushed input in odd portions, moves of 0 to 3 frames, compaction many
  // times over, then the zeros of the tail.
  for (uint32_t W : {8u, 12u, 464u}) {
    CBlockCircularBuffer b;
    ASSERT_EQ(b.Initialization(2, W, nullptr), 0);
    std::vector<float> in0(12000), in1(12000);
    for (uint32_t i = 0; i < 12000; ++i) {
      in0[i] = float(i + 1);
      in1[i] = -float(i + 1);
    }
    const float* ip[2] = {in0.data(), in1.data()};
    uint32_t consumed = 0, given = 0;
    for (int step = 0; step < 12000; ++step) {
      if (step == 9000) b.SetEndOfSource();
      if (step % 97 == 0) given = std::min(12000u, given + 311u);
      uint32_t adv = 0;
      const OSStatus st = b.Advance(uint32_t(step % 4), adv, 1000000, ip, given, consumed);
      ASSERT_EQ(st, 0) << step;
      const float* x = b.GetStereoWindow();
      ASSERT_NE(x, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(x) % 32, 0u) << step;
      const float* l = b.GetWindow(0);
      const float* r = b.GetWindow(1);
      for (uint32_t k = 0; k < W; ++k) {
        ASSERT_EQ(x[(k / 4) * 8 + k % 4], l[k]) << "W " << W << " step " << step << " k " << k;
        ASSERT_EQ(x[(k / 4) * 8 + 4 + k % 4], r[k]) << "W " << W << " step " << step << " k " << k;
      }
    }
    EXPECT_GT(b.GetZerosAppended(), 0u) << W;
    b.ClearContents();
    for (uint32_t k = 0; k < 2 * W; ++k) ASSERT_EQ(b.GetStereoWindow()[k], 0.0f);
  }
  CBlockCircularBuffer mono;
  ASSERT_EQ(mono.Initialization(1, 8, nullptr), 0);
  EXPECT_EQ(mono.GetStereoWindow(), nullptr);
}

TEST(SampleRateConverterReference, TopQualityStereoIsWithin95DbOfSox) {
  // A sweep up on the left and one down on the right, both inside the pass
  // bands of both converters; what differs is ripple and rounding.
  brevtest::TempDir dir;
  const std::string sweep = dir.file("sweep.wav"), ref = dir.file("ref.wav");
  ASSERT_TRUE(
      dsptest::Sox("-n -r 44100 -c 2 -e float -b 32 " + sweep + " synth 4 sine 20:20000 sine 20000:20 vol 0.5"));
  ASSERT_TRUE(dsptest::Sox(sweep + " -e float -b 32 " + ref + " rate -v 48000"));
  dsptest::SoundFile in, expect;
  ASSERT_TRUE(dsptest::ReadSoundFile(sweep, in));
  ASSERT_TRUE(dsptest::ReadSoundFile(ref, expect));
  const size_t n = in.floats.size() / 2;
  Channels x(2, std::vector<float>(n));
  for (size_t i = 0; i < n; ++i) {
    x[0][i] = in.floats[2 * i];
    x[1][i] = in.floats[2 * i + 1];
  }
  auto src = Make(2, {44100, 48000}, 3);
  ASSERT_TRUE(src);
  const Channels out = Push(*src, x, 4096, UINT32_MAX);
  const size_t m = std::min(out[0].size(), expect.floats.size() / 2);
  ASSERT_GT(m, 2 * 9600u);
  for (size_t c = 0; c < 2; ++c) {
    double sum = 0.0;
    for (size_t i = 9600; i < m - 9600; ++i) {
      const double d = double(out[c][i]) - double(expect.floats[2 * i + c]);
      sum += d * d;
    }
    const double db = 10.0 * std::log10(sum / double(m - 2 * 9600) + 1e-30);
    EXPECT_LT(db, -95.0) << "channel " << c;
    std::printf("channel %zu: %.1f dB RMS from sox\n", c, db);
  }
}
