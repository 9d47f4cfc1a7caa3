// Windowed-sinc converter: kernel layout, exact lengths at the end of input,
// push and pull agreement, and the top quality against sox's own converter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "SoundFiles.h"
#include "dsp/CSampleRateConverter.h"
#include "dsp/VectorRoutines.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Attenuation is the stopband depth in dB. The factor times the output rate gives the transition
// width handed to the kernel design: at level 0 and 48000 Hz that is 48000 * 0.0340136, about
// 1632.65. Tests choose a level by its index in the array below.
struct Quality {
  float attenuation;
  float factor;
};
// The offline resampler's four levels.
const Quality kQualities[] = {
    {50.0f, 0.0340136066f}, {60.0f, 0.0226757377f}, {70.0f, 0.0113378689f}, {90.0f, 0.0113378689f}};

// Reduces the rate pair by its greatest common divisor before asking for a converter: 44100 to
// 48000 has g = 300, which gives L = 160 phases and M = 147. The result is empty when the factory
// refuses. A source passed in stays owned by the caller and has to outlive the converter.
std::unique_ptr<CSampleRateConverter> Make(uint16_t ch, uint32_t inRate, uint32_t outRate, int q,
                                           CSampleGiver* source = nullptr) {
  const uint32_t g = std::gcd(inRate, outRate);
  return std::unique_ptr<CSampleRateConverter>(CSampleRateConverter::MakeConverter(
      ch, outRate / g, inRate / g, inRate, source, kQualities[q].attenuation, float(outRate) * kQualities[q].factor));
}

// Push-mode conversion the way the offline resampler drives it: blocks of
// `block` output frames, feeding what NumOfRequiredFrames asks, leftover input
// passed again, SetEndOfInput once the input is exhausted.
std::vector<std::vector<float>> Convert(CSampleRateConverter& src, const std::vector<std::vector<float>>& in,
                                        uint32_t block, uint32_t maxFeed = UINT32_MAX) {
  const uint16_t ch = uint16_t(in.size());
  const uint32_t n = uint32_t(in[0].size());
  std::vector<std::vector<float>> out(ch);
  std::vector<std::vector<float>> buf(ch, std::vector<float>(block));
  std::vector<float*> outPtrs(ch);
  std::vector<const float*> inPtrs(ch);
  uint32_t pos = 0;
  bool ended = false;
  // The guard bounds a converter that never finishes; the output then comes back with the wrong
  // length and the callers' size checks report it.
  for (int guard = 0; guard < 1000000; ++guard) {
    // The request is cut twice: to maxFeed, so that a test can starve the converter and get short
    // blocks, and to the frames still unread, so that the pointers never run past the input.
    uint32_t want = std::min(src.NumOfRequiredFrames(block), maxFeed);
    want = std::min(want, n - pos);
    // The end is announced once, before the first call that feeds nothing. From then on want stays
    // 0 and each further Process call only drains the tail.
    if (pos == n && !ended) {
      src.SetEndOfInput();
      ended = true;
    }
    for (uint16_t c = 0; c < ch; ++c) {
      inPtrs[c] = in[c].data() + pos;
      outPtrs[c] = buf[c].data();
    }
    uint32_t produced = 0;
    const OSStatus st = src.Process(inPtrs.data(), ch, want, outPtrs.data(), block, produced, false, nullptr);
    // A short feed or the end of input is no error here, so -10890 and -39 pass along with 0. What
    // was produced is still collected for each of them.
    EXPECT_TRUE(st == 0 || st == -10890 || st == -39) << st;
    // Only consumed frames move the position. With 1000 fed and 40 left over it advances by 960,
    // and the next round passes those 40 again.
    pos += want - src.GetLeftoverInputFrames();
    for (uint16_t c = 0; c < ch; ++c) out[c].insert(out[c].end(), buf[c].begin(), buf[c].begin() + produced);
    // A short block counts as the end only after SetEndOfInput, since a small maxFeed gives short
    // blocks earlier too. If the total is an exact multiple of the block, one more call yields 0
    // frames and stops the loop.
    if (ended && produced < block) break;
  }
  return out;
}

