/*
 * Checks sample conversion, statistics, time arithmetic, key tests, buffer allocation and channel
 * mixing with small inputs whose results can be worked out by hand. Reading integer PCM is also
 * compared with the output of the sox command-line tool, an independent reference. Multichannel
 * data is passed as an array of pointers with one buffer per channel, while the packed side is
 * interleaved. Many expectations are bitwise or exact float comparisons, so a change in scaling,
 * rounding or evaluation width shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/CAudioFile.h"
#include "core/CXException.h"
#include "core/CXMemoryUtilities.h"
#include "core/CXNumericalUtilities.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using CX = CXNumericalUtilities;

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size. The extra parentheses around the first iterator stop the line from being parsed as a
// function declaration.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// sox writes a stereo tone as little-endian signed PCM of the given width and
// the same tone as 32-bit floats; widening to float is exact in sox, so our
// conversion must give the same floats bit for bit.
class SoxPcm : public ::testing::TestWithParam<int> {};

TEST_P(SoxPcm, IntegerToBufferArrayMatchesSoxFloats) {
  const int bits = GetParam();
  brevtest::TempDir dir;
  const std::string pcm = dir.file("tone.raw"), flt = dir.file("tone.f32");
  // The files are little-endian and are read below by casting the bytes, so the comparison needs a
  // little-endian host.
  const std::string fmt = "-t raw -r 8000 -c 2 -e signed -b " + std::to_string(bits) + " -L ";
  ASSERT_EQ(brevtest::RunCommand("sox -n " + fmt + pcm + " synth 0.05 sine 440 sine 1250 vol 0.999 2>&1"), 0);
  ASSERT_EQ(brevtest::RunCommand("sox " + fmt + pcm + " -t raw -e floating-point -b 32 -L " + flt + " 2>&1"), 0);
  const std::vector<uint8_t> in = readFile(pcm), ref = readFile(flt);
  // One frame is two samples. Multiplying before dividing gives whole bytes: 2 * 24 / 8 = 6 for 24
  // bits.
  const uint32_t frames = static_cast<uint32_t>(in.size() / (2 * bits / 8));
  ASSERT_EQ(ref.size(), frames * 2 * sizeof(float));
  // The tone lasts 0.05 s at 8000 Hz, about 400 frames. The lower bound keeps an empty or cut-off
  // file from passing because there was nothing to compare.
  ASSERT_GT(frames, 300u);

  std::vector<float> l(frames), r(frames);
  float* arr[] = {l.data(), r.data()};
  OSStatus st = 0;
  switch (bits) {
    case 8: st = CX::Int8ToBufferArray(reinterpret_cast<const int8_t*>(in.data()), arr, 2, frames); break;
    case 16: st = CX::Int16ToBufferArray(reinterpret_cast<const int16_t*>(in.data()), arr, 2, frames); break;
    case 24: st = CX::Int24ToBufferArray(in.data(), arr, 2, frames); break;
    case 32: st = CX::Int32ToBufferArray(reinterpret_cast<const int32_t*>(in.data()), arr, 2, frames); break;
  }
  ASSERT_EQ(st, 0);
  std::vector<float> expect(frames * 2);
  // Copying the bytes avoids reading floats through a byte pointer. The size check above
  // guarantees that they fit.
  memcpy(expect.data(), ref.data(), ref.size());
  // 32-bit samples do not fit a float: sox rounds them to 24 bits with ties
  // upward, a float conversion rounds ties to even, so they may differ by one
  // float step (at most 2^-24 below full scale). Narrower widths are exact.
  const double tol = bits == 32 ? 1.0 / 16777216.0 : 0.0;
  for (uint32_t f = 0; f < frames; ++f) {
    ASSERT_NEAR(l[f], expect[2 * f], tol) << "frame " << f;
    ASSERT_NEAR(r[f], expect[2 * f + 1], tol) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, SoxPcm, ::testing::Values(8, 16, 24, 32));

// Reading divides by 32768 but writing multiplies by 32767, so -32768 becomes exactly -1, while 1
// and -1 are written as 32767 and -32767. Only input beyond full scale reaches -32768.
TEST(CXNumericalConversions, ScalesAndLimits) {
  const int16_t i16[] = {-32768, 32767, 0};
  float f[3];
  CX::Int16ToFloat(i16, f, 3);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_FLOAT_EQ(f[1], 32767.0f / 32768.0f);

  // Truncation toward zero, no clipping inside the range, saturation beyond.
  const float src[] = {1.0f, -1.0f, 0.99999f, -0.5f / 32767.0f, 1.5f, -3.0f, NAN};
  int16_t o16[7];
  CX::FloatToInt16(src, o16, 7);
  // Worked through: 0.99999 * 32767 is about 32766.67 and is cut to 32766, -0.5 is cut to 0, 1.5
  // and -3 saturate, and NaN becomes 0.
  EXPECT_EQ(std::vector<int16_t>(o16, o16 + 7), (std::vector<int16_t>{32767, -32767, 32766, 0, 32767, -32768, 0}));
  int8_t o8[7];
  CX::FloatToInt8(src, o8, 7);
  EXPECT_EQ(std::vector<int8_t>(o8, o8 + 7), (std::vector<int8_t>{127, -127, 126, 0, 127, -128, 0}));
  int32_t o32[7];
  CX::FloatToInt32(src, o32, 7);
  // A float cannot hold 2147483647 and would round it to 2147483648, so the scaling has to be done
  // in a wider type to give these values.
  EXPECT_EQ(o32[0], 2147483647);
  EXPECT_EQ(o32[1], -2147483647);
  EXPECT_EQ(o32[4], 2147483647);
  EXPECT_EQ(o32[5], INT32_MIN);

  uint8_t o24[3 * 7];
  CX::FloatToInt24(src, o24, 7);
  // This is -8388607, or 0x800001, with the low byte first.
  const uint8_t minusOne[] = {0x01, 0x00, 0x80};
  EXPECT_EQ(memcmp(o24 + 3, minusOne, 3), 0);
  const uint8_t high[] = {0xFF, 0xFF, 0x7F}, low[] = {0x00, 0x00, 0x80};
  // Samples are three bytes apart, so offset 12 is sample 4, the 1.5, and offset 15 is sample 5,
  // the -3.
  EXPECT_EQ(memcmp(o24 + 12, high, 3), 0);
  EXPECT_EQ(memcmp(o24 + 15, low, 3), 0);
}

TEST(CXNumericalConversions, Int24RoundTripIsSymmetric) {
  // Every value written and read back comes out as the truncated value.
  std::vector<float> in;
  for (int i = -100; i <= 100; ++i) in.push_back(static_cast<float>(i) / 100.0f);
  in.push_back(1.0f / 8388607.0f);
  in.push_back(-123457.0f / 8388607.0f);
  const uint32_t n = static_cast<uint32_t>(in.size());
  std::vector<uint8_t> packed(3 * n);
  CX::FloatToInt24(in.data(), packed.data(), n);
  std::vector<float> back(n);
  CX::Int24ToFloat(packed.data(), back.data(), n);
  for (uint32_t i = 0; i < n; ++i) {
    // Written with 8388607 and read with 8388608, a value of 1 comes back as 8388607 / 8388608.
    // The product is formed in double so that the truncation sees the same number as the
    // conversion.
    const double expect = std::trunc(static_cast<double>(in[i]) * 8388607.0) / 8388608.0;
    EXPECT_EQ(back[i], static_cast<float>(expect)) << in[i];
  }

  std::vector<float> l(n), r(n);
  for (uint32_t i = 0; i < n; ++i) {
    l[i] = in[i];
    r[i] = -in[i];
  }
  const float* src[] = {l.data(), r.data()};
  std::vector<uint8_t> stereo(6 * n);
  ASSERT_EQ(CX::BufferArrayToInt24(src, stereo.data(), 2, n), 0);
  std::vector<float> l2(n), r2(n);
  float* dst[] = {l2.data(), r2.data()};
  ASSERT_EQ(CX::Int24ToBufferArray(stereo.data(), dst, 2, n), 0);
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_EQ(l2[i], back[i]);
    // The right channel holds the negated input. One 24-bit step of difference is allowed here,
    // whereas the left channel must match the mono path exactly.
    EXPECT_NEAR(r2[i], -back[i], 1.0 / 8388608.0);
  }
  // Three channels are refused. dst has only two entries, so the refusal must come before a third
  // is read.
  EXPECT_EQ(CX::Int24ToBufferArray(stereo.data(), dst, 3, n), kCXErrUnimplemented);
}

TEST(CXNumericalConversions, InterleavingAndSwaps) {
  const int16_t s[] = {1, 2, 3, 4};
  float l[2], r[2];
  float* arr[] = {l, r};
  CX::Int16ToBufferArray(s, arr, 2, 2);
  // Multiplying by 32768 undoes the read scaling exactly, which makes the original integers
  // comparable.
  EXPECT_EQ(l[0] * 32768, 1);
  EXPECT_EQ(l[1] * 32768, 3);
  EXPECT_EQ(r[0] * 32768, 2);
  EXPECT_EQ(r[1] * 32768, 4);

  const float inter[] = {1, 2, 3, 4, 5, 6};
  float a[2], b[2], c[2];
  float* three[] = {a, b, c};
  CX::InterleavedToBufferArray(inter, three, 3, 2);
  // Channel 1 of frame 1 sits at index 1 * 3 + 1 = 4, which holds 5.
  EXPECT_EQ(b[1], 5);
  float back[6];
  CX::BufferArrayToInterleaved(three, back, 3, 2);
  EXPECT_EQ(memcmp(back, inter, sizeof back), 0);

  uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  // The arguments are bytes per sample and then the number of samples, so two groups of three are
  // reversed separately.
  CX::SwapSamples(bytes, 3, 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  uint16_t w[] = {0x1234};
  CX::SwapInt16(w, 1);
  EXPECT_EQ(w[0], 0x3412);
}

TEST(CXNumericalConversions, ShiftInt64Samples) {
  int64_t b[] = {0x12345600, -256, 0};
  // The shift works in place, and the results are packed at the front of the same buffer. Shifting
  // 0x12345600 right by 8 gives 0x123456, whose low two bytes are 0x3456; -256 becomes -1, so the
  // sign is kept.
  CX::ShiftInt64Samples(b, -8, 2, false, 3);
  int16_t w[3];
  memcpy(w, b, sizeof w);
  EXPECT_EQ(w[0], static_cast<int16_t>(0x3456));
  EXPECT_EQ(w[1], -1);
  int64_t c[] = {0x123456, -1};
  CX::ShiftInt64Samples(c, 0, 3, false, 2);
  const auto* p = reinterpret_cast<const uint8_t*>(c);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 6), (std::vector<uint8_t>{0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}));
  int64_t d[] = {3};
  // A positive amount shifts left: 3 * 16 = 48.
  CX::ShiftInt64Samples(d, 4, 4, false, 1);
  EXPECT_EQ(d[0], 48);
}

TEST(CXNumericalStatistics, RunsSignsAndExtremes) {
  const float s[] = {0.f, 0.6f, -0.7f, 0.2f, 0.9f, 0.95f, -0.99f, 0.1f};
  // The run is measured on magnitude, with the limit included and its sign ignored: 0.95 and -0.99
  // give 2. With 0.9 as the limit, the 0.9 before them joins the run.
  EXPECT_EQ(CX::LongestRunAbove(s, 8, -0.95f), 2);
  EXPECT_EQ(CX::LongestRunAbove(s, 8, 0.9f), 3);
  // The flag decides whether values equal to a limit count. With it, 0.9, 0.95 and -0.99 form the
  // run; without it, 0.9 drops out.
  EXPECT_EQ(CX::LongestRunOutside(s, 8, true, 0.9f, -0.7f), 3);
  EXPECT_EQ(CX::LongestRunOutside(s, 8, false, 0.9f, -0.7f), 2);
  int64_t idx = -1;
  EXPECT_TRUE(CX::FirstSignChange(s, 8, &idx));
  // The leading zero does not count as a change of sign; the step from 0.6 to -0.7 does, and the
  // index is that of the later sample.
  EXPECT_EQ(idx, 2);
  const float pos[] = {0.f, 1.f};
  EXPECT_FALSE(CX::FirstSignChange(pos, 2, &idx));
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(CX::FirstSignChange(pos, 2), 0);
  EXPECT_EQ(CX::PeakMagnitude(s, 8), 0.99f);
  EXPECT_EQ(CX::MaxFloat(s, 8), 0.95f);
  // A count of zero, or a negative one as in MeanSquare below, gives 0 without reading samples.
  EXPECT_EQ(CX::MinFloat(s, 0), 0.f);
  EXPECT_DOUBLE_EQ(CX::Mean(pos, 2), 0.5);
  EXPECT_DOUBLE_EQ(CX::MeanSquare(s, -1), 0.0);
  const int16_t i16[] = {-5, 7, 3};
  EXPECT_EQ(CX::MaxInt16(i16, 3), 7);
  EXPECT_EQ(CX::MinInt16(i16, 3), -5);
}

TEST(CXNumericalNumbers, SmallFunctions) {
  EXPECT_EQ(CX::GCD(44100, 48000), 300);
  EXPECT_EQ(CX::Bits2Bytes(20), 3u);
  // Halves round away from zero in both directions.
  EXPECT_EQ(CX::NearestLong(2.5), 3);
  EXPECT_EQ(CX::NearestLong(-2.5f), -3);
  EXPECT_EQ(CX::BesselI0(0.f), 1.0);
  EXPECT_NEAR(CX::BesselI0(1.f), 1.2660658777520082, 1e-6);
  EXPECT_NEAR(CX::BesselI0(5.f), 27.239871823604442, 1e-5);
  EXPECT_EQ(CX::PackWords(2, 3), 131075u);
  // A frequency of zero gives 2^64 and not an infinity.
  EXPECT_EQ(CX::Hz2NSec(0), 18446744073709551616.0);
}

TEST(CXNumericalTime, TwinsAndNewPosition) {
  uint32_t m, s, ms;
  // 3661 seconds are 1 h 1 min 1 s, and the 441 extra frames are 10 ms.
  EXPECT_EQ(CX::FramesToMinSecMSec(44100ULL * 3661 + 441, 44100, &m, &s, &ms), 0);
  EXPECT_EQ(std::tie(m, s, ms), std::make_tuple(1u, 1u, 10u));  // minutes wrap at 60
  EXPECT_EQ(CX::FramesToMinSecMSec(1, 0, &m, &s, &ms), kCXErrAsrt);
  EXPECT_EQ(CX::FramesToMinSecMSec(1, 44100, nullptr, &s, &ms), kCXErrNilP);
  // A CD second has 75 frames, so one of them is 44100 / 75 = 588 samples.
  EXPECT_EQ(CX::FramesToCDTime(588, 44100, &m, &s, &ms), 0);
  EXPECT_EQ(ms, 1u);
  EXPECT_EQ(CX::CDTimeToFrames(0, 2, 0), 88200u);

  struct Case {
    int64_t p, n, s, e;
    bool scale, after;
    int64_t expect;
  };
  // Past e the position moves by the change in length: 300 - 100 + 50 = 250. Between s and e,
  // scaling keeps the proportion: 100 + 50 * 500 / 100 = 350. Without scaling the position stays,
  // even at 10 when n is 5, unless n is 0, which sends it to s. If s equals e and p lies on it,
  // the last flag decides whether p moves along with the insertion.
  const Case cases[] = {
      {1000, 0, 100, 200, false, false, 900}, {150, 0, 100, 200, false, false, 100},
      {150, 50, 100, 200, true, false, 125},  {150, 50, 100, 200, false, false, 150},
      {50, 0, 100, 200, false, false, 50},    {100, 30, 100, 100, false, true, 130},
      {100, 30, 100, 100, false, false, 100}, {300, 50, 100, 200, false, false, 250},
      {10, 5, 0, 100, false, false, 10},      {150, 500, 100, 200, true, false, 350},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CX::GetNewPosition(c.p, c.n, c.s, c.e, c.scale, c.after), c.expect)
        << c.p << " " << c.n << " " << c.s << " " << c.e;
  SystemLogCapture log;
  // With the end before the start the position comes back unchanged and the error is only logged.
  EXPECT_EQ(CX::GetNewPosition(7, 0, 200, 100, false, false), 7);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].find("[ ERROR into CXNumericalUtilities::GetNewPosition] failed"), std::string::npos);
}

TEST(CXNumericalKeys, CharacterTests) {
  // Both codes share the low byte 0x1B, so the tests must look at the high byte as well to tell
  // them apart.
  EXPECT_TRUE(CX::IsEditingKey(0x471B));
  EXPECT_FALSE(CX::IsEditingKey(0x351B));
  EXPECT_TRUE(CX::IsTerminatingKey(0x351B));
  EXPECT_TRUE(CX::IsArrowKey(0x011C));
  EXPECT_TRUE(CX::IsNavigationKey(12));
  EXPECT_TRUE(CX::IsControlChar(127));
  EXPECT_TRUE(CX::IsPrintableChar('a'));
  EXPECT_TRUE(CX::IsLetterChar('Z'));
  EXPECT_FALSE(CX::IsLetterChar('1'));
  EXPECT_TRUE(CX::IsSignChar('-'));
  // The counter is shared by the whole process, so only the step between two calls can be checked,
  // not its starting value.
  const int32_t first = CX::NextGlobalCount();
  EXPECT_EQ(CX::NextGlobalCount(), first + 1);
}

TEST(CXMemoryUtilities, AllocateAndDispose) {
  // An invalid non-null value shows that a refused allocation still resets the caller's pointer to
  // null.
  float** a = reinterpret_cast<float**>(1);
  EXPECT_EQ(CXMemoryUtilities::AllocateBufferArray(&a, 0, 8), kCXErrAsrt);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(CXMemoryUtilities::AllocateBufferArray(nullptr, 1, 8), kCXErrNilP);
  ASSERT_EQ(CXMemoryUtilities::AllocateBufferArray(&a, 2, 8), 0);
  EXPECT_EQ(a[1][7], 0.f);
  EXPECT_EQ(CXMemoryUtilities::DisposeBufferArray(&a, 2), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(CX::ZeroBufferArray(nullptr, 1, 1, 0), kCXErrParam);
}

// Channel -1 uses the inputs together: mono goes to every output, several inputs are summed into a
// single output, and otherwise channels are copied one to one. Surplus inputs are dropped and
// surplus outputs get silence. A channel from 0 up sends that input to every output; 3 of 3 and -7
// are rejected.
TEST(CAudioFileMix, ChannelCountsAverageAndErrors) {
  struct Case {
    uint32_t in, out;
    int32_t channel;
    bool average, accumulate;
    std::vector<float> expect;  // first sample of each output channel, from all 10s
    OSStatus status;
  };
  // Input channel c holds c + 1.
  const Case cases[] = {
      {2, 2, -1, false, false, {1, 2}, 0},
      {2, 2, -1, false, true, {11, 12}, 0},
      {1, 3, -1, false, false, {1, 1, 1}, 0},
      {2, 1, -1, false, false, {3}, 0},
      {2, 1, -1, true, false, {1.5f}, 0},
      {2, 1, -1, true, true, {11.5f}, 0},
      {3, 1, -1, false, false, {6}, 0},
      {3, 1, -1, true, false, {2}, 0},  // the mean, never silence
      {4, 1, -1, true, true, {12.5f}, 0},
      {3, 2, -1, false, false, {1, 2}, 0},
      {2, 3, -1, false, false, {1, 2, 0}, 0},
      {2, 3, -1, false, true, {11, 12, 10}, 0},
      {3, 2, 2, false, false, {3, 3}, 0},
      {3, 2, 3, false, false, {10, 10}, kCXErrParam},
      {3, 2, -7, false, false, {10, 10}, kCXErrParam},
      {0, 2, -1, false, false, {10, 10}, kCXErrParam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in << "->" << c.out << " ch " << c.channel << " avg " << c.average << " acc "
                                      << c.accumulate);
    std::vector<std::vector<float>> in{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The outputs start at 10, so accumulation is visible: the mean of 1 to 4 is 2.5 and gives
    // 12.5. Rejected calls must leave the 10s alone.
    std::vector<std::vector<float>> out(4, std::vector<float>(2, 10.f));
    const float* ip[] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* op[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    SystemLogCapture log;
    EXPECT_EQ(CAudioFile::MixBufferArray(ip, op, 2, c.in, c.out, c.channel, c.average, c.accumulate), c.status);
    // Index 1 is the second of the two frames, so a mix that stops after the first would fail.
    for (size_t ch = 0; ch < c.expect.size(); ++ch) EXPECT_EQ(out[ch][1], c.expect[ch]) << ch;
    EXPECT_EQ(log.lines().empty(), c.status == 0);
  }
  float* none[] = {nullptr};
  EXPECT_EQ(CAudioFile::MixBufferArray(nullptr, none, 1, 1, 1, -1, false, false), kCXErrNilP);
  // With no frames to mix, the null input is accepted; with one frame, as above, it is an error.
  EXPECT_EQ(CAudioFile::MixBufferArray(nullptr, none, 0, 1, 1, -1, false, false), 0);
}

}  // namespace
