/*
 * Checks the sample-buffer helpers and number conversions by running each on small inputs and
 * comparing results that can be worked out by hand. Multichannel calls take an array of channel
 * pointers, which Channels builds over its own vectors, so a test passes get() and then reads the
 * outcome back from data. The long mix tests compute their expected output with a plain scalar
 * loop and compare whole buffers, which also shows up writes outside the block. Failing calls are
 * judged by the text that a SystemLogCapture holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/XMemoryUtilities.h"
#include "core/XNumericalUtilities.h"
#include "platform/foundation/SystemLog.h"

namespace {

using XN = XNumericalUtilities;

// Owns a few channels of samples and hands out the pointer array.
struct Channels {
  std::vector<std::vector<float>> data;
  // Points into the inner vectors of data, so resizing a channel after construction would leave
  // its entry dangling.
  std::vector<float*> ptrs;
  // The pointers are taken from the member after the move, as d is empty by then.
  explicit Channels(std::vector<std::vector<float>> d) : data(std::move(d)) {
    for (auto& c : data) ptrs.push_back(c.data());
  }
  float** get() { return ptrs.data(); }
};

// The text and the code -50 have to stand on the same log line; two lines holding one each don't
// count.
bool logged(const SystemLogCapture& log, const std::string& text) {
  for (const auto& l : log.lines())
    if (l.find(text) != std::string::npos && l.find("- -50") != std::string::npos) return true;
  return false;
}

// Gain 0 has to write zeros rather than multiply, because NaN times 0 is still NaN and b[1] would
// never compare equal to 0.
TEST(XNumericalUtilitiesGain, ExactShortcutsAndScaling) {
  std::vector<float> b{0.25f, NAN, -1.0f};
  XN::applyGainToMonoBuffer(b.data(), 3, 1.0f);
  EXPECT_TRUE(std::isnan(b[1]));
  XN::applyGainToMonoBuffer(b.data(), 3, 0.0f);
  EXPECT_EQ(b, (std::vector<float>{0.f, 0.f, 0.f}));

  Channels a({{1.f, 2.f}, {1.f, 2.f}});
  const float gains[] = {0.5f, -2.f};
  XN::applyGain(a.get(), 2, 2, gains);
  EXPECT_EQ(a.data[0], (std::vector<float>{0.5f, 1.f}));
  EXPECT_EQ(a.data[1], (std::vector<float>{-2.f, -4.f}));

  // A ramp stops one step short of its end value: from 0 to 1 over 4 frames the step is 0.25 and
  // the last gain is 0.75, so a following block can start at exactly 1.
  std::vector<float> in(4, 1.0f), out(4);
  XN::applyLinearGainToBuffer(in.data(), out.data(), 4, 0.f, 1.f);
  EXPECT_EQ(out, (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f}));
  XN::ramp(out.data(), 4, 1.f, 0.f);
  EXPECT_EQ(out, (std::vector<float>{1.f, 0.75f, 0.5f, 0.25f}));
}

TEST(XNumericalUtilitiesBuffers, ShiftReverseZeroCrossingAndExtremes) {
  std::vector<float> b{1, 2, 3, 4};
  // Shifting by 1 moves the samples up, drops the 4 and puts 0 in front. A shift as long as the
  // buffer changes nothing; it does not clear it.
  XN::shiftForward(b.data(), 4, 1);
  EXPECT_EQ(b, (std::vector<float>{0, 1, 2, 3}));
  XN::shiftForward(b.data(), 4, 4);
  EXPECT_EQ(b, (std::vector<float>{0, 1, 2, 3}));
  XN::reverse(b.data(), 4);
  EXPECT_EQ(b, (std::vector<float>{3, 2, 1, 0}));

  // The index reported is that of the first sample past the sign change: 0.2 to -0.1 gives 2. A
  // first sample of exactly 0 counts as a crossing at 0.
  uint32_t zc = 99;
  const float s[] = {0.5f, 0.2f, -0.1f, 0.3f};
  EXPECT_TRUE(XN::findZeroCrossing(s, 4, &zc));
  EXPECT_EQ(zc, 2u);
  const float z[] = {0.0f, 1.0f};
  EXPECT_TRUE(XN::findZeroCrossing(z, 2, &zc));
  EXPECT_EQ(zc, 0u);
  const float none[] = {0.1f, 0.2f};
  EXPECT_FALSE(XN::findZeroCrossing(none, 2, &zc));

  float mn, mx;
  XN::bufferMinMax(s, 4, &mn, &mx);
  EXPECT_EQ(mn, -0.1f);
  EXPECT_EQ(mx, 0.5f);
  EXPECT_DOUBLE_EQ(XN::clipValue(2.0, -1.f, 1.f), 1.0);
  EXPECT_TRUE(std::isnan(XN::clipValue(NAN, -1.f, 1.f)));

  // The last argument is the source stride: reading every second value skips the 9s, and the
  // return value counts the samples copied, not those passed over.
  const float strided[] = {1, 9, 2, 9, 3, 9};
  float dst[3];
  EXPECT_EQ(XN::copyBuffer(strided, 3, dst, 2), 3u);
  EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{1, 2, 3}));
}

TEST(XNumericalUtilitiesArrays, CopyAccumulateOffsetZeroClip) {
  Channels src({{1, 2, 3}, {4, 5, 6}});
  Channels dst({{1, 1, 1}, {1, 1, 1}});
  // Accumulating adds to what is there: channel 1 holds 1s, so 4, 5, 6 become 5, 6, 7.
  XN::copyBufferArray(src.get(), dst.get(), 2, 3, true);
  EXPECT_EQ(dst.data[1], (std::vector<float>{5, 6, 7}));
  // The offset applies to the source. Source frames 1 and 2 (values 2 and 3) land at destination
  // frames 0 and 1, while frame 2 keeps the 4 left by the accumulating copy.
  XN::copyBufferArray(src.get(), dst.get(), 2, 2, false, 1);
  EXPECT_EQ(dst.data[0], (std::vector<float>{2, 3, 4}));
  XN::zeroBufferArray(dst.get(), 2, 3, 1);
  EXPECT_EQ(dst.data[0], (std::vector<float>{2, 0, 0}));
  XN::zeroBufferArray(nullptr, 2, 3);  // ignored

  Channels c({{-3.f, 0.5f, 2.f}});
  XN::clipSignalArray(c.get(), 1, 3);
  EXPECT_EQ(c.data[0], (std::vector<float>{-1.f, 0.5f, 1.f}));
}

// The clip leaves a block within the bounds as it is and clamps one sample
// outside them wherever it lies in a long block; NaN passes in both.
TEST(XNumericalUtilitiesClip, InsideBlocksStayAndAnyOutsideSampleIsClamped) {
  // The positions take in both ends and the edges of groups of 8 and 64. Since 101 is 12 * 8 + 5,
  // index 100 falls in the remainder after the last full group of 8.
  for (uint32_t at : {0u, 7u, 8u, 63u, 64u, 100u}) {
    std::vector<float> in(101);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 21) / 10.0f - 1.0f;  // -1 .. 1
    in[50] = NAN;
    Channels c({in});
    XN::clipSignalArray(c.get(), 1, uint32_t(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
      // NaN never compares equal, not even to itself, so this sample gets its own isnan check.
      if (i == 50) continue;
      EXPECT_EQ(c.data[0][i], in[i]) << "inside, at " << i;
    }
    EXPECT_TRUE(std::isnan(c.data[0][50]));
    // Odd positions overshoot the upper bound and even ones the lower, so both clamps are
    // exercised. None of the positions is 50, which keeps the NaN in place.
    in[at] = at % 2 ? 3.5f : -2.0f;
    Channels d({in});
    XN::clipSignalArray(d.get(), 1, uint32_t(in.size()));
    EXPECT_EQ(d.data[0][at], at % 2 ? 1.0f : -1.0f) << "outside at " << at;
    EXPECT_TRUE(std::isnan(d.data[0][50]));
  }
}

// One fractional argument is a balance: the first source is weighted by it and the second by the
// rest, so frame 1 is 1 * 0.25 + 2 * 0.75 = 1.75. Two arguments are separate levels that need not
// add up to 1: 1 * 2 + 2 * 0.5 = 3.
TEST(XNumericalUtilitiesMix, BalanceAndLevels) {
  Channels a({{1, 1}}), b({{0, 2}}), out({{9, 9}});
  XN::mixBufferArray(a.get(), b.get(), out.get(), 1, 1, 2, 0.25);
  EXPECT_EQ(out.data[0], (std::vector<float>{0.25f, 1.75f}));
  XN::mixBufferArray(a.get(), b.get(), out.get(), 1, 1, 2, 0.0);
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 2}));
  XN::mixBufferArray(a.get(), b.get(), out.get(), 1, 1, 2, 1.5);  // out of range: nothing
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 2}));
  XN::mixBufferArray(a.get(), b.get(), out.get(), 1, 1, 2, 2.0f, 0.5f);
  EXPECT_EQ(out.data[0], (std::vector<float>{2, 3}));
  // With a single source the output doubles as the second input: 0.5 * 1 + 0.5 * 3 = 2 in frame 1.
  XN::mixBufferArray(a.get(), out.get(), 1, 1, 2, 0.5);
  EXPECT_EQ(out.data[0], (std::vector<float>{1.5f, 2}));
}

// The two-source mixes take the output of a long block to a cache-line
// boundary before their vector loop: every output start within a line and
// lengths short and long get each frame mixed once, the frames around it
// untouched.
TEST(XNumericalUtilitiesMix, TwoSourcesAtEveryOutputAlignment) {
  std::vector<float> a(1100), b(1100);
  // These values times 0.25 and 0.75 are exactly representable as floats, so the results can be
  // compared for equality whatever way the sum is evaluated.
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = float(i + 1);
    b[i] = -0.5f * float(i);
  }
  // A 64-byte line holds 16 floats, so starts 0 to 15 reach each alignment within it. The furthest
  // block ends at 15 + 1000 = 1015, which leaves guard values behind it.
  alignas(64) float out[1200];
  for (uint32_t start = 0; start < 16; ++start) {
    for (uint32_t length : {0u, 1u, 17u, 64u, 511u, 512u, 513u, 1000u}) {
      for (bool byLevels : {false, true}) {
        std::fill(std::begin(out), std::end(out), 99.0f);
        const float* in1[] = {a.data()};
        const float* in2[] = {b.data()};
        float* o[] = {out + start};
        if (byLevels)
          XN::mixBufferArray(in1, in2, o, 1, 1, length, 0.25f, 0.75f);
        else
          XN::mixBufferArray(in1, in2, o, 1, 1, length, 0.25);
        for (uint32_t i = 0; i < std::size(out); ++i) {
          const bool inside = i >= start && i < start + length;
          const float want = inside ? a[i - start] * 0.25f + b[i - start] * 0.75f : 99.0f;
          ASSERT_EQ(out[i], want) << "start " << start << " length " << length << " frame " << i;
        }
      }
    }
  }
}

// Long blocks (those past the first level cache go a cache line per step)
// against the frame-by-frame mix, with the output apart from both inputs, on
// one of them, or overlapping one a few frames off.
TEST(XNumericalUtilitiesMix, LongBlocksApartInPlaceAndOverlapping) {
  // Leaves room for the longest block at the largest offset: 11 + 8197 = 8208 frames.
  constexpr size_t kRoom = 8300;
  enum Place { kApart, kOnFirst, kOnSecond, kAfterFirst, kBeforeFirst };
  for (uint32_t length : {4095u, 4096u, 4111u, 8197u})
    for (Place place : {kApart, kOnFirst, kOnSecond, kAfterFirst, kBeforeFirst})
      for (uint32_t start : {0u, 5u}) {
        std::vector<float> first(kRoom), second(kRoom), apart(kRoom, 99.0f);
        for (size_t i = 0; i < kRoom; ++i) {
          first[i] = float(i % 113) * 0.01f + 0.003f;
          second[i] = -float(i % 71) * 0.02f;
        }
        std::vector<float> wantFirst = first, wantSecond = second, wantApart = apart;
        // Applied once to the expected buffers and once to the real ones, so both mixes have the
        // same overlap. Only kApart uses start; the other places are fixed relative to the inputs,
        // which begin at frame 8.
        auto at = [&](std::vector<float>& f, std::vector<float>& s, std::vector<float>& o) -> float* {
          switch (place) {
            case kApart: return o.data() + start;
            case kOnFirst: return f.data() + 8;
            case kOnSecond: return s.data() + 8;
            // Three frames ahead of the input, so each write changes a sample that is read three
            // frames later: output 0 lands on input 3.
            case kAfterFirst: return f.data() + 11;
            case kBeforeFirst: return f.data() + 5;
          }
          return nullptr;
        };
        float* want = at(wantFirst, wantSecond, wantApart);
        const float* wa = wantFirst.data() + 8;
        const float* wb = wantSecond.data() + 8;
        // Strictly one frame at a time, since want may alias wa or wb. With kAfterFirst, frame 3
        // reads the result of frame 0, and the mix under test has to reproduce that; loading
        // several frames before storing would give other values.
        for (uint32_t i = 0; i < length; ++i) want[i] = wa[i] * 0.3f + wb[i] * 0.7f;

        const float* in1[] = {first.data() + 8};
        const float* in2[] = {second.data() + 8};
        float* o[] = {at(first, second, apart)};
        XN::mixBufferArray(in1, in2, o, 1, 1, length, 0.3f, 0.7f);
        ASSERT_EQ(first, wantFirst) << "length " << length << " place " << place << " start " << start;
        ASSERT_EQ(second, wantSecond) << "length " << length << " place " << place << " start " << start;
        ASSERT_EQ(apart, wantApart) << "length " << length << " place " << place << " start " << start;
      }
}

TEST(XNumericalUtilitiesMix, ChannelCountModes) {
  struct Case {
    uint32_t in, out;
    bool accumulate;
    // Mode 5 addresses the second channel: 2->2 and 1->3 write only that output, and 2->1 takes
    // only that input, giving 2. Mode 6 with two inputs finds no channel and leaves the 9 without
    // logging.
    int32_t mode;
    // When folding to mono in mode 0, gain 0 gives the average (1 + 2) / 2 = 1.5 and gain 1 the
    // full sum 3.
    float gain;
    std::vector<std::vector<float>> expect;  // output after the mix, from all 9s
    // Null demands an empty log, which tells the silent no-ops, such as mode -1, from the refused
    // combinations.
    const char* error;                       // logged text, or null
  };
  // Inputs: channel c holds c + 1 (1, 2, 3).
  const Case cases[] = {
      {2, 2, false, 0, 0, {{1}, {2}}, nullptr},
      {2, 2, true, 0, 0, {{10}, {11}}, nullptr},
      {2, 2, false, 5, 0, {{9}, {2}}, nullptr},
      {2, 2, false, 1, 0, {{9}, {9}}, "wrong mix mode value in mixBufferArray"},
      {1, 2, false, 2, 0, {{1}, {1}}, nullptr},
      {1, 3, false, 5, 0, {{9}, {1}, {9}}, nullptr},
      {2, 1, false, 0, 0, {{1.5f}}, nullptr},
      {2, 1, false, 0, 1, {{3}}, nullptr},
      {3, 1, false, 1, 0, {{2}}, nullptr},
      {2, 1, false, 5, 0, {{2}}, nullptr},
      {2, 1, false, 6, 0, {{9}}, nullptr},
      {2, 1, true, 0, 0, {{9}}, "multichannel to mono kAudioExportMixModeAuto NOT supported"},
      {2, 1, false, 2, 0, {{9}}, "wrong mix mode value"},
      {2, 3, false, 0, 0, {{9}, {9}, {9}}, "n->m or m->n multichannels mixes NOT supported"},
      {2, 2, false, -1, 0, {{9}, {9}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in << "->" << c.out << " mode " << c.mode << " acc " << c.accumulate);
    // Three channels exist on both sides whatever counts the case passes.
    Channels in({{1}, {2}, {3}});
    Channels out({{9}, {9}, {9}});
    // Created anew for each case, so that an earlier case's error can't satisfy or spoil this one.
    SystemLogCapture log;
    XN::mixBufferArray(in.get(), out.get(), c.in, c.out, 1, c.accumulate, c.mode, c.gain);
    for (size_t ch = 0; ch < c.expect.size(); ++ch) EXPECT_EQ(out.data[ch], c.expect[ch]) << ch;
    if (c.error) {
      EXPECT_TRUE(logged(log, c.error));
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

// Both channels receive the fold. Gain 0 averages 0.5 and 0.5 to 0.5, and gain 1 sums them to 1.
TEST(XNumericalUtilitiesMix, MonoModeFoldsAndSpreads) {
  Channels a({{0.5f}, {0.5f}});
  XN::applyMonoMode(a.get(), 2, 1, 0.f);
  EXPECT_EQ(a.data[0][0], 0.5f);
  EXPECT_EQ(a.data[1][0], 0.5f);
  Channels b({{0.5f}, {0.5f}});
  XN::applyMonoMode(b.get(), 2, 1, 1.f);
  EXPECT_EQ(b.data[1][0], 1.0f);

  Channels i({{1, 2}, {3, 4}});
  float inter[4];
  // The result runs frame by frame with the channels alternating: 1, 3, then 2, 4.
  XN::bufferArrayToNotInterleavedBuffer(i.get(), 2, 2, inter);
  EXPECT_EQ(std::vector<float>(inter, inter + 4), (std::vector<float>{1, 3, 2, 4}));
}

TEST(XNumericalUtilitiesNumbers, Conversions) {
  EXPECT_EQ(XN::nearestMultiple(10, 4), 8);
  EXPECT_EQ(XN::nearestMultiple(4, 10), 0);
  EXPECT_EQ(XN::nearestMultiple(10, 0), 0);
  EXPECT_EQ(XN::GCD(12, 18), 6);
  EXPECT_EQ(XN::GCD(7, 0), 7);
  EXPECT_EQ(XN::GCD(0, 5), 5);
  EXPECT_EQ(XN::bits2Bytes(24), 3u);
  EXPECT_EQ(XN::bits2Bytes(12), 2u);
  // The amplitude's sign is dropped before the logarithm: 20 * log10(0.5) is -6.0206. Zero answers
  // the floor of -128 instead of minus infinity.
  EXPECT_NEAR(XN::ampTodB(-0.5), -6.0206, 1e-4);
  EXPECT_EQ(XN::ampTodB(0), -128.0);
  EXPECT_EQ(XN::powTodB(0), -128.0);
  EXPECT_NEAR(XN::powTodB(100), 20.0, 1e-12);
  // The slider's bottom is a hard cut: -96 gives exactly 0, while anything just above it still
  // gives a small gain.
  EXPECT_EQ(XN::gainSliderDBToAmp(-96.0), 0.0);
  EXPECT_GT(XN::gainSliderDBToAmp(-95.9), 0.0);
  EXPECT_NEAR(XN::dBToAmp(-6.0206), 0.5, 1e-5);
  EXPECT_NEAR(XN::ratioToSemitones(2.0), 12.0, 1e-12);
  EXPECT_NEAR(XN::semitonesToRatio(-12.0), 0.5, 1e-12);
  // Zero hertz has no finite period and answers 2^64 instead of dividing by zero.
  EXPECT_EQ(XN::hz2nsec(0), 18446744073709551616.0);
  EXPECT_EQ(XN::hz2nsec(1000), 1e6);
}

TEST(XMemoryUtilities, AllocateZeroedAndFailures) {
  float** a = reinterpret_cast<float**>(1);
  XMemoryUtilities::allocateBufferArray(&a, 3, 16);
  ASSERT_NE(a, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) ASSERT_EQ(a[c][i], 0.f);
  XMemoryUtilities::disposeBufferArray(&a, 3);
  EXPECT_EQ(a, nullptr);

  SystemLogCapture log;
  // A non-null start value proves that the failed call itself sets the pointer to null.
  float** b = reinterpret_cast<float**>(1);
  XMemoryUtilities::allocateBufferArray(&b, 2, 0);
  EXPECT_EQ(b, nullptr);
  XMemoryUtilities::allocateBufferArray(nullptr, 2, 2);
  XMemoryUtilities::disposeBufferArray(nullptr, 2);
  const auto lines = log.lines();
  // Three failing calls log two lines each, so the first line of each pair is at 0, 2 and 4. The
  // number is the four characters read as a big-endian integer: 'asrt' is 0x61737274, or
  // 1634955892.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "[XMemoryUtilities allocateBufferArray] failed - err:'asrt' - 1634955892");
  EXPECT_EQ(lines[2], "[XMemoryUtilities allocateBufferArray] failed - err:'nilP' - 1852402768");
  EXPECT_EQ(lines[4], "[XMemoryUtilities disposeBufferArray] failed - err:'nilP' - 1852402768");
}

}  // namespace