// Level of the difference a - b over the half-open range [from, to), which must not be empty. The
// 1e-30 term keeps the logarithm finite: identical signals give -300 dB.
double RmsDb(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += double(a[i] - b[i]) * double(a[i] - b[i]);
  return 10.0 * std::log10(s / double(to - from) + 1e-30);
}

// Source for pull mode whose samples follow from frame number and channel alone, so a push-mode
// test can build the same input through Value without reading from it.
class SineSource : public CSampleGiver {
public:
  SineSource(uint32_t frames, uint16_t channels) : frames_(frames), channels_(channels) {}
  // Writes at b[c][offset...] and reports the count in got. The last portion arrives together with
  // -39, so a caller has to use got even when the status says end; calls after that give 0 frames
  // and -39 again.
  OSStatus Give(float* const* b, uint16_t channels, uint32_t frames, uint32_t& got, uint32_t offset) override {
    got = 0;
    if (channels != channels_) return -50;
    // Small irregular portions, as a file reader at a boundary would give.
    const uint32_t n = std::min({frames, frames_ - pos_, 700u});
    for (uint32_t i = 0; i < n; ++i)
      for (uint16_t c = 0; c < channels; ++c) b[c][offset + i] = Value(pos_ + i, c);
    pos_ += n;
    got = n;
    return pos_ == frames_ ? -39 : 0;
  }
  // Channel 1 runs at twice the frequency of channel 0, so swapped channels cannot compare equal.
  static float Value(uint32_t i, uint16_t c) { return float(0.5 * std::sin(0.01 * i * (c + 1))); }

private:
  uint32_t frames_;
  uint16_t channels_;
  uint32_t pos_ = 0;
};

}  // namespace

TEST(SampleRateConverter, PolyphaseLayoutOfTheQualityLevels) {
  // The expected numbers hang together. S is K / L rounded up to a multiple of 4: 12657 / 160 is
  // 79.1 and gives 80, while 89 / 1 gives 92. Latency is the kernel centre in whole input frames,
  // (12657 - 1) / 2 / 160 = 39, and the start need is one more.
  struct Case {
    uint32_t in, out;
    int q;
    uint32_t K, L, S, startNeed, latency;
  } cases[] = {
      {44100, 48000, 0, 12657, 160, 80, 40, 39},
      {44100, 48000, 3, 74083, 160, 464, 232, 231},
      {44100, 44100, 0, 89, 1, 92, 45, 44},
  };
  for (const Case& c : cases) {
    auto src = Make(1, c.in, c.out, c.q);
    ASSERT_TRUE(src) << c.in << "->" << c.out << " q" << c.q;
    EXPECT_EQ(src->GetKernelLength(), c.K);
    EXPECT_EQ(src->GetNumOfPhases(), c.L);
    EXPECT_EQ(src->GetStripLength(), c.S);
    EXPECT_EQ(src->GetStartNeed(), c.startNeed);
    EXPECT_EQ(src->GetLatency(), c.latency);
    // Over L outputs exactly M input frames are consumed.
    uint32_t sum = 0;
    // Each phase stores how many input frames to step before the next output. For 44100 to 48000
    // the 160 advances have to add up to 147; any other sum would make the output drift against
    // the input.
    for (uint32_t p = 0; p < c.L; ++p) sum += src->GetPhaseTable()[p].advance;
    EXPECT_EQ(sum, c.in / std::gcd(c.in, c.out));
  }
}

TEST(SampleRateConverter, KernelHasUnityGainPerPhase) {
  std::unique_ptr<float[]> h;
  uint32_t K = 0;
  ASSERT_EQ(CSampleRateConverter::DesignKaiserSincKernel(160, 147, 44100, 50.0f, 1632.653f, h, K), 0);
  ASSERT_EQ(K, 12657u);
  // Exact symmetry gives the kernel linear phase, so its delay is the same at every frequency and
  // can be compensated by a fixed number of frames.
  for (uint32_t i = 0; i < K; ++i) ASSERT_EQ(h[i], h[K - 1 - i]) << i;
  double total = 0.0;
  for (uint32_t i = 0; i < K; ++i) total += h[i];
  // The taps sum to L rather than 1 because they are dealt out over L phases: 160 / 160 leaves a
  // gain of about 1 for each strip, which the loop below samples at phases 0, 37, 74, 111 and 148.
  EXPECT_NEAR(total, 160.0, 1e-2);
  auto src = Make(1, 44100, 48000, 0);
  for (uint32_t p = 0; p < 160; p += 37) {
    double s = 0.0;
    for (uint32_t j = 0; j < src->GetStripLength(); ++j) s += src->GetPhaseTable()[p].strip[j];
    EXPECT_NEAR(s, 1.0, 2e-3) << "phase " << p;
  }
}

