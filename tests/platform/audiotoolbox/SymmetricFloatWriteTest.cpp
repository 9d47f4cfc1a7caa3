#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audiotoolbox/PackedSampleKernels.h"
#include "platform/audiotoolbox/SymmetricFloatWrite.h"
#include "support/TempDir.h"

namespace {

std::vector<float> readAll(const std::string& path, int frames) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> out(size_t(frames), 99.0f);
  if (f) {
    sf_readf_float(f, out.data(), frames);
    sf_close(f);
  }
  return out;
}

SNDFILE* openWav16(const std::string& path, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  return sf_open(path.c_str(), SFM_WRITE, &info);
}

}  // namespace

// Every value libsndfile reads from an integer file must be written back to
// the same integer, so saving a file many times never changes its samples.
TEST(SymmetricFloatWrite, ReadWriteRoundTripOfIntegerFilesIsExact) {
  struct Case {
    int format;
    int bits;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},  {SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 8},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16}, {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24},
      {SF_FORMAT_CAF | SF_FORMAT_PCM_32, 32},
  };
  brevtest::TempDir dir;
  for (const Case& c : cases) {
    ASSERT_EQ(SymmetricWriteBits(c.format), c.bits);
    const double full = std::ldexp(1.0, c.bits - 1);
    // Steps near zero, both ends of the range, and a few in between. The top
    // of 32-bit data is the largest float below full scale.
    const double top = c.bits == 32 ? 2147483520.0 / full : (full - 1) / full;
    std::vector<float> v = {
        0.0f, float(1 / full), float(-1 / full), -1.0f, float(top), -0.5f, 0.25f, float(-12345 % int64_t(full) / full)};
    const int n = int(v.size());
    const std::string a = dir.file("a.raw"), b = dir.file("b.raw");
    for (const std::string* p : {&a, &b}) {
      SF_INFO info{};
      info.samplerate = 44100;
      info.channels = 1;
      info.format = c.format;
      SNDFILE* f = sf_open(p->c_str(), SFM_WRITE, &info);
      ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
      std::vector<float> tmp = (p == &a) ? v : readAll(a, n);
      EXPECT_EQ(SymmetricWriteFloat(f, c.bits, tmp.data(), n, 1), 0);
      sf_close(f);
    }
    const std::vector<float> first = readAll(a, n), second = readAll(b, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(first[size_t(i)], v[size_t(i)]) << "bits " << c.bits << " value " << i;
      EXPECT_EQ(second[size_t(i)], first[size_t(i)]) << "bits " << c.bits << " value " << i;
    }
  }
}

TEST(SymmetricFloatWrite, OutOfRangeSamplesClipAndNaNIsSilence) {
  brevtest::TempDir dir;
  const std::string p = dir.file("clip.wav");
  SNDFILE* f = openWav16(p, 48000, 2);
  ASSERT_NE(f, nullptr);
  std::vector<float> v = {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
  EXPECT_EQ(SymmetricWriteFloat(f, 16, v.data(), 2, 2), 0);
  sf_close(f);
  SF_INFO in{};
  SNDFILE* g = sf_open(p.c_str(), SFM_READ, &in);
  ASSERT_NE(g, nullptr);
  short s[4] = {};
  ASSERT_EQ(sf_readf_short(g, s, 2), 2);
  sf_close(g);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32768);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 32767);
  EXPECT_EQ(SymmetricWriteBits(SF_FORMAT_WAV | SF_FORMAT_FLOAT), 0);
  EXPECT_EQ(SymmetricWriteBits(SF_FORMAT_FLAC | SF_FORMAT_PCM_16), 16);
}

// The 16-bit path writes shorts itself; its file must hold the very samples
// the float path has libsndfile write: rounding ties to even, clipping, NaN,
// infinities, and silence for a channel the caller does not give. Mono and
// stereo files take the block loops (AVX2 and baseline, a tail of frames
// past their last whole step), other counts the plain loop.
TEST(SymmetricFloatWrite, SixteenBitShortsMatchTheFloatPath) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> left = {0.0f,  0.5f / 32768, 1.5f / 32768,  2.5f / 32768,     -0.5f / 32768, -2.5f / 32768, 0.3f,
                             -0.7f, 1.0f,         -1.0f,         32767.5f / 32768, 2.0f,          -2.0f,         nan,
                             inf,   -inf,         -1.5f / 32768, 3.5f / 32768,     0.123456f};
  std::vector<float> right(left.rbegin(), left.rend());
  const int n = int(left.size());
  brevtest::TempDir dir;
  auto write = [&](const std::string& path, int channels, bool shorts) {
    SNDFILE* f = openWav16(path, 44100, channels);
    ASSERT_NE(f, nullptr);
    if (shorts) {
      const float* planar[] = {left.data(), right.data()};
      std::vector<int16_t> scratch(size_t(n) * size_t(channels));
      EXPECT_EQ(SymmetricWrite16(f, planar, 2, uint32_t(channels), n, scratch.data()), 0);
    } else {
      std::vector<float> inter;
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) inter.push_back(c == 0 ? left[size_t(i)] : c == 1 ? right[size_t(i)] : 0.0f);
      EXPECT_EQ(SymmetricWriteFloat(f, 16, inter.data(), n, channels), 0);
    }
    sf_close(f);
  };
  auto samples = [&](const std::string& path, int channels) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> out(size_t(n) * size_t(channels), 99);
    if (f) {
      EXPECT_EQ(sf_readf_short(f, out.data(), n), n);
      sf_close(f);
    }
    return out;
  };
  for (const int channels : {1, 2, 3}) {
    for (const bool baseline : {false, true}) {
      SCOPED_TRACE(std::to_string(channels) + (baseline ? " channels, baseline" : " channels"));
      UseBaselineSampleKernelsForTesting(baseline);
      const std::string a = dir.file("float.wav"), b = dir.file("shorts.wav");
      write(a, channels, false);
      write(b, channels, true);
      const std::vector<short> x = samples(a, channels), y = samples(b, channels);
      for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(y[i], x[i]) << "sample " << i;
      // Left samples of frames 1 to 3: ties round to even.
      EXPECT_EQ(x[size_t(channels)], 0);      // 0.5
      EXPECT_EQ(x[size_t(channels) * 2], 2);  // 1.5
      EXPECT_EQ(x[size_t(channels) * 3], 2);  // 2.5
      if (channels == 3) {
        EXPECT_EQ(x[2], 0);  // the third channel is silent
      }
    }
  }
  UseBaselineSampleKernelsForTesting(false);
}
