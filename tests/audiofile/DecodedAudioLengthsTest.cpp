// Lossy and lossless compressed files open with exactly the audio their
// container declares (ffprobe's stream duration, the LAME tag's length), their
// first sample where the source's is; a decoded copy too big for the
// temporary folder is refused before it starts, one that runs out of room is
// stopped, and nothing is left behind either way.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "audiofile/XAudioFileOpenCheck.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "support/DamagedEncodedFiles.h"
#include "support/EncodedFixtures.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using brevtest::RunCommand;

struct Opened {
  double rate = 0;
  uint64_t frames = 0;
  std::vector<float> left;
};

Opened openLeft(const std::string& path) {
  Opened o;
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  if (!f) return o;
  o.rate = f->sampleRate();
  o.frames = f->numOfFrames();
  const uint32_t channels = f->numOfChannels();
  std::vector<std::vector<float>> ch(channels, std::vector<float>(o.frames));
  std::vector<float*> p;
  for (auto& c : ch) p.push_back(c.data());
  uint32_t got = 0;
  f->readSync(p.data(), channels, uint32_t(o.frames), 0, &got, false);
  ch[0].resize(got);
  o.left = std::move(ch[0]);
  f->dispose();
  return o;
}

// The left channel of a file, through libsndfile.
std::vector<float> sourceLeft(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> all(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  std::vector<float> left(size_t(info.frames));
  for (size_t i = 0; i < left.size(); ++i) left[i] = all[i * size_t(info.channels)];
  return left;
}

// The shift of `decoded` against `source` (positive: late) that matches them
// best over a stretch of the sweep, within ±range frames.
int bestLag(const std::vector<float>& source, const std::vector<float>& decoded, int range) {
  const size_t from = 8192, n = 16384;
  int best = 0;
  double bestScore = -1e300;
  for (int lag = -range; lag <= range; ++lag) {
    double score = 0;
    for (size_t i = from; i < from + n && i + size_t(range) < decoded.size() && i + size_t(range) < source.size(); ++i)
      score += double(source[i]) * double(decoded[size_t(int64_t(i) + lag)]);
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

class DecodedAudioLengths : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
  // A rising sweep, so that a shift shows (made at its own rate: sox counts samples at the input's).
  std::string sweep(const std::string& name, const std::string& rate, const std::string& frames) {
    const std::string path = dir_.file(name);
    EXPECT_EQ(RunCommand("sox -r " + rate + " -n -c 2 -b 16 '" + path + "' synth " + frames +
                         "s sine 100-4000 vol 0.5 2>/dev/null"),
              0);
    return path;
  }
  void TearDown() override { DecodedAudioFile::setFreeSpaceQuery(nullptr); }
};

}  // namespace

TEST_F(DecodedAudioLengths, EachOpensWithTheDeclaredFramesItsFirstSampleWhereTheSourcesIs) {
  struct Case {
    const char* name;
    const char* rate;
    const char* frames;
    const char* encode;  // {in} and {out}
    // ffprobe's stream duration is the audio's length (for MP3 and Opus it
    // counts the padding or the pre-skip: theirs is the source's).
    bool declaredByFfprobe;
  };
  const std::vector<Case> cases = {
      {"3s.m4a", "44100", "132300", "ffmpeg -v error -y -i {in} -c:a aac -b:a 128k {out}", true},
      {"40s.m4a", "44100", "1764000", "ffmpeg -v error -y -i {in} -c:a aac -b:a 96k {out}", true},
      {"odd.m4a", "44100", "50017", "ffmpeg -v error -y -i {in} -c:a aac -b:a 128k {out}", true},
      {"48k.m4a", "48000", "96000", "ffmpeg -v error -y -i {in} -c:a aac -b:a 128k {out}", true},
      {"alac.m4a", "44100", "132301", "ffmpeg -v error -y -i {in} -c:a alac {out}", true},
      {"lame.mp3", "44100", "132300", "lame --quiet -b 192 {in} {out}", false},
      {"tune.ogg", "44100", "132300", "ffmpeg -v error -y -i {in} -c:a libvorbis {out}", true},
      {"tune.opus", "48000", "144000", "ffmpeg -v error -y -i {in} -c:a libopus -b:a 128k {out}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = sweep(std::string(c.name) + ".wav", c.rate, c.frames);
    const std::string out = dir_.file(c.name);
    std::string command = c.encode;
    command.replace(command.find("{in}"), 4, "'" + source + "'");
    command.replace(command.find("{out}"), 5, "'" + out + "'");
    ASSERT_EQ(RunCommand(command), 0) << command;
    // An M4A file declares its length in the movie's milliseconds: ffmpeg rounds the source's to them.
    uint64_t frames = std::stoull(c.frames);
    if (c.declaredByFfprobe) {
      const int64_t declared = brevtest::ffprobeStream(out).declaredFrames;
      EXPECT_LE(std::llabs(declared - int64_t(frames)), std::stoll(c.rate) / 1000);
      frames = uint64_t(declared);
    }
    EXPECT_EQ(XAudioFileOpenCheck::check(out).verdict(), XAudioFileOpenCheck::Verdict::readable);
    const Opened o = openLeft(out);
    EXPECT_EQ(o.rate, std::stod(c.rate));
    EXPECT_EQ(o.frames, frames);
    ASSERT_EQ(o.left.size(), frames);
    // Where the source's is; libopus puts its own a frame early, and ffmpeg's decoding shows it too.
    const std::vector<float> theirs = brevtest::ffmpegDecoding(out);
    std::vector<float> theirLeft(theirs.size() / 2);
    for (size_t i = 0; i < theirLeft.size(); ++i) theirLeft[i] = theirs[2 * i];
    const int lag = bestLag(sourceLeft(source), o.left, 2048);
    EXPECT_EQ(lag, bestLag(sourceLeft(source), theirLeft, 2048));
    EXPECT_EQ(lag, std::strstr(c.name, ".opus") ? -1 : 0);
  }
}

TEST_F(DecodedAudioLengths, AnADTSStreamHasTheDecodersLength) {
  const std::string source = sweep("adts.wav", "44100", "132300");
  const std::string out = dir_.file("tune.aac");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + source + "' -c:a aac -f adts '" + out + "'"), 0);
  const Opened o = openLeft(out);
  EXPECT_EQ(o.frames * 2, brevtest::ffmpegDecoding(out).size());
}