TEST(SampleRateConverter, EqualRatesReproduceTheInputFrameForFrame) {
  const uint32_t n = 5000;
  std::vector<std::vector<float>> in(2, std::vector<float>(n));
  for (uint32_t i = 0; i < n; ++i) {
    in[0][i] = float(std::sin(0.05 * i));
    // At equal rates there is a single phase, and a broadband signal passes unchanged only if that
    // strip acts almost as a unit impulse. The slow sine alone would not reveal a dulled top end.
    in[1][i] = float((i * 7919) % 1000) / 1000.0f - 0.5f;  // broadband
  }
  // The block size must not matter: one frame per call, a small block, and one larger than most of
  // the input all have to give the same 5000 frames.
  for (uint32_t block : {1u, 64u, 4096u}) {
    auto src = Make(2, 44100, 44100, 0);
    auto out = Convert(*src, in, block);
    ASSERT_EQ(out[0].size(), n) << "block " << block;
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(out[c][i] - in[c][i]));
    EXPECT_LT(worst, 1e-5f) << "block " << block;
  }
}

TEST(SampleRateConverter, OutputEndsAtTheLastInputFrame) {
  // 44100 frames at 44.1 kHz: the last output whose position lies at or before
  // the last input frame is number 47998, so 47999 in all, however it is fed.
  std::vector<std::vector<float>> in(1, std::vector<float>(44100));
  for (uint32_t i = 0; i < 44100; ++i) in[0][i] = float(std::sin(0.02 * i));
  // The last input frame is 44099, and 44099 * 160 / 147 = 47998.9 gives the last output number.
  // The two small feeds are below what a block of 4096 needs, about 3763 frames, so the converter
  // has to carry its position across starved calls.
  for (uint32_t maxFeed : {UINT32_MAX, 1000u, 333u}) {
    auto src = Make(1, 44100, 48000, 0);
    EXPECT_EQ(Convert(*src, in, 4096, maxFeed)[0].size(), 47999u) << "feed " << maxFeed;
  }
  // A single frame is far less than the 45 frames needed before the first output at equal rates,
  // so its output appears only because the end of input stands in for the frames to come.
  for (uint32_t n : {1000u, 1u}) {
    std::vector<std::vector<float>> one(1, std::vector<float>(n, 0.25f));
    auto src = Make(1, 44100, 44100, 0);
    EXPECT_EQ(Convert(*src, one, 4096)[0].size(), n);
  }
  // After the end further calls give nothing and -39.
  auto src = Make(1, 44100, 48000, 0);
  Convert(*src, in, 4096);
  float o[16];
  float* op[1] = {o};
  // Preset to a wrong value so that the check below proves Process writes 0. A null input array
  // goes with a frame count of 0.
  uint32_t produced = 99;
  EXPECT_EQ(src->Process(nullptr, 1, 0, op, 16, produced, false, nullptr), -39);
  EXPECT_EQ(produced, 0u);
}

TEST(SampleRateConverter, PullModeMatchesPushMode) {
  const uint32_t n = 20000;
  std::vector<std::vector<float>> in(2, std::vector<float>(n));
  for (uint32_t i = 0; i < n; ++i)
    for (uint16_t c = 0; c < 2; ++c) in[c][i] = SineSource::Value(i, c);
  auto push = Make(2, 48000, 44100, 1);
  const auto expected = Convert(*push, in, 512);

  SineSource source(n, 2);
  auto pull = Make(2, 48000, 44100, 1, &source);
  // The extra 100 frames hold a marker value, so a write past the reported end shows up in the
  // last check of the test.
  std::vector<std::vector<float>> got(2, std::vector<float>(expected[0].size() + 100, -7.0f));
  float* ptrs[2] = {got[0].data(), got[1].data()};
  uint32_t total = 0;
  OSStatus st = 0;
  for (int guard = 0; guard < 10000 && st != -39; ++guard) {
    uint32_t frames = 0;
    // The running total is passed as the write offset, so successive calls append to the same
    // buffers. Frames are added before the status ends the loop because the final call can return
    // -39 together with data.
    st = pull->Give(ptrs, 2, 300, frames, total);
    total += frames;
    ASSERT_TRUE(st == 0 || st == -39) << st;
  }
  // The source's end starts the tail; the output stops at the same frame.
  ASSERT_EQ(total, expected[0].size());
  for (uint16_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < expected[0].size(); ++i)
      ASSERT_FLOAT_EQ(got[c][i], expected[c][i]) << "channel " << c << " frame " << i;
  EXPECT_EQ(got[0][total], -7.0f);
}

