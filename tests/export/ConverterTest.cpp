// The converter's outputs, read back by sox and ffprobe: a rate asked for
// is the rate written, FLAC holds the samples exactly, µ-law follows sox's,
// IMA 4:1 lands in CAF, and a conversion stopped by a full disk leaves the
// old destination byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "export/XAudioFileExporter.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLPCM = uint32_t(FourCharCode("lpcm"));
constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kFLAC = uint32_t(FourCharCode("flac"));

class Converter : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 24 '" + path("in.wav") +
                                      "' synth 1 sine 440 sine 660 vol 0.5"));
  }
  std::string path(const std::string& n) const { return dir_.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(Converter, ARateAskedForIsConvertedAndFLACHoldsTheSamplesExactly) {
  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("48k.wav").get(), kWAVE, kLPCM, 48000, 16, 0), 0);
  EXPECT_EQ(brevtest::soxInfo("-r", path("48k.wav")), 48000);
  EXPECT_EQ(brevtest::soxInfo("-b", path("48k.wav")), 16);
  EXPECT_NEAR(double(brevtest::soxInfo("-s", path("48k.wav"))), 48000.0, 2.0);

  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("x.flac").get(), kFLAC, kFLAC, 0, 0, 0), 0);
  EXPECT_EQ(brevtest::soxFloats(path("x.flac")), brevtest::soxFloats(path("in.wav")));
  EXPECT_EQ(brevtest::soxInfo("-b", path("x.flac")), 24);
}

TEST_F(Converter, MuLawFollowsSoxsAndIMA4IsACAFFileFfprobeReads) {
  // From the same 16-bit samples.
  ASSERT_EQ(0, brevtest::RunCommand("sox -D '" + path("in.wav") + "' -b 16 '" + path("in16.wav") + "' && sox -D '" +
                                    path("in16.wav") + "' -e u-law '" + path("sox.au") + "'"));
  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in16.wav").get(), url("x.au").get(), uint32_t(FourCharCode("NeXT")),
                                                 uint32_t(FourCharCode("ulaw")), 0, 0, 0),
            0);
  // The encoders round at the segment boundaries apart: at most one step
  // of the top segment (256 of 8192) from sox's.
  const std::vector<float> ours = brevtest::soxFloats(path("x.au")), theirs = brevtest::soxFloats(path("sox.au"));
  ASSERT_EQ(ours.size(), theirs.size());
  float worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
  EXPECT_LE(worst, 256.0f / 8192.0f);
  EXPECT_EQ(brevtest::outputOf("sox --i -e '" + path("x.au") + "'"), "u-law\n");

  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("x.caf").get(), uint32_t(FourCharCode("caff")),
                                                 uint32_t(FourCharCode("ima4")), 0, 0, 0),
            0);
  EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=format_name "
                               "-of default=nw=1:nk=1 '" + path("x.caf") + "'"),
            "adpcm_ima_qt\n44100\n2\ncaf\n");
}

TEST_F(Converter, AConversionStoppedByAFullDiskLeavesTheOldFileWhole) {
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 8000 -c 1 '" + path("old.flac") + "' synth 3 whitenoise"));
  const std::vector<char> before = brevtest::bytesOf(path("old.flac"));
  {
    brevtest::FileSizeLimit limit(20000);
    EXPECT_NE(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("old.flac").get(), kFLAC, kFLAC, 0, 0, 0), 0);
  }
  EXPECT_EQ(brevtest::bytesOf(path("old.flac")), before);
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
}
