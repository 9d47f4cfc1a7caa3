// Fast convolution: the packed real transform, the two frequency-domain
// modules, and the uniform and non-uniform partitioned convolvers against
// scipy's fftconvolve of the same signal and response.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "dsp/CFrequencyModule.h"
#include "dsp/CFrequencyMultiBlockModule.h"
#include "dsp/CNotUniformConvolver.h"
#include "dsp/CRealFFT.h"
#include "dsp/CUniformConvolver.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using Channels = std::vector<std::vector<float>>;

// Repeatable noise from a linear congruential generator whose state wraps at 32 bits: the same
// seed gives the same samples. The optional decay multiplies sample i by exp(-decay * i), which
// turns noise into something like a room response; 0.0004 leaves about 0.0003 of the level after
// 20000 samples.
std::vector<float> Noise(size_t n, uint32_t seed, float decay = 0.0f) {
  std::vector<float> v(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped. The 24
    // bits left fit a float exactly and give a value from -0.5 up to, but not including, 0.5.
    const float r = float(s >> 8) / float(1 << 24) - 0.5f;
    v[i] = r * std::exp(-decay * float(i));
  }
  return v;
}

void WriteRaw(const std::string& path, const std::vector<float>& v) {
  // Bare native floats without a header, the layout that numpy's fromfile expects with dtype
  // float32.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
}