TEST_F(DecodedAudioLengths, ACopyTooBigForTheTemporaryFolderIsRefusedAtOnceAndLeavesNothing) {
  const std::string source = sweep("bomb.wav", "44100", "44100");
  const std::string made = dir_.file("made.m4a");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + source + "' -c:a aac '" + made + "'"), 0);
  // 2,000 chunks of 1,000 packets: 2 G frames, 16 GB as float, in a file of some 40 KB.
  const std::string bomb = dir_.file("bomb.m4a");
  brevtest::writeBytes(bomb, brevtest::mp4Bomb(brevtest::readBytes(made), 2000, 1000));
  EXPECT_LT(fs::file_size(bomb), 60000u);
  EXPECT_EQ(brevtest::ffprobeStream(bomb).declaredFrames, int64_t(2000) * 1000 * 1024);

  const fs::path tmp = dir_.path() / "tmp";
  fs::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return int64_t(1) << 30; });
  const XAudioFileOpenCheck check = XAudioFileOpenCheck::check(bomb);
  unsetenv("TMPDIR");
  EXPECT_TRUE(check.refused());
  EXPECT_EQ(check.code(), OSStatus(ENOSPC));
  EXPECT_EQ(check.reason().rfind("\u201Cbomb.m4a\u201D cannot be opened: its decoded copy (15.3 GB) would not fit in "
                                 "the temporary folder " +
                                     tmp.string() + " (1.0 GB free, 64.0 MB of it kept free).",
                                 0),
            0u)
      << check.reason();
  // Refused from its header (no copy was begun): nothing in the folder.
  EXPECT_TRUE(fs::is_empty(tmp));
  // The same file with room for it is not refused for its size.
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return int64_t(1) << 40; });
  EXPECT_TRUE(XAudioFileOpenCheck::check(made).verdict() == XAudioFileOpenCheck::Verdict::readable);
}

TEST_F(DecodedAudioLengths, ADecodeThatRunsOutOfRoomStopsWithItsReasonAndLeavesNothing) {
  // 60 s of stereo: 21 MB as float.
  const std::string made = dir_.file("long.m4a");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i sine=440:d=60 -ac 2 -c:a aac -b:a 64k '" + made + "'"), 0);
  const fs::path tmp = dir_.path() / "tmp";
  fs::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  struct Case {
    const char* what;
    DecodedAudioFile::FreeSpaceQuery query;
    rlim_t fileLimit;  // 0: none
  };
  static int calls;
  const std::vector<Case> cases = {
      // Room at the start, the folder filled by something else meanwhile.
      {"filled meanwhile", [](int) -> int64_t { return calls++ == 0 ? int64_t(1) << 40 : 0; }, 0},
      // A real failing write: the file system refuses to grow the copy.
      {"write refused", [](int) -> int64_t { return int64_t(1) << 40; }, 4u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    DecodedAudioFile::setFreeSpaceQuery(c.query);
    int fd = -1;
    DecodedAudioInfo info;
    std::string reason;
    OSStatus s;
    {
      std::optional<brevtest::FileSizeLimit> limit;
      if (c.fileLimit) limit.emplace(c.fileLimit);
      s = DecodedAudioFile::decode(made, &fd, &info, &reason);
    }
    EXPECT_EQ(s, OSStatus(ENOSPC));
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(reason, "could not be decoded: the temporary folder " + tmp.string() + " ran out of space");
    EXPECT_TRUE(fs::is_empty(tmp));
  }
  // An Ogg stream that lost its end is counted by decoding it into a copy
  // when it opens: the same stop. The open check, on the window's thread,
  // looks at its first block only and finds it truncated.
  const std::string ogg = dir_.file("long.ogg");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i sine=440:d=8 -ac 2 -c:a libvorbis '" + ogg + "'"), 0);
  fs::resize_file(ogg, fs::file_size(ogg) / 2);
  DecodedAudioFile::setFreeSpaceQuery([](int) -> int64_t { return 0; });
  std::unique_ptr<SndAudioFile> opened;
  EXPECT_EQ(SndAudioFile::open(ogg, 1, 0, &opened), OSStatus(ENOSPC));
  EXPECT_EQ(SndAudioFile::decodeRefusal(),
            "could not be decoded: the temporary folder " + tmp.string() + " ran out of space");
  EXPECT_TRUE(fs::is_empty(tmp));
  const XAudioFileOpenCheck check = XAudioFileOpenCheck::check(ogg);
  EXPECT_EQ(check.verdict(), XAudioFileOpenCheck::Verdict::truncated) << check.reason();
  EXPECT_TRUE(fs::is_empty(tmp));
  unsetenv("TMPDIR");
}
