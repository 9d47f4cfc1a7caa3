// A float file holding samples that are not numbers, infinities and values
// far past full scale, exported to every type the export driver offers but
// float: no crash, ffmpeg decodes every result, every decoded value is
// finite, and the fixed-point ones hold 0 for NaN and full scale for the
// others.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "export/XLame_mp3.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t fourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
         uint32_t(uint8_t(c[3]));
}

constexpr int kRate = 44100;
constexpr int kFrames = 44100;
// Frames holding the bad value in both channels, and what a fixed-point
// file holds there (full scale given as +-1).
struct Bad {
  int frame;
  float value, expected;
};
const Bad kBad[] = {{10000, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                    {15000, std::numeric_limits<float>::infinity(), 1.0f},
                    {20000, -std::numeric_limits<float>::infinity(), -1.0f},
                    {25000, 1e30f, 1.0f},
                    {30000, -1e30f, -1.0f}};

class ExportNonFinite : public ::testing::Test {
protected:
  void SetUp() override {
    XLame_mp3::resetToFactorySettings();
    // A quiet tone with the bad samples, written by libsndfile as they are.
    std::vector<float> frames(size_t(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i) frames[2 * i] = frames[2 * i + 1] = 0.25f * std::sin(float(i) * 0.0628f);
    for (const Bad& b : kBad) frames[2 * b.frame] = frames[2 * b.frame + 1] = b.value;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path("bad.wav").c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    ASSERT_EQ(sf_writef_float(f, frames.data(), kFrames), kFrames);
    sf_close(f);
    source_ = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path("bad.wav")).get(), 1);
    ASSERT_TRUE(source_);
  }
  void TearDown() override {
    if (source_) source_->dispose();
    XLame_mp3::resetToFactorySettings();
  }
  std::string path(const std::string& n) const { return dir_.file(n); }
  // The file decoded by ffmpeg to interleaved stereo floats.
  std::vector<float> decoded(const std::string& name) const {
    const std::string raw = path(name + ".f32");
    EXPECT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -i '" + path(name) + "' -ac 2 -f f32le '" + raw + "'"));
    const std::vector<char> bytes = brevtest::bytesOf(raw);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
  }

  brevtest::TempDir dir_;
  Ref<XExtAFPhysicalFile> source_;
};

}  // namespace