std::vector<float> ReadRaw(const std::string& path) {
  // Opened at the end, so that tellg gives the file size before the read goes back to the start.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  std::vector<float> v(size_t(f.tellg()) / sizeof(float));
  f.seekg(0);
  f.read(reinterpret_cast<char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
  return v;
}

// Debian's interpreter carries python3-scipy; a python3 earlier on the PATH may not.
std::string Python() { return std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3"; }

// scipy.signal.fftconvolve(x, h), cut to the length of x.
std::vector<float> ScipyConvolve(const std::vector<float>& x, const std::vector<float>& h) {
  brevtest::TempDir dir;
  WriteRaw(dir.file("x.raw"), x);
  WriteRaw(dir.file("h.raw"), h);
  // The stream is a temporary that closes at the end of this statement, so the script is fully
  // written before the interpreter starts. It convolves in double precision and rounds only the
  // result, which keeps the reference's own error small.
  std::ofstream(dir.file("conv.py")) << "import sys, numpy as np\n"
                                        "from scipy.signal import fftconvolve\n"
                                        "x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)\n"
                                        "h = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)\n"
                                        "fftconvolve(x, h)[:len(x)].astype(np.float32).tofile(sys.argv[3])\n";
  std::string out;
  // Error output is joined to standard output, so a Python traceback ends up in the failure
  // message below.
  const int rc = brevtest::RunCommand(Python() + " " + dir.file("conv.py") + " " + dir.file("x.raw") + " " +
                                          dir.file("h.raw") + " " + dir.file("y.raw") + " 2>&1",
                                      &out);
  // EXPECT, because the ASSERT macros return without a value and cannot be used in a function that
  // returns one.
  EXPECT_EQ(rc, 0) << out;
  return ReadRaw(dir.file("y.raw"));
}

float MaxDiff(const std::vector<float>& a, const std::vector<float>& b, size_t n) {
  float worst = 0.0f;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  return worst;
}

// Push mode in irregular blocks, leftover passed again, then the end.
template <typename Conv>
Channels PushAll(Conv& conv, const Channels& in) {
  const uint16_t ch = uint16_t(in.size());
  const uint32_t n = uint32_t(in[0].size());
  Channels out(ch);
  // 5000 frames is the largest room offered below, in the drain loop.
  std::vector<std::vector<float>> buf(ch, std::vector<float>(5000));
  std::vector<const float*> ip(ch);
  std::vector<float*> op(ch);
  uint32_t pos = 0;
  const uint32_t sizes[] = {1, 700, 4096, 3, 2000, 511};
  // Input and room run through the same sizes two places apart, so they rarely match: 1 frame with
  // room for 4096, then 700 with room for 3, then 4096 with room for 2000.
  for (int step = 0; pos < n; ++step) {
    const uint32_t give = std::min(sizes[step % 6], n - pos);
    const uint32_t room = sizes[(step + 2) % 6];
    for (uint16_t c = 0; c < ch; ++c) {
      ip[c] = in[c].data() + pos;
      op[c] = buf[c].data();
    }
    uint32_t produced = 0;
    const OSStatus st = conv.Process(ip.data(), ch, give, op.data(), room, produced, false, nullptr);
    EXPECT_TRUE(st == 0 || st == -10890) << st;
    // Moves on only by what was taken. If 96 of 4096 frames are left over, pos grows by 4000 and
    // those 96 are offered again at the start of the next block.
    pos += give - conv.GetLeftoverInputFrames();
    for (uint16_t c = 0; c < ch; ++c) out[c].insert(out[c].end(), buf[c].begin(), buf[c].begin() + produced);
  }
  // Must come after the last input; the calls below pass none and only draw out what is still
  // held.
  conv.SetEndOfInput();
  // The bound keeps a convolver that never reports its end from hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    for (uint16_t c = 0; c < ch; ++c) op[c] = buf[c].data();
    uint32_t produced = 0;
    const OSStatus st = conv.Process(nullptr, ch, 0, op.data(), 5000, produced, false, nullptr);
    // Appended before the status is looked at, since the final frames may arrive together with
    // -39.
    for (uint16_t c = 0; c < ch; ++c) out[c].insert(out[c].end(), buf[c].begin(), buf[c].begin() + produced);
    if (st == -39) break;
  }
  return out;
}

// A pull source over existing channels. It keeps a reference, so the data must outlive it.
class VectorSource : public CSampleGiver {
public:
  explicit VectorSource(const Channels& data) : data_(data) {}
  OSStatus Give(float* const* b, uint16_t channels, uint32_t frames, uint32_t& got, uint32_t offset) override {
    const uint32_t n = uint32_t(data_[0].size());
    // At most 333 frames a call, however many are asked for, so the consumer has to cope with
    // short deliveries that do not line up with its blocks.
    got = std::min({frames, n - pos_, 333u});
    for (uint16_t c = 0; c < channels; ++c) std::copy_n(data_[c].begin() + pos_, got, b[c] + offset);
    pos_ += got;
    // The end comes with the last frames: for 60000 frames in full deliveries, 180 calls bring
    // 59940 and the next brings 60 with -39.
    return pos_ == n ? -39 : 0;
  }

private:
  const Channels& data_;
  uint32_t pos_ = 0;
};

// Shared fixture data: two channels of signal, two different responses and
// scipy's answer for each.
struct Reference {
  Channels x, h, y;
};
const Reference& Ref() {
  // Built on first use and kept, so scipy runs once per channel in a process however many tests
  // ask for the data.
  static const Reference r = [] {
    Reference ref;
    ref.x = {Noise(60000, 1), Noise(60000, 2)};
    // Only channel 0 gets the sine, and the two responses decay at different rates, so swapped
    // channels would not pass.
    for (size_t i = 0; i < ref.x[0].size(); ++i) ref.x[0][i] += 0.5f * std::sin(0.003f * i);
    ref.h = {Noise(20000, 3, 0.0004f), Noise(20000, 4, 0.002f)};
    ref.h[0][0] = 1.0f;
    for (int c = 0; c < 2; ++c) ref.y.push_back(ScipyConvolve(ref.x[c], ref.h[c]));
    return ref;
  }();
  return r;
}

}  // namespace

TEST(RealFFT, PackedLayoutAndScaling) {
  CRealFFT fft;
  ASSERT_TRUE(fft.Create(4));  // 16 points, 8 split values
  std::vector<float> t(16, 0.0f), re(8), im(8), back(16);
  t[0] = 1.0f;  // unit impulse: flat spectrum, scaled by 2
  fft.Forward(t.data(), re.data(), im.data());
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(re[k], 2.0f) << k;
    EXPECT_FLOAT_EQ(im[k], k == 0 ? 2.0f : 0.0f) << k;  // im[0] is Nyquist
  }
  // Alternating signs: all energy at Nyquist.
  for (int i = 0; i < 16; ++i) t[i] = i % 2 ? -1.0f : 1.0f;
  fft.Forward(t.data(), re.data(), im.data());
  // The 16 alternating samples add up to 16 at Nyquist, and the forward scaling doubles that to
  // 32.
  EXPECT_FLOAT_EQ(im[0], 32.0f);
  EXPECT_NEAR(re[0], 0.0f, 1e-6f);
  // A forward-inverse pair gains 2 * 2B.
  const auto x = Noise(16, 9);
  fft.Forward(x.data(), re.data(), im.data());
  fft.Inverse(re.data(), im.data(), back.data());
  // 16 points means B = 8, so the gain is 2 * 16 = 32.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], 32.0f * x[i], 1e-4f) << i;
}

