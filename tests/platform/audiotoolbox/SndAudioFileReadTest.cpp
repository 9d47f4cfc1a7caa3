// Reads through SndAudioFile must give libsndfile's own floats, bit for bit,
// in every container and sample format, whether the samples come straight
// from the data chunk or through libsndfile, at any position and length,
// with or without a read-ahead, and after the file changed on disk.

#include "platform/audiotoolbox/SndAudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "support/TempDir.h"

using brevtest::TempDir;

namespace {

constexpr int64_t kFrames = 20011;

struct FormatCase {
  const char* name;
  int format;
  int channels;
  bool direct;  // whether the samples are taken from the data chunk ourselves
};

std::vector<FormatCase> formatCases() {
  return {
      {"wav_u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true},
      {"wav_16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
      {"wav_24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, true},
      {"wav_32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, true},
      {"wav_float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},
      {"wav_double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, true},
      {"rifx_16", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, true},
      {"wavex_24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, true},
      {"aiff_s8", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, true},
      {"aiff_16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true},
      {"aiff_16_little", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, true},
      {"aiff_24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, true},
      {"aiff_32", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 2, true},
      {"aiff_float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, true},
      {"aiff_double", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 2, true},
      {"caf_16", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, true},
      {"caf_24_little", SF_FORMAT_CAF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 2, true},
      {"caf_float_little", SF_FORMAT_CAF | SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE, 4, true},
      {"w64_16", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, true},
      {"rf64_24", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, true},
      {"au_16", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2, true},
      {"au_float", SF_FORMAT_AU | SF_FORMAT_FLOAT, 1, true},
      // Encoded samples stay with libsndfile.
      {"flac_16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, false},
      {"wav_ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 2, false},
      {"wav_ima", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, false},
  };
}

const char* extension(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_AIFF: return "aiff";
    case SF_FORMAT_CAF: return "caf";
    case SF_FORMAT_W64: return "w64";
    case SF_FORMAT_AU: return "au";
    case SF_FORMAT_FLAC: return "flac";
    default: return "wav";
  }
}

// Every bit pattern is fair for PCM; encoded formats get a signal libsndfile encodes.
void writeFile(const std::string& path, const FormatCase& c, uint32_t seed) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = c.channels;
  info.format = c.format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f) << c.name << ": " << sf_strerror(nullptr);
  // A metadata chunk in front of the samples moves the data chunk.
  sf_set_string(f, SF_STR_COMMENT, "moves the samples along");
  std::mt19937 rng(seed);
  const int sub = c.format & SF_FORMAT_SUBMASK;
  const bool raw = (c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC &&
                   (sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_16 ||
                    sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32);
  if (raw) {
    const int bytes = sub == SF_FORMAT_PCM_16 ? 2 : sub == SF_FORMAT_PCM_24 ? 3 : sub == SF_FORMAT_PCM_32 ? 4 : 1;
    std::vector<uint8_t> b(size_t(kFrames) * size_t(c.channels) * size_t(bytes));
    for (uint8_t& x : b) x = uint8_t(rng());
    ASSERT_EQ(sf_count_t(b.size()), sf_write_raw(f, b.data(), sf_count_t(b.size())));
  } else {
    // Float samples may lie beyond full scale; encoders clip, so those stay inside.
    const bool floats = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    std::uniform_real_distribution<double> d(floats ? -1.5 : -0.99, floats ? 1.5 : 0.99);
    std::vector<double> v(size_t(kFrames) * size_t(c.channels));
    for (double& x : v) x = d(rng);
    // Ones the float conversions must round alike.
    v[0] = 1.0 / 3.0;
    v[1] = -0.0;
    v[2] = 1e-40;
    ASSERT_EQ(kFrames, sf_writef_double(f, v.data(), kFrames));
  }
  // And one behind them, which must never be taken for samples.
  sf_set_string(f, SF_STR_TITLE, "after the samples");
  sf_close(f);
}

// libsndfile's floats of frames [at, at + n), one vector per channel.
std::vector<std::vector<float>> reference(const std::string& path, int64_t at, int64_t n) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_TRUE(f);
  if (!f) return {};
  n = std::max<int64_t>(0, std::min(n, info.frames - at));
  std::vector<float> inter(size_t(n) * size_t(info.channels));
  if (n > 0) {
    EXPECT_EQ(at, sf_seek(f, at, SEEK_SET));
    EXPECT_EQ(n, sf_readf_float(f, inter.data(), n));
  }
  sf_close(f);
  std::vector<std::vector<float>> out(size_t(info.channels), std::vector<float>(size_t(n)));
  for (int64_t i = 0; i < n; ++i)
    for (size_t c = 0; c < out.size(); ++c) out[c][size_t(i)] = inter[size_t(i) * out.size() + c];
  return out;
}

// Reads n frames from `at` as a caller does: read() until done or the end.
std::vector<std::vector<float>> readThrough(SndAudioFile& f, int64_t at, int64_t n) {
  std::vector<std::vector<float>> out(f.numOfChannels(), std::vector<float>(size_t(std::max<int64_t>(n, 0)), 7.0f));
  f.seek(at);
  int64_t done = 0;
  std::vector<float*> ch(out.size());
  while (done < n) {
    for (size_t c = 0; c < ch.size(); ++c) ch[c] = out[c].data() + done;
    uint32_t k = uint32_t(n - done);
    f.read(ch.data(), uint32_t(ch.size()), &k);
    if (k == 0) break;
    done += k;
  }
  for (auto& c : out) c.resize(size_t(done));
  return out;
}

bool sameBits(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t c = 0; c < a.size(); ++c)
    if (a[c].size() != b[c].size() ||
        (!a[c].empty() && std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0))
      return false;
  return true;
}

struct Span {
  int64_t at;
  int64_t n;
};

class SndAudioFileReadTest : public ::testing::TestWithParam<FormatCase> {
protected:
  void SetUp() override {
    path_ = dir_.file(std::string(GetParam().name) + "." + extension(GetParam().format));
    writeFile(path_, GetParam(), 77);
  }
  std::unique_ptr<SndAudioFile> open(int permission = 1) {
    std::unique_ptr<SndAudioFile> f;
    EXPECT_EQ(0, SndAudioFile::open(path_, permission, 0, &f));
    return f;
  }
  TempDir dir_;
  std::string path_;
};

TEST_P(SndAudioFileReadTest, ReadsGiveLibsndfilesFloatsAnywhere) {
  std::unique_ptr<SndAudioFile> f = open();
  ASSERT_TRUE(f);
  EXPECT_EQ(GetParam().direct, f->readsDataDirectly());
  const std::vector<Span> spans = {{0, 1},     {0, 4096},   {5, 5000}, {kFrames - 3, 10}, {kFrames, 5}, {1234, 17000},
                                   {19000, 1}, {777, 4097}, {3, 0},    {kFrames - 1, 1}};
  for (const Span& s : spans)
    EXPECT_TRUE(sameBits(reference(path_, s.at, s.n), readThrough(*f, s.at, s.n))) << s.at << " + " << s.n;
}

TEST_P(SndAudioFileReadTest, ReadAheadServesScatteredPiecesAndReadsOutsideIt) {
  std::unique_ptr<SndAudioFile> f = open();
  ASSERT_TRUE(f);
  f->readAhead(1000, 9000);
  // Forwards with gaps, back inside what was fetched, across the range's end and outside it.
  const std::vector<Span> spans = {{1000, 500}, {1501, 1499}, {2000, 100}, {3001, 1},
                                   {8990, 110}, {100, 200},   {1200, 7000}};
  for (const Span& s : spans)
    EXPECT_TRUE(sameBits(reference(path_, s.at, s.n), readThrough(*f, s.at, s.n))) << s.at << " + " << s.n;
  f->endReadAhead();
  EXPECT_TRUE(sameBits(reference(path_, 1000, 100), readThrough(*f, 1000, 100)));
}

INSTANTIATE_TEST_SUITE_P(Formats, SndAudioFileReadTest, ::testing::ValuesIn(formatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

class SndAudioFileReadChangesTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = dir_.file("plain.wav");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path_.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    std::vector<short> v(size_t(kFrames) * 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = short(i * 37);
    sf_writef_short(f, v.data(), kFrames);
    sf_close(f);
  }
  static void writeFrames(SndAudioFile& f, int64_t at, uint32_t n, float value) {
    if (at >= 0) f.seek(at);
    std::vector<float> l(n, value), r(n, -value);
    const float* ch[2] = {l.data(), r.data()};
    f.write(ch, 2, n);
  }
  TempDir dir_;
  std::string path_;
};

// What one handle writes in place, another handle's next read sees: nothing
// fetched before is served again.
TEST_F(SndAudioFileReadChangesTest, ReadsSeeWhatAnotherHandleWroteInPlace) {
  std::unique_ptr<SndAudioFile> reader, writer;
  ASSERT_EQ(0, SndAudioFile::open(path_, 1, 0, &reader));
  ASSERT_TRUE(reader->readsDataDirectly());
  const auto before = readThrough(*reader, 0, 3000);
  reader->readAhead(0, 3000);
  readThrough(*reader, 0, 100);
  reader->endReadAhead();
  ASSERT_EQ(0, SndAudioFile::open(path_, 3, 0, &writer));
  writeFrames(*writer, 50, 100, 0.5f);
  ASSERT_EQ(0, writer->close());
  const auto after = readThrough(*reader, 0, 3000);
  EXPECT_FALSE(sameBits(before, after));
  EXPECT_TRUE(sameBits(reference(path_, 0, 3000), after));
  EXPECT_EQ(0.5f, after[0][50]);
}

// A save puts a new file in place; a handle opened before reads on in the
// file it opened, though its first read comes after.
TEST_F(SndAudioFileReadChangesTest, AFileReplacedAfterOpeningIsNotRead) {
  std::filesystem::copy_file(path_, path_ + ".copy");
  std::unique_ptr<SndAudioFile> f;
  ASSERT_EQ(0, SndAudioFile::open(path_, 1, 0, &f));
  const std::string other = dir_.file("other.wav");
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* w = sf_open(other.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(w);
  std::vector<short> v(size_t(kFrames) * 2, 1234);
  sf_writef_short(w, v.data(), kFrames);
  sf_close(w);
  std::filesystem::rename(other, path_);
  EXPECT_TRUE(f->readsDataDirectly());
  EXPECT_TRUE(sameBits(reference(path_ + ".copy", 0, kFrames), readThrough(*f, 0, kFrames)));
}

// A handle that read directly and then writes carries on where its reads left off.
TEST_F(SndAudioFileReadChangesTest, WritingAfterDirectReadsStartsWhereTheReadsEnded) {
  const auto original = reference(path_, 0, kFrames);
  std::unique_ptr<SndAudioFile> f;
  ASSERT_EQ(0, SndAudioFile::open(path_, 3, 0, &f));
  ASSERT_TRUE(f->readsDataDirectly());
  EXPECT_TRUE(sameBits(reference(path_, 1000, 500), readThrough(*f, 1000, 500)));
  EXPECT_EQ(1500, f->tell());
  writeFrames(*f, -1, 100, 0.25f);
  // Reads after the switch to writing come through libsndfile.
  EXPECT_FALSE(f->readsDataDirectly());
  EXPECT_EQ(0.25f, readThrough(*f, 1550, 1)[0][0]);
  ASSERT_EQ(0, f->close());
  const auto now = reference(path_, 0, kFrames);
  ASSERT_EQ(size_t(kFrames), now[0].size());
  for (int64_t i = 0; i < kFrames; ++i) {
    const bool written = i >= 1500 && i < 1600;
    ASSERT_EQ(written ? 0.25f : original[0][size_t(i)], now[0][size_t(i)]) << i;
    ASSERT_EQ(written ? -0.25f : original[1][size_t(i)], now[1][size_t(i)]) << i;
  }
}

// When the switch to writing fails, reads carry on through libsndfile from
// where the direct reads left off.
TEST_F(SndAudioFileReadChangesTest, ReadsAfterAFailedSwitchToWritingContinueInPlace) {
  const auto want = reference(path_, 1500, 10);
  std::unique_ptr<SndAudioFile> f;
  ASSERT_EQ(0, SndAudioFile::open(path_, 3, 0, &f));
  readThrough(*f, 1000, 500);
  // The open file stays readable, but its path no longer leads to a file to write.
  std::filesystem::rename(path_, path_ + ".aside");
  std::filesystem::create_directory(path_);
  EXPECT_THROW(writeFrames(*f, -1, 10, 0.5f), StatusException);
  EXPECT_FALSE(f->readsDataDirectly());
  EXPECT_EQ(1500, f->tell());
  std::vector<float> l(10), r(10);
  float* ch[2] = {l.data(), r.data()};
  uint32_t k = 10;
  f->read(ch, 2, &k);
  ASSERT_EQ(10u, k);
  EXPECT_EQ(want[0], l);
  EXPECT_EQ(want[1], r);
}

// A caller without a buffer for a channel leaves it out; the others are read.
TEST_F(SndAudioFileReadChangesTest, ChannelsWithoutABufferAreSkipped) {
  std::unique_ptr<SndAudioFile> f;
  ASSERT_EQ(0, SndAudioFile::open(path_, 1, 0, &f));
  const auto want = reference(path_, 200, 300);
  std::vector<float> r(300, 9.0f);
  float* ch[2] = {nullptr, r.data()};
  f->seek(200);
  uint32_t k = 300;
  f->read(ch, 2, &k);
  ASSERT_EQ(300u, k);
  EXPECT_EQ(want[1], r);
  std::vector<float> l(300, 9.0f);
  float* one[1] = {l.data()};
  f->seek(200);
  k = 300;
  f->read(one, 1, &k);
  ASSERT_EQ(300u, k);
  EXPECT_EQ(want[0], l);
}

}  // namespace
