/*
 * Checks the converters between integer PCM and float samples against two references: the decoded
 * contents of sound files made by SoX, and fixed values worked out by hand. The 16 and 32 bit
 * tests write a temporary WAV and a raw big-endian copy of it, then convert both ways in native
 * and in big-endian order. The later tests cover saturation, short and zero counts, and a running
 * sum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "SoundFiles.h"
#include "dsp/PCMSampleConverters.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the size checks in the tests then
  // reject.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// memcmp also tells 0.0 from -0.0, which == on floats would not. The sizes are compared first so
// that memcmp stays inside both buffers.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Full-range material: loud noise, a sine that clips, and silence.
const char* kSynth = " synth 0.5 whitenoise synth 0.5 sine mix 440 vol 0.9 pad 0 0.05";

}  // namespace

TEST(PCMSampleConverters, SixteenBitMatchesLibsndfileBothWays) {
  brevtest::TempDir dir;
  const std::string wav = dir.file("x16.wav"), be = dir.file("x16.be"), loud = dir.file("l16.wav");
  ASSERT_TRUE(dsptest::Sox(std::string("-n -r 44100 -c 1 -b 16 -e signed ") + wav + kSynth));
  ASSERT_TRUE(dsptest::Sox(wav + " -t raw -e signed -b 16 -B " + be));
  ASSERT_TRUE(dsptest::Sox("-n -r 44100 -c 1 -b 16 -e signed " + loud + " synth 0.1 square 100 gain -h 6"));
  for (const std::string& path : {wav, loud}) {
    dsptest::SoundFile f;
    ASSERT_TRUE(dsptest::ReadSoundFile(path, f));
    const uint32_t n = uint32_t(f.shorts.size());
    ASSERT_GT(n, 1000u);
    std::vector<float> ours(n);
    Int16ToFloat(f.shorts.data(), ours.data(), n);
    EXPECT_TRUE(SameBits(ours, f.floats)) << path;
    std::vector<int16_t> back(n);
    FloatToInt16(f.floats.data(), back.data(), n);
    // Exact equality can be asked for because a float's 24-bit significand holds every 16-bit
    // sample without loss.
    EXPECT_EQ(back, std::vector<int16_t>(f.shorts.begin(), f.shorts.end())) << path;
  }
  // The big-endian copy of the same samples.
  dsptest::SoundFile f;
  ASSERT_TRUE(dsptest::ReadSoundFile(wav, f));
  const std::vector<uint8_t> bytes = ReadBytes(be);
  ASSERT_EQ(bytes.size(), f.shorts.size() * 2);
  std::vector<float> ours(f.shorts.size());
  Int16BigEndianToFloat(bytes.data(), ours.data(), uint32_t(ours.size()));
  EXPECT_TRUE(SameBits(ours, f.floats));
  std::vector<uint8_t> again(bytes.size());
  FloatToInt16BigEndian(f.floats.data(), again.data(), uint32_t(ours.size()));
  EXPECT_EQ(again, bytes);
}

TEST(PCMSampleConverters, ThirtyTwoBitMatchesLibsndfileBothWays) {
  brevtest::TempDir dir;
  const std::string wav = dir.file("x32.wav"), be = dir.file("x32.be");
  ASSERT_TRUE(dsptest::Sox(std::string("-n -r 44100 -c 1 -b 32 -e signed ") + wav + kSynth));
  ASSERT_TRUE(dsptest::Sox(wav + " -t raw -e signed -b 32 -B " + be));
  dsptest::SoundFile f;
  ASSERT_TRUE(dsptest::ReadSoundFile(wav, f));
  const uint32_t n = uint32_t(f.ints.size());
  std::vector<float> ours(n);
  Int32ToFloat(f.ints.data(), ours.data(), n);
  EXPECT_TRUE(SameBits(ours, f.floats));
  const std::vector<uint8_t> bytes = ReadBytes(be);
  ASSERT_EQ(bytes.size(), size_t(n) * 4);
  std::vector<float> fromBE(n);
  Int32BigEndianToFloat(bytes.data(), fromBE.data(), n);
  EXPECT_TRUE(SameBits(fromBE, f.floats));

  // Back: a float holds 24 bits, so the integers come back to within the
  // float's rounding of each sample, and exactly where they fit.
  std::vector<int32_t> back(n);
  FloatToInt32(f.floats.data(), back.data(), n);
  std::vector<uint8_t> beBack(size_t(n) * 4);
  FloatToInt32BigEndian(f.floats.data(), beBack.data(), n);
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t v = f.ints[i];
    // One float step at the sample's size, at least 1: for v = 2^30 the shift gives 128, the
    // spacing of floats there. The negation is done in 64 bits because -INT32_MIN does not fit in
    // an int32_t.
    const int64_t ulp = std::max<int64_t>(1, (v < 0 ? -v : v) >> 23);
    ASSERT_LE(std::llabs(int64_t(back[i]) - v), ulp) << i;
    int32_t fromBytes;
    // The bytes are widened before the shift; a plain uint8_t would become a signed int, and a set
    // top bit would be shifted into its sign.
    const uint32_t raw = uint32_t(beBack[4 * i]) << 24 | uint32_t(beBack[4 * i + 1]) << 16 |
                         uint32_t(beBack[4 * i + 2]) << 8 | beBack[4 * i + 3];
    std::memcpy(&fromBytes, &raw, 4);
    ASSERT_EQ(fromBytes, back[i]);
    // Converting our result again gives the same float.
    float again;
    Int32ToFloat(&back[i], &again, 1);
    ASSERT_EQ(again, f.floats[i]) << i;
  }
}

TEST(PCMSampleConverters, FixedValuesAndSaturation) {
  const int8_t i8[2] = {-128, 127};
  float f8[2];
  Int8ToFloat(i8, f8, 2);
  EXPECT_EQ(f8[0], -1.0f);
  EXPECT_EQ(f8[1], 0.9921875f);

  // The small negative value shows the rounding. Scaled by 32768 it is about -0.33 and by 128
  // about -0.001, and both become -1, so these formats round down. Scaled by 2^31 it is about
  // -21474.8 and becomes -21474, so 32 bit rounds towards zero.
  struct Case {
    float x;
    int16_t i16;
    int8_t i8;
    int32_t i32;
  } cases[] = {
      {-1.0f, -32768, -128, INT32_MIN},
      {0.5f, 16384, 64, 1073741824},
      {-0.00001f, -1, -1, -21474},
      {0.0f, 0, 0, 0},
      // Beyond full scale: saturate instead of wrapping.
      {1.0f, 32767, 127, INT32_MAX},
      {1.5f, 32767, 127, INT32_MAX},
      {-3.0f, -32768, -128, INT32_MIN},
  };
  for (const Case& c : cases) {
    int16_t s;
    int8_t b;
    int32_t w;
    FloatToInt16(&c.x, &s, 1);
    FloatToInt8(&c.x, &b, 1);
    FloatToInt32(&c.x, &w, 1);
    EXPECT_EQ(s, c.i16) << c.x;
    EXPECT_EQ(b, c.i8) << c.x;
    EXPECT_EQ(w, c.i32) << c.x;
  }
  const uint8_t be[2] = {0x80, 0x00};
  float f;
  Int16BigEndianToFloat(be, &f, 1);
  EXPECT_EQ(f, -1.0f);

  // Counts below a group of four and 0.
  const int16_t s3[3] = {1, -2, 3};
  // The fourth slot is a guard: a converter that rounded its count up to a group of four would
  // overwrite the 9.
  float o3[4] = {9, 9, 9, 9};
  Int16ToFloat(s3, o3, 3);
  EXPECT_EQ(o3[2], 3.0f / 32768.0f);
  EXPECT_EQ(o3[3], 9.0f);
  Int16ToFloat(s3, o3, 0);
  EXPECT_EQ(o3[0], 1.0f / 32768.0f);
}

TEST(PCMSampleConverters, RunningSumContinuesFromTheStoredTotal) {
  float buf[4] = {5, 0, 0, 0};
  const float ones[3] = {1, 1, 1};
  // The total is read from the float just before the output pointer, so that slot must exist: 5
  // there and three ones give 6, 7, 8.
  RunningSum(ones, buf + 1, 3);
  EXPECT_EQ(buf[1], 6.0f);
  EXPECT_EQ(buf[3], 8.0f);
}