TEST(ConvolverModules, OneBlockModuleWithAUnitImpulse) {
  CFrequencyModule m(2, 1024, 1.0f);
  ASSERT_EQ(m.Initialization(), 0);
  EXPECT_EQ(m.GetFFTSize(), 2048u);
  EXPECT_EQ(m.GetLog2FFTSize(), 11u);
  // Undoes the transform gains: 2 for the input, 2 for the filter and 2048 for the inverse make
  // 8192.
  EXPECT_FLOAT_EQ(m.GetScale(), 1.0f / 8192.0f);
  std::vector<float> imp(1024, 0.0f);
  imp[0] = 1.0f;
  const float* h[2] = {imp.data(), imp.data()};
  m.SetFilterBlock(0, h, 0);
  const auto w0 = Noise(2048, 5), w1 = Noise(2048, 6);
  const float* in[2] = {w0.data(), w1.data()};
  std::vector<float> o0(1030, 9.0f), o1(1030, 9.0f);
  float* out[2] = {o0.data(), o1.data()};
  // Each window holds 2048 samples, 1024 of history and then the new block. With a unit impulse as
  // filter the output is that new half, written from output offset 3 on.
  m.ProcessBlock(in, out, 0, 3, false);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_NEAR(o0[3 + i], w0[1024 + i], 1e-5f) << i;
    ASSERT_NEAR(o1[3 + i], w1[1024 + i], 1e-5f) << i;
  }
  // Indices 2 and 1027 are the neighbours of the 1024 frames written at 3 to 1026 and must keep
  // their fill value.
  EXPECT_EQ(o0[2], 9.0f);
  EXPECT_EQ(o0[1027], 9.0f);
  m.ProcessBlock(in, out, 0, 3, true);  // accumulate doubles it
  // Output index 100 is block sample 97, which comes from w0[1024 + 97].
  EXPECT_NEAR(o0[100], 2.0f * w0[1121], 1e-5f);
}

TEST(ConvolverModules, MultiBlockSpreadsTheResponseOverLaterCalls) {
  const uint32_t B = 8, n = 3;
  CFrequencyMultiBlockModule m(1, B, n, 0.5f);
  ASSERT_EQ(m.Initialization(), 0);
  const auto h = Noise(B * n, 11);
  const float* hp[1] = {h.data()};
  // Filter block k takes its 8 samples from offset k * 8: 0, 8 and 16.
  for (uint32_t k = 0; k < n; ++k) m.SetFilterBlock(k, hp, k * B);
  // An impulse in input block 0 (the second half of the first window).
  std::vector<float> window(2 * B, 0.0f), zeros(2 * B, 0.0f), out(B);
  window[B] = 1.0f;
  float* op[1] = {out.data()};
  for (uint32_t call = 0; call < 5; ++call) {
    const float* ip[1] = {call == 0 ? window.data() : zeros.data()};
    m.ProcessBlock(ip, op, 0, 0, false);
    for (uint32_t i = 0; i < B; ++i) {
      // Each call brings out the next block of the response at half level: call 2 gives h[16] to
      // h[23]. After three calls the impulse has passed the last filter block and only zeros
      // follow.
      const float want = call < n ? 0.5f * h[call * B + i] : 0.0f;
      ASSERT_NEAR(out[i], want, 1e-5f) << "call " << call << " i " << i;
    }
  }
  // The window's history half reaches the output of the same call.
  m.ClearHistory();
  std::vector<float> w2(2 * B, 0.0f);
  w2[B - 1] = 1.0f;
  const float* ip[1] = {w2.data()};
  m.ProcessBlock(ip, op, 0, 0, false);
  // The impulse sits one sample before the new block, so the first output sample sees it at a
  // delay of 1 and picks h[1].
  EXPECT_NEAR(out[0], 0.5f * h[1], 1e-5f);
}