TEST_F(ExportNonFinite, EveryTypeButFloatWritesNumbersWithinFullScale) {
  struct Case {
    const char* file;
    uint32_t type, format;
    int32_t bits;      // for PCM and FLAC; 0 otherwise
    double tolerance;  // of a fixed-point file at the bad frames; < 0: an encoded one
    int32_t vbr = -1;  // MP3: the VBR type (0 constant bit rate)
    uint32_t channels = 2;
  };
  const uint32_t lpcm = fourCC("lpcm");
  const uint32_t wave = fourCC("WAVE"), aiff = fourCC("AIFF"), caf = fourCC("caff"), mp3 = fourCC("MPG3");
  const Case cases[] = {
      {"w8.wav", wave, lpcm, 8, 1.0 / 128},
      {"w16.wav", wave, lpcm, 16, 1.0 / 32768},
      {"w24.wav", wave, lpcm, 24, 1e-6},
      {"w32.wav", wave, lpcm, 32, 1e-6},
      {"a8.aif", aiff, lpcm, 8, 1.0 / 128},
      {"a16.aif", aiff, lpcm, 16, 1.0 / 32768},
      {"a24.aif", aiff, lpcm, 24, 1e-6},
      {"a32.aif", aiff, lpcm, 32, 1e-6},
      {"c16.caf", caf, lpcm, 16, 1.0 / 32768},
      {"c24.caf", caf, lpcm, 24, 1e-6},
      {"c32.caf", caf, lpcm, 32, 1e-6},
      {"f16.flac", fourCC("flac"), fourCC("flac"), 16, 1.0 / 32768},
      {"f24.flac", fourCC("flac"), fourCC("flac"), 24, 1e-6},
      // G.711's largest step near full scale is 1024 of 32768.
      {"u.au", fourCC("NeXT"), fourCC("ulaw"), 0, 1024.0 / 32768},
      {"al.au", fourCC("NeXT"), fourCC("alaw"), 0, 1024.0 / 32768},
      {"a.m4a", fourCC("m4af"), fourCC("aac "), 0, -1},
      {"a.m4b", fourCC("m4bf"), fourCC("aac "), 0, -1},
      {"a.mp4", fourCC("mp4f"), fourCC("aac "), 0, -1},
      {"a.aac", fourCC("adts"), fourCC("aac "), 0, -1},
      {"plus.m4a", fourCC("iTn+"), 0, 0, -1},
      {"a.ac3", fourCC("ac-3"), fourCC("ac-3"), 0, -1},
      {"cbr.mp3", mp3, 0, 0, -1, 0},
      {"vbr.mp3", mp3, 0, 0, -1, 4},
      {"mono.mp3", mp3, 0, 0, -1, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.vbr >= 0) XLame_mp3::setLameDefaultVBRType(c.vbr);
    AudioStreamBasicDescription d{};
    if (c.format == lpcm) {
      XFileUtilities::fillASBD(c.type, c.channels, kRate, c.bits, &d);
    } else {
      d.mFormatID = c.format;
      d.mSampleRate = kRate;
      d.mChannelsPerFrame = c.channels;
      d.mBitsPerChannel = uint32_t(c.bits);
    }
    Ref<XError> error;
    const bool exported = XAudioFileFactory::exportAudioFile(
        source_.get(), nullptr, CfURL::fromFilePath(path(c.file)).get(), c.type, &d, nullptr, &error);
    EXPECT_TRUE(exported) << (error ? error->localizedDescription() : std::string());
    if (!exported) continue;
    const std::vector<float> out = decoded(c.file);
    ASSERT_GE(out.size(), size_t(kFrames) * 2 * 9 / 10) << "decoded by ffmpeg";
    size_t notFinite = 0;
    for (float v : out) notFinite += !std::isfinite(v);
    EXPECT_EQ(notFinite, 0u);
    if (c.tolerance < 0) continue;
    ASSERT_EQ(out.size(), size_t(kFrames) * 2);
    for (const Bad& b : kBad)
      for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR(out[size_t(2 * b.frame + ch)], b.expected, c.tolerance) << "frame " << b.frame << " of " << b.value;
  }
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
}

// Every type the export panels list, at 16 bits where a depth applies:
// written, and read back as numbers (Sound Designer II by libsndfile, the
// others by ffmpeg).
TEST_F(ExportNonFinite, EveryWritableTypeReadsBackAsNumbers) {
  Ref<CfArray> writable = XAudioFileFactory::writableAudioFileTypesArray();
  ASSERT_GE(writable->count(), 10u);
  for (size_t i = 0; i < writable->count(); ++i) {
    const auto* n = dynamic_cast<const CfNumber*>(writable->objectAt(i));
    ASSERT_TRUE(n);
    const uint32_t type = uint32_t(n->int64Value());
    const std::string name = "all" + std::to_string(i) + "." + XAudioFileFactory::firstAudioFileExtensionsForType(type);
    SCOPED_TRACE(name);
    AudioStreamBasicDescription d{};
    XFileUtilities::fillASBD(type, 2, kRate, 16, &d);
    Ref<XError> error;
    ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, CfURL::fromFilePath(path(name)).get(), type,
                                                   &d, nullptr, &error))
        << (error ? error->localizedDescription() : std::string());
    std::vector<float> out;
    if (type == fourCC("Sd2f")) {
      SF_INFO info{};
      SNDFILE* f = sf_open(path(name).c_str(), SFM_READ, &info);
      ASSERT_TRUE(f);
      out.resize(size_t(info.frames) * size_t(info.channels));
      sf_readf_float(f, out.data(), info.frames);
      sf_close(f);
    } else {
      out = decoded(name);
    }
    ASSERT_GE(out.size(), size_t(kFrames) * 2 * 9 / 10);
    size_t notFinite = 0;
    for (float v : out) notFinite += !std::isfinite(v);
    EXPECT_EQ(notFinite, 0u);
  }
}
