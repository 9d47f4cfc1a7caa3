// Ogg Vorbis, Opus, M4A (AAC and ALAC) and ADTS files made by ffmpeg, opened
// as physical files: their type, rate, channels and samples against ffmpeg's
// own decoding, their tags in the CD-Text record; and damaged files of each
// kind, which are refused or opened with what they hold, never a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFileOpenCheck.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "support/EncodedFixtures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using brevtest::EncodedFixture;

struct Read {
  uint32_t type = 0;
  uint32_t channels = 0;
  double rate = 0;
  std::vector<float> samples;  // interleaved
};

Read readAll(const std::string& path) {
  Read r;
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  if (!f) return r;
  r.type = f->audioFileType();
  r.channels = f->numOfChannels();
  r.rate = f->sampleRate();
  const uint64_t frames = f->numOfFrames();
  std::vector<std::vector<float>> ch(r.channels, std::vector<float>(frames));
  std::vector<float*> p;
  for (auto& c : ch) p.push_back(c.data());
  uint32_t got = 0;
  f->readSync(p.data(), r.channels, uint32_t(frames), 0, &got, false);
  for (uint32_t i = 0; i < got; ++i)
    for (uint32_t c = 0; c < r.channels; ++c) r.samples.push_back(ch[c][i]);
  f->dispose();
  return r;
}

void cut(const std::string& from, const std::string& to, double share) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::resize_file(to, uintmax_t(double(fs::file_size(from)) * share));
}

class DecodedAudioFiles : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(DecodedAudioFiles, EachKindOpensWithFfmpegsSamplesAndItsTitle) {
  for (const EncodedFixture& f : brevtest::encodedFixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(brevtest::makeEncodedFixture(dir_, f));
    const std::string path = dir_.file(f.name);
    EXPECT_EQ(XAudioFileOpenCheck::check(path).verdict(), XAudioFileOpenCheck::Verdict::readable);
    const Read ours = readAll(path);
    EXPECT_EQ(ours.type, f.fileType);
    EXPECT_EQ(ours.channels, 2u);
    EXPECT_EQ(ours.rate, std::strstr(f.name, ".opus") ? 48000.0 : 44100.0);
    const std::vector<float> theirs = brevtest::ffmpegDecoding(path);
    ASSERT_EQ(ours.samples.size(), theirs.size());
    double worst = 0;
    for (size_t i = 0; i < theirs.size(); ++i)
      worst = std::max(worst, std::fabs(double(ours.samples[i]) - double(theirs[i])) * 32768.0);
    EXPECT_LE(worst, f.toleranceLSB);
    // The chord is there, not silence.
    EXPECT_GT(*std::max_element(ours.samples.begin(), ours.samples.end()), 0.3f);

    Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
    ASSERT_TRUE(XAudioFileID3Tags::read(path, record.get()));
    ASSERT_TRUE(record->cdTextTitle());
    EXPECT_EQ(record->cdTextTitle()->toUTF8(), f.title);
  }
}

TEST_F(DecodedAudioFiles, DamagedFilesAreRefusedOrOpenWithWhatTheyHold) {
  for (const EncodedFixture& f : brevtest::encodedFixtures()) ASSERT_TRUE(brevtest::makeEncodedFixture(dir_, f));
  using Verdict = XAudioFileOpenCheck::Verdict;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::vector<Verdict> verdicts;  // any of these
  };
  auto copyOf = [this](const char* source, double share) {
    return [this, source, share](const std::string& to) { cut(dir_.file(source), to, share); };
  };
  auto garbageAfter = [this](const char* source, size_t keep) {
    return [this, source, keep](const std::string& to) {
      std::vector<char> bytes(keep);
      std::ifstream(dir_.file(source), std::ios::binary).read(bytes.data(), std::streamsize(keep));
      std::mt19937 random(5);
      for (int i = 0; i < 20000; ++i) bytes.push_back(char(random()));
      std::ofstream(to, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
  };
  // Eight seconds of Vorbis, long enough for pages that stay whole in its first half.
  ASSERT_EQ(brevtest::RunCommand("ffmpeg -v error -y -f lavfi -i sine=440:d=8 -ac 2 -c:a libvorbis '" +
                                 dir_.file("long.ogg") + "'"),
            0);
  const std::vector<Verdict> refused = {Verdict::notAudio};
  const std::vector<Case> cases = {
      {"header-only.ogg", copyOf("tune.ogg", 0.02), refused},
      // Its last page gone the length is unknown; the page cut holds nothing whole.
      {"half.ogg", copyOf("tune.ogg", 0.5), refused},
      // Its length is counted by decoding what is there.
      {"long-half.ogg", copyOf("long.ogg", 0.5), {Verdict::truncated}},
      {"header-only.opus", copyOf("tune.opus", 0.02), refused},
      {"half.opus", copyOf("tune.opus", 0.5), refused},
      // ffmpeg puts the sample table after the samples: without it nothing decodes.
      {"half.m4a", copyOf("tune.m4a", 0.5), refused},
      {"half-alac.m4a", copyOf("lossless.m4a", 0.5), refused},
      {"ftyp-then-garbage.m4a", garbageAfter("tune.m4a", 32), refused},
      {"id3-then-garbage.aac", garbageAfter("tune.aac", 200), refused},
      {"one-frame-header.aac", garbageAfter("tune.aac", 7), refused},
      {"half.aac", copyOf("tune.aac", 0.5), {Verdict::readable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    c.make(path);
    const XAudioFileOpenCheck check = XAudioFileOpenCheck::check(path);
    EXPECT_NE(std::find(c.verdicts.begin(), c.verdicts.end(), check.verdict()), c.verdicts.end())
        << int(check.verdict()) << " " << check.reason();
    Ref<XExtAFPhysicalFile> file = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
    EXPECT_EQ(bool(file), !check.refused());
    if (check.refused()) {
      // Named, and called damaged where a decoder knew its kind.
      const bool unknown = std::string(c.name) == "one-frame-header.aac";  // its tag's size is garbage too
      const std::string said = unknown ? " is not an audio file" : " is damaged: ";
      EXPECT_EQ(check.reason().rfind(std::string("\u201C") + c.name + "\u201D" + said, 0), 0u) << check.reason();
      EXPECT_NE(check.code(), 0);
    } else {
      // What opens reads to its end.
      const Read r = readAll(path);
      EXPECT_GT(r.samples.size(), 0u);
    }
    if (file) file->dispose();
  }
  const Read oggHalf = readAll(dir_.file("long-half.ogg"));
  EXPECT_EQ(oggHalf.type, uint32_t(FourCharCode("OggS")));
  EXPECT_GT(oggHalf.samples.size(), 2u * 44100u * 3u);
  EXPECT_LT(oggHalf.samples.size(), 2u * 44100u * 5u);
  // An ADTS stream cut in half holds half the chord.
  const Read half = readAll(dir_.file("half.aac"));
  const Read whole = readAll(dir_.file("tune.aac"));
  EXPECT_NEAR(double(half.samples.size()) / double(whole.samples.size()), 0.5, 0.05);
}

TEST_F(DecodedAudioFiles, ADecodedFileIsNeverOpenedForWriting) {
  const EncodedFixture& aac = brevtest::encodedFixtures()[2];
  ASSERT_TRUE(brevtest::makeEncodedFixture(dir_, aac));
  const std::string path = dir_.file(aac.name);
  const auto before = fs::file_size(path);
  EXPECT_FALSE(XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 3));
  EXPECT_EQ(fs::file_size(path), before);
}