TEST(UniformConvolver, PartitioningAndArguments) {
  // Has to exist before the failing calls below, whose log lines are searched at the end.
  SystemLogCapture log;
  const auto h = Noise(2500, 7);
  const float* hp[1] = {h.data()};
  CUniformConvolver u;
  ASSERT_EQ(u.Initialization(1, 1024, hp, 2500, nullptr, 1.0f, 44100), 0);
  // 2500 samples in blocks of 1024 round up to 3, which gives room for 3072; that is why 3073 is
  // refused further down.
  EXPECT_EQ(u.GetNumOfBlocks(), 3u);
  EXPECT_EQ(u.GetLatency(), 1024u);
  EXPECT_EQ(u.GetSampleRate(), 44100u);
  EXPECT_TRUE(u.GetStateFlag());
  // A longer response does not fit the partitioning; a shorter one does.
  EXPECT_EQ(u.SetImpulseResponse(hp, 3073), -50);
  EXPECT_EQ(u.SetImpulseResponse(hp, 100), 0);

  struct Case {
    uint16_t ch;
    uint32_t N, L, rate;
  } bad[] = {{0, 1024, 10, 44100}, {1, 1000, 10, 44100}, {1, 2, 10, 44100}, {1, 1024, 0, 44100}, {1, 1024, 10, 0}};
  // Each row breaks one argument: no channels, a block size that is no power of two, one of only
  // 2, an empty response and a sample rate of zero.
  for (const Case& c : bad) {
    CUniformConvolver v;
    EXPECT_EQ(v.Initialization(c.ch, c.N, hp, c.L, nullptr, 1.0f, c.rate), -50) << c.N;
    EXPECT_FALSE(v.GetStateFlag());
  }
  CUniformConvolver d;
  // None of these forms is given a response, and each ends in 'nilP'.
  EXPECT_EQ(d.Initialization(uint16_t(2)), FourCharCode("nilP"));
  EXPECT_EQ(d.InitializationDefault(2, 1024, 1.0f), FourCharCode("nilP"));
  EXPECT_EQ(d.InitializationVariant(2), FourCharCode("nilP"));
  EXPECT_EQ(d.Initialization(uint16_t(0)), FourCharCode("nilP"));
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[CParallelPartitionedConvolver::Initialization FAILED!!] failed - "
                      "err:'nilP' - " +
                          std::to_string(FourCharCode("nilP"))),
            lines.end());
  // rfind from position 0 matches only at the start of a line, so the rest of the message is left
  // open.
  EXPECT_NE(std::find_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.rfind("[CUniformConvolver::Initialization FAILED!!]", 0) == 0; }),
            lines.end());
}

TEST(UniformConvolver, PushModeEqualsScipy) {
  const Reference& r = Ref();
  const float* hp[2] = {r.h[0].data(), r.h[1].data()};
  CUniformConvolver u;
  ASSERT_EQ(u.Initialization(2, 1024, hp, 20000, nullptr, 1.0f, 44100), 0);
  const Channels out = PushAll(u, r.x);
  for (int c = 0; c < 2; ++c) {
    // The output stops where the input does. The tail of the response is not delivered, just as
    // the reference is cut to the length of x.
    ASSERT_EQ(out[c].size(), r.x[c].size());
    EXPECT_LT(MaxDiff(out[c], r.y[c], out[c].size()), 1e-4f) << "channel " << c;
  }
  // A scaled response of the same partitioning scales the output.
  std::vector<float> h0(r.h[0]), h1(r.h[1]);
  for (auto& v : h0) v *= 0.5f;
  for (auto& v : h1) v *= 0.5f;
  const float* half[2] = {h0.data(), h1.data()};
  ASSERT_EQ(u.SetImpulseResponse(half, 20000), 0);
  // The first run left its samples in the history and the input marked as ended; the second must
  // begin as if nothing had gone before, or the old tail would mix into its start.
  u.ClearHistory();
  const Channels again = PushAll(u, r.x);
  // A spot check. The step of 997 does not divide the block size of 1024, so the samples fall at
  // varying places within the blocks.
  for (size_t i = 0; i < again[0].size(); i += 997) ASSERT_NEAR(again[0][i], 0.5f * r.y[0][i], 1e-4f) << i;
}