TEST(SampleRateConverter, FeedingWhatItAsksForFillsTheBlockExactly) {
  auto src = Make(1, 44100, 48000, 2);
  std::vector<float> in(200000), out(4096);
  for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(0.001 * i));
  const float* ip[1];
  float* op[1] = {out.data()};
  uint32_t pos = 0;
  // The sizes jump between large and tiny so that the request must account for the current phase
  // and the input already stored, not just for the ratio of the rates.
  for (uint32_t block : {4096u, 1u, 17u, 1000u, 4096u, 2u}) {
    const uint32_t need = src->NumOfRequiredFrames(block);
    // The offline caller's bound, plus the start need before the first output.
    ASSERT_LE(need, (147u * block) / 160u + 1u + (pos == 0 ? src->GetStartNeed() : 1u));
    ip[0] = in.data() + pos;
    uint32_t produced = 0;
    EXPECT_EQ(src->Process(ip, 1, need, op, block, produced, false, nullptr), 0);
    EXPECT_EQ(produced, block);
    // Asking for too little would give a short block and asking for too much would leave or store
    // frames; zero leftover with a full block shows that the request was enough.
    EXPECT_EQ(src->GetLeftoverInputFrames(), 0u);
    pos += need;
  }
}

TEST(SampleRateConverter, SurplusInputIsStoredAheadAndAccumulateAdds) {
  auto src = Make(1, 44100, 44100, 0);
  std::vector<float> in(100, 0.5f), out(100, 1.0f);
  const float* ip[1] = {in.data()};
  float* op[1] = {out.data()};
  uint32_t produced = 7;
  // With room for no output frame the call still takes the input in, and reports -10890 with
  // nothing produced.
  EXPECT_EQ(src->Process(ip, 1, 100, op, 0, produced, false, nullptr), -10890);
  EXPECT_EQ(produced, 0u);
  // The window's 92 frames plus the 1024-frame capacity hold all 100.
  EXPECT_EQ(src->GetLeftoverInputFrames(), 0u);
  // No new input is fed: the 100 stored frames are enough for 100 - 44 = 56 outputs at a latency
  // of 44, so 50 can be delivered. The accumulate flag adds 0.5 to the 1.0 already in the buffer.
  EXPECT_EQ(src->Process(ip, 1, 0, op, 50, produced, true, nullptr), 0);
  ASSERT_EQ(produced, 50u);
  EXPECT_NEAR(out[10], 1.5f, 1e-5f);
}

TEST(SampleRateConverter, RefusesBadArguments) {
  // Collects the log lines of the refusals below, which the test then checks for their wording and
  // error codes.
  SystemLogCapture log;
  EXPECT_EQ(CSampleRateConverter::MakeConverter(0, 160, 147, 44100, nullptr, 50.0f, 1600.0f), nullptr);
  EXPECT_EQ(CSampleRateConverter::MakeConverter(1, 160, 147, 44100, nullptr, 0.0f, 1600.0f), nullptr);
  // Below 7.95 dB the design yields no kernel.
  EXPECT_EQ(CSampleRateConverter::MakeConverter(1, 1, 1, 44100, nullptr, 5.0f, 1500.0f), nullptr);
  EXPECT_EQ(CSampleRateConverter::MakeConverter(1, 48001, 44100, 44100, nullptr, 5.0f, 1500.0f), nullptr);
  const auto lines = log.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[CSampleRateConverter::MakeConverter FAILED!!] failed - err:'asrt' - " +
                          std::to_string(FourCharCode("asrt")));
  // Counts lines that start with the failure prefix, which is what rfind at position 0 tests, and
  // end in -50. The size check keeps l.size() - 6 from wrapping on short lines.
  const auto refused = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("[CSampleRateConverter::MakeConverter FAILED!!]", 0) == 0 && l.size() > 6 &&
           l.compare(l.size() - 6, 6, " - -50") == 0;
  });
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(refused, 2) << all;

  CSampleRateConverter raw;
  const float k[3] = {0.0f, 1.0f, 0.0f};
  // Initialization checks its own arguments as well, so a converter set up without the factory
  // refuses a zero in the ratio and a null kernel.
  EXPECT_EQ(raw.Initialization(1, 0, 1, k, 3, nullptr), -50);
  EXPECT_EQ(raw.Initialization(1, 1, 1, nullptr, 3, nullptr), -50);

  auto src = Make(2, 44100, 48000, 0);
  float a[4] = {}, b[4] = {};
  const float* ip[1] = {a};
  float* op[1] = {b};
  uint32_t produced = 5;
  // The converter was made for two channels and gets one. It has to refuse before touching the
  // pointer arrays, which hold a single entry, and it leaves produced at 5, unlike the call after
  // the end, which sets it to 0.
  EXPECT_EQ(src->Process(ip, 1, 4, op, 4, produced, false, nullptr), -50);
  EXPECT_EQ(produced, 5u);
  EXPECT_EQ(src->Give(op, 1, 4, produced, 0), -50);
}

TEST(SampleRateConverter, ClearHistoryRestartsWithSilentHistory) {
  auto src = Make(1, 44100, 48000, 0);
  std::vector<std::vector<float>> in(1, std::vector<float>(3000));
  for (uint32_t i = 0; i < 3000; ++i) in[0][i] = float(std::sin(0.3 * i));
  const auto first = Convert(*src, in, 256);
  // The first run leaves the converter at the end of its input. The second can match it sample for
  // sample only if this call clears the end state and the phase along with the stored frames.
  src->ClearHistory();
  const auto second = Convert(*src, in, 256);
  ASSERT_EQ(first[0].size(), second[0].size());
  for (size_t i = 0; i < first[0].size(); ++i) ASSERT_EQ(first[0][i], second[0][i]) << i;
}

TEST(SampleRateConverter, TopQualityMatchesSoxOnASweep) {
  brevtest::TempDir dir;
  const std::string sweep = dir.file("sweep.wav"), ref = dir.file("ref.wav");
  ASSERT_TRUE(dsptest::Sox("-n -r 44100 -c 1 -e float -b 32 " + sweep + " synth 5 sine 20:20000 vol 0.5"));
  ASSERT_TRUE(dsptest::Sox(sweep + " -e float -b 32 " + ref + " rate -v 48000"));
  dsptest::SoundFile in, expect;
  ASSERT_TRUE(dsptest::ReadSoundFile(sweep, in));
  ASSERT_TRUE(dsptest::ReadSoundFile(ref, expect));
  ASSERT_EQ(in.floats.size(), 220500u);

  auto src = Make(1, 44100, 48000, 3);
  ASSERT_TRUE(src);
  const auto out = Convert(*src, {in.floats}, 4096);
  // The last output lies at or before the last input frame: (n - 1) L / M + 1.
  EXPECT_EQ(out[0].size(), size_t(220499ull * 160 / 147 + 1));

  // Both converters compensate their delays; compare away from the edges.
  const size_t from = 9600, to = std::min(out[0].size(), expect.floats.size()) - 9600;
  double best = 0.0;
  int bestShift = 99;
  // Tries the reference at offsets of up to three frames either way. The best match has to be at
  // 0, which proves that the converter adds no delay of its own; a level check alone would not
  // tell a delay from a poor kernel.
  for (int shift = -3; shift <= 3; ++shift) {
    // Positions shifted in from outside stay 0. They lie in the 9600 frames, 0.2 s, left out at
    // each end and do not affect the level.
    std::vector<float> shifted(expect.floats.size(), 0.0f);
    for (size_t i = 0; i < shifted.size(); ++i) {
      const long j = long(i) + shift;
      if (j >= 0 && j < long(shifted.size())) shifted[i] = expect.floats[size_t(j)];
    }
    const double db = RmsDb(out[0], shifted, from, to);
    if (bestShift == 99 || db < best) {
      best = db;
      bestShift = shift;
    }
  }
  EXPECT_EQ(bestShift, 0);
  EXPECT_LT(best, -60.0);
  RecordProperty("rms_difference_db", std::to_string(best));
  std::printf("difference from sox: %.1f dB RMS\n", best);
}