TEST(UniformConvolver, PullModeEqualsScipyAndEndsWithTheInput) {
  const Reference& r = Ref();
  const float* hp[2] = {r.h[0].data(), r.h[1].data()};
  VectorSource src(r.x);
  CUniformConvolver u;
  ASSERT_EQ(u.Initialization(2, 256, hp, 20000, &src, 1.0f, 48000), 0);
  // The 1000 spare frames hold the last request of 777 wherever it starts, and their -5 shows a
  // write past the true end.
  Channels out(2, std::vector<float>(r.x[0].size() + 1000, -5.0f));
  float* op[2] = {out[0].data(), out[1].data()};
  uint32_t total = 0;
  OSStatus st = 0;
  for (int guard = 0; guard < 100000 && st != -39; ++guard) {
    uint32_t got = 0;
    // The last argument is the write offset, so successive calls line up in the same buffers.
    st = u.Give(op, 2, 777, got, total);
    total += got;
  }
  EXPECT_EQ(total, r.x[0].size());
  for (int c = 0; c < 2; ++c) EXPECT_LT(MaxDiff(out[c], r.y[c], r.x[c].size()), 1e-4f) << "channel " << c;
  EXPECT_EQ(out[0][total], -5.0f);
  uint32_t got = 9;
  // Once the end has been reached, it is reported again with no frames.
  EXPECT_EQ(u.Give(op, 2, 10, got, 0), -39);
  EXPECT_EQ(got, 0u);
  // The channel count has to match the one given at initialisation.
  EXPECT_EQ(u.Give(op, 1, 10, got, 0), -50);

  CUniformConvolver noSource;
  ASSERT_EQ(noSource.Initialization(2, 256, hp, 20000, nullptr, 1.0f, 48000), 0);
  // Give pulls its input, so a convolver set up without a source refuses it.
  EXPECT_EQ(noSource.Give(op, 2, 10, got, 0), -50);
}

TEST(UniformConvolver, LastBlockYieldsOnlyRealInput) {
  std::vector<float> h(64, 0.0f);
  h[0] = 1.0f;
  const float* hp[1] = {h.data()};
  CUniformConvolver u;
  ASSERT_EQ(u.Initialization(1, 64, hp, 64, nullptr, 1.0f, 44100), 0);
  std::vector<float> in(100), out(300, -1.0f);
  for (int i = 0; i < 100; ++i) in[i] = float(i + 1);
  const float* ip[1] = {in.data()};
  float* op[1] = {out.data()};
  uint32_t produced = 0;
  EXPECT_EQ(u.Process(ip, 1, 100, op, 300, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 64u);  // one full block so far; 36 frames wait
  u.SetEndOfInput();
  // The first 64 frames stay in place, and the rest is written right after them.
  float* op2[1] = {out.data() + 64};
  // The request goes on past the last block, so this call may already see the end.
  const OSStatus last = u.Process(nullptr, 1, 0, op2, 200, produced, false, nullptr);
  EXPECT_TRUE(last == 0 || last == -39) << last;
  // The last block holds 100 - 64 = 36 real frames. What fills it up to 64 must not come out,
  // which the untouched out[100] confirms.
  EXPECT_EQ(produced, 36u);
  for (int i = 0; i < 100; ++i) ASSERT_NEAR(out[i], float(i + 1), 1e-4f) << i;
  EXPECT_EQ(out[100], -1.0f);
  EXPECT_EQ(u.Process(nullptr, 1, 0, op2, 200, produced, false, nullptr), -39);
  EXPECT_EQ(produced, 0u);
}

TEST(UniformConvolver, ProcessProducesNothingWhileReconfigured) {
  // A unit impulse as response makes the output a copy of the input.
  std::vector<float> h(64, 0.0f);
  h[0] = 1.0f;
  const float* hp[1] = {h.data()};
  CUniformConvolver u;
  ASSERT_EQ(u.Initialization(1, 64, hp, 64, nullptr, 1.0f, 44100), 0);
  // Hand signal between the threads: 1 means the other one has been through Lock, 2 tells it to
  // let go.
  std::atomic<int> stage{0};
  std::thread other([&] {
    const bool took = u.Lock();
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    // Unlocks only what it really locked.
    if (took) u.Unlock();
  });
  while (stage.load() != 1) std::this_thread::yield();
  std::vector<float> in(128, 1.0f), out(128, -1.0f);
  const float* ip[1] = {in.data()};
  float* op[1] = {out.data()};
  uint32_t produced = 7;
  // Process must return at once here. Were it to wait for the lock, the test would hang, because
  // stage becomes 2 only after this call. It reports success with 0 frames and leaves the output
  // alone.
  EXPECT_EQ(u.Process(ip, 1, 128, op, 128, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(out[0], -1.0f);
  stage = 2;
  other.join();
  // After the join the lock is free again, and the same 128 frames give two whole blocks.
  EXPECT_EQ(u.Process(ip, 1, 128, op, 128, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 128u);
}

TEST(NotUniformConvolver, PartitioningDoublesUpToTheLargestBlock) {
  const auto h = Noise(100000, 8);
  const float* hp[1] = {h.data()};
  CNotUniformConvolver c;
  ASSERT_EQ(c.Initialization(1, 256, 4096, hp, 100000, 1.0f, nullptr, 44100), 0);
  ASSERT_EQ(c.GetNumOfModules(), 5u);
  const uint32_t sizes[] = {256, 512, 1024, 2048, 4096};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(c.GetModule(i)->GetBlockSize(), sizes[i]);
    // The four smaller blocks cover 256 + 512 + 1024 + 2048 = 3840 samples. The 96160 left take 24
    // blocks of 4096, the last one partly filled.
    EXPECT_EQ(c.GetModule(i)->GetNumOfBlocks(), i < 4 ? 1u : 24u);
  }
  // The smallest block sets the latency, whatever the size of the largest.
  EXPECT_EQ(c.GetLatency(), 256u);

  CNotUniformConvolver same;
  ASSERT_EQ(same.Initialization(1, 512, 512, hp, 5000, 1.0f, nullptr, 44100), 0);
  ASSERT_EQ(same.GetNumOfModules(), 1u);
  // With equal limits there is one module, and 5000 / 512 rounds up to 10 blocks.
  EXPECT_EQ(same.GetModule(0)->GetNumOfBlocks(), 10u);

  CNotUniformConvolver bad;
  // Refused because 300 is no power of two; the next call has its smallest block above its
  // largest.
  EXPECT_EQ(bad.Initialization(1, 300, 4096, hp, 100, 1.0f, nullptr, 44100), -50);
  EXPECT_EQ(bad.Initialization(1, 4096, 256, hp, 100, 1.0f, nullptr, 44100), -50);
  EXPECT_EQ(bad.InitializationDefault(1, 512, 8192, 1.0f), FourCharCode("nilP"));
  EXPECT_EQ(bad.Initialization(uint16_t(1)), FourCharCode("nilP"));
}

TEST(NotUniformConvolver, EqualsScipyInPushAndPullMode) {
  const Reference& r = Ref();
  const float* hp[2] = {r.h[0].data(), r.h[1].data()};
  // The pairs give five modules twice and then a single one, the uniform case.
  struct Case {
    uint32_t bmin, bmax;
  } cases[] = {{256, 4096}, {64, 1024}, {512, 512}};
  for (const Case& k : cases) {
    CNotUniformConvolver c;
    ASSERT_EQ(c.Initialization(2, k.bmin, k.bmax, hp, 20000, 1.0f, nullptr, 44100), 0);
    const Channels out = PushAll(c, r.x);
    for (int ch = 0; ch < 2; ++ch) {
      ASSERT_EQ(out[ch].size(), r.x[ch].size()) << k.bmin << "/" << k.bmax;
      EXPECT_LT(MaxDiff(out[ch], r.y[ch], out[ch].size()), 1e-4f) << k.bmin << "/" << k.bmax << " channel " << ch;
    }
  }
  VectorSource src(r.x);
  CNotUniformConvolver pull;
  ASSERT_EQ(pull.Initialization(2, 128, 2048, hp, 20000, 1.0f, &src, 44100), 0);
  Channels out(2, std::vector<float>(r.x[0].size()));
  float* op[2] = {out[0].data(), out[1].data()};
  uint32_t total = 0;
  OSStatus st = 0;
  // Unlike the uniform pull test, the buffers have no spare room, so the loop also stops when they
  // are full and each request is cut to what remains.
  for (int guard = 0; guard < 100000 && st != -39 && total < out[0].size(); ++guard) {
    uint32_t got = 0;
    st = pull.Give(op, 2, std::min<uint32_t>(1000, uint32_t(out[0].size()) - total), got, total);
    total += got;
  }
  EXPECT_EQ(total, r.x[0].size());
  for (int ch = 0; ch < 2; ++ch) EXPECT_LT(MaxDiff(out[ch], r.y[ch], total), 1e-4f) << ch;
}