// Rates sharing no divisor would need tens of millions of taps: the strips
// are interpolated, the output stays as long as the exact ratio gives and as
// close to sox as the held kernels are (192 kHz down: long strips, fewer
// tabulated steps).
TEST(SampleRateConverter, RatesSharingNoDivisorAreInterpolatedAndMatchSox) {
  brevtest::TempDir dir;
  // The first row is the control with a common divisor of 300 and whole kernels; the other three
  // pairs have a divisor of 1.
  struct Case {
    uint32_t in, out;
    bool interpolated;
  } cases[] = {{44100, 48000, false}, {44100, 48001, true}, {44100, 32663, true}, {192000, 44101, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " to " + std::to_string(c.out));
    const std::string sweep = dir.file("sweep" + std::to_string(c.in) + ".wav");
    const std::string ref = dir.file("ref" + std::to_string(c.in) + "-" + std::to_string(c.out) + ".wav");
    // The two channels sweep in opposite directions, so mixing them up cannot go unnoticed. The
    // top of 14000 Hz stays below half of the lowest output rate, 32663 / 2 = 16331 Hz.
    ASSERT_TRUE(dsptest::Sox("-n -r " + std::to_string(c.in) + " -c 2 -e float -b 32 " + sweep +
                             " synth 3 sine 20:14000 sine 14000:20 vol 0.5"));
    ASSERT_TRUE(dsptest::Sox(sweep + " -e float -b 32 " + ref + " rate -v " + std::to_string(c.out)));
    dsptest::SoundFile in, expect;
    ASSERT_TRUE(dsptest::ReadSoundFile(sweep, in));
    ASSERT_TRUE(dsptest::ReadSoundFile(ref, expect));
    const size_t n = in.floats.size() / 2;
    std::vector<std::vector<float>> channels(2, std::vector<float>(n));
    for (size_t i = 0; i < n; ++i)
      for (int ch = 0; ch < 2; ++ch) channels[ch][i] = in.floats[2 * i + ch];
    auto src = Make(2, c.in, c.out, 3);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->IsInterpolated(), c.interpolated);
    const auto out = Convert(*src, channels, 4096);
    const uint32_t g = std::gcd(c.in, c.out);
    // As long as the whole kernels give (within a frame of the last input frame).
    EXPECT_NEAR(double(out[0].size()), double(uint64_t(n - 1) * (c.out / g) / (c.in / g) + 1), 1.0);
    const size_t frames = std::min(out[0].size(), expect.floats.size() / 2);
    for (int ch = 0; ch < 2; ++ch) {
      std::vector<float> want(frames);
      for (size_t i = 0; i < frames; ++i) want[i] = expect.floats[2 * i + ch];
      const double db = RmsDb(out[ch], want, 9600, frames - 9600);
      EXPECT_LT(db, -100.0) << "channel " << ch;
      std::printf("%u -> %u Hz channel %d: %.1f dB RMS from sox\n", c.in, c.out, ch, db);
    }
  }
}

TEST(SampleRateConverter, StereoDotProductPathGivesTheSameOutput) {
  std::vector<std::vector<float>> in(2, std::vector<float>(6000));
  for (uint32_t i = 0; i < 6000; ++i) {
    in[0][i] = float(std::sin(0.031 * i));
    in[1][i] = float(std::cos(0.017 * i));
  }
  auto plain = Make(2, 48000, 44100, 2);
  const auto a = Convert(*plain, in, 1000);
  // This setting is global, so it is switched before the second converter is made and stays on
  // through its conversion. It is put back before the first ASSERT, so a failed comparison cannot
  // leave it on for later tests.
  SetVectorUnitKindForTesting(1);
  auto stereo = Make(2, 48000, 44100, 2);
  const auto b = Convert(*stereo, in, 1000);
  SetVectorUnitKindForTesting(0);
  ASSERT_EQ(a[0].size(), b[0].size());
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < a[c].size(); ++i) ASSERT_EQ(a[c][i], b[c][i]) << c << " " << i;
}
