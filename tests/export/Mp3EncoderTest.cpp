// The MP3 encoder, its files read back by ffprobe and decoded by mpg123:
// every routing of channels for mono and stereo sources at two rates, CBR
// and VBR; the tags; and the refusals that must write nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XForwardedSettings.h"
#include "export/XLame_mp3.h"
#include "platform/corefoundation/CfString.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Encodes sources made by sox with XLame_mp3's exportAsMP3, then examines the files with ffprobe
// and decodes them with mpg123. The decoded sound is compared with the source for its shape and
// length, and for its level with a reference that the lame program makes from the same signal. The
// encoder's settings are static, so the fixture resets them before and after each test. Further
// tests cover tags, refused exports and the overwriting of an old file.
std::string probe(const std::string& path, const char* entries) {
  return brevtest::outputOf("ffprobe -v error -select_streams a:0 -show_entries " + std::string(entries) +
                            " -of default=nw=1 '" + path + "'");
}

// Returns the value of the first line that starts with the key: "channels" in
// "codec_name=mp3\nchannels=2" gives "2". Requiring a line start keeps a key from matching the end
// of a longer one. A missing key and an empty value both give an empty string.
std::string field(const std::string& text, const std::string& key) {
  std::smatch m;
  return std::regex_search(text, m, std::regex("(^|\\n)" + key + "=([^\\n]*)")) ? m[2].str() : std::string();
}

// One channel of interleaved samples.
std::vector<float> channel(const std::vector<float>& v, size_t channels, size_t c) {
  std::vector<float> out;
  // Starts at the wanted channel and steps over whole frames: with two channels, channel 1 takes
  // samples 1, 3, 5 and so on.
  for (size_t i = c; i < v.size(); i += channels) out.push_back(v[i]);
  return out;
}

// Compares shape and not loudness: 1 means equal up to a positive factor. Only the length common
// to both counts, and a silent signal gives 0 instead of a division by zero.
double correlation(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Takes the logarithm of the mean square, which makes the factor 10 and not 20. A sine of
// amplitude 0.5 has a mean square of 0.125 and so gives about -9.03 dB.
double rmsDb(const std::vector<float>& v) {
  double s = 0;
  for (float x : v) s += double(x) * x;
  return 10.0 * std::log10(s / double(v.size()));
}

class Mp3Encoder : public ::testing::Test {
protected:
  // The settings live in static members and would otherwise pass from one test to the next; the
  // reset in TearDown protects whatever runs after this fixture.
  void SetUp() override { XLame_mp3::resetToFactorySettings(); }
  void TearDown() override { XLame_mp3::resetToFactorySettings(); }
  std::string path(const std::string& n) const { return dir_.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  // A file that exists, empty: the encoder writes into it.
  Ref<CfURL> emptyFile(const std::string& n) const {
    // Opening for output also empties a file that is already there, so out.mp3 can be used again
    // for every row of the routing table.
    std::ofstream(path(n)).flush();
    return url(n);
  }
  static int sox(const std::string& args) { return brevtest::RunCommand("sox " + args + " 2>/dev/null"); }
  // Opens the source, creates the empty destination and runs a single export with whatever
  // settings are in force. Selection, record and error may be null, and the tests use all three
  // that way.
  bool encode(const std::string& source, const std::string& dest, const XAudioSelection* selection,
              const XAudioCDTextRecord* record = nullptr, Ref<XError>* error = nullptr) {
    Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(url(source).get(), 1);
    EXPECT_TRUE(reader);
    if (!reader) return false;
    const bool ok = XLame_mp3::lame_mp3()->exportAsMP3(emptyFile(dest).get(), reader.get(), selection, record, error);
    // The reader is disposed of after a refusal as well as after a success.
    reader->dispose();
    return ok;
  }

  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(Mp3Encoder, EachRoutingDecodesToTheRoutedSignalAtItsLevelAndLength) {
  // An expected value of -2, which some rows use, means that left and right stay separate, each in
  // its own decoded channel.
  struct Case {
    // A channelCode of 0 or 1 picks one channel of the source, and -1 takes them all. The row {2,
    // 44100, 0, 0, 1, 1} thus asks for a stereo file that carries the source's second channel on
    // both sides.
    int channels, rate, vbr, mpegMode, channelCode;
    // The source channel each decoded channel must carry; -1 the mix.
    int expected;
  };
  // Mode 0 is stereo, 3 mono, 4 (the factory's) the source's own channels.
  const Case cases[] = {
      {1, 44100, 0, 0, -1, 0},  {1, 48000, 4, 3, -1, 0},  {1, 44100, 0, 3, -1, 0}, {2, 44100, 0, 0, -1, -2},
      {2, 48000, 4, 0, -1, -2}, {2, 44100, 0, 0, 1, 1},   {2, 48000, 0, 3, 1, 1},  {2, 44100, 4, 0, 0, 0},
      {2, 44100, 0, 3, 0, 0},   {2, 48000, 0, 3, -1, -1}, {1, 44100, 0, 4, -1, 0}, {2, 44100, 0, 4, -1, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("channels " + std::to_string(c.channels) + " rate " + std::to_string(c.rate) + " vbr " +
                 std::to_string(c.vbr) + " mode " + std::to_string(c.mpegMode) + " code " +
                 std::to_string(c.channelCode));
    const std::string src = "src" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav";
    const double seconds = 2.0;
    // The two stereo tones are far apart, so the channels hardly correlate: swapped channels, or a
    // mix in place of a single one, would fall well below the 0.99 required later.
    const std::string synth = c.channels == 1 ? "synth 2 sine 440 vol 0.5" : "synth 2 sine 300 sine 1700 vol 0.5";
    ASSERT_EQ(0, sox("-n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 " + path(src) +
                     " " + synth));
    // Both settings stay in force until they are changed, so every row sets them anew and does not
    // depend on the row before.
    XLame_mp3::setLameDefaultVBRType(c.vbr);
    XLame_mp3::setLameDefaultMPEGMode(c.mpegMode);
    const uint64_t frames = uint64_t(seconds * c.rate);
    Ref<XAudioSelection> selection = makeRef<XAudioSelection>(c.channelCode, 0, frames);
    ASSERT_TRUE(encode(src, "out.mp3", selection.get()));

    // Mode 3 gives one channel, and so does mode 4 with a mono source; the rest give two. A mono
    // source in mode 0 therefore becomes a stereo file.
    const int outChannels = c.mpegMode == 3 || (c.mpegMode == 4 && c.channels == 1) ? 1 : 2;
    const std::string info =
        probe(path("out.mp3"), "stream=codec_name,sample_rate,channels,start_time:format=duration");
    EXPECT_EQ(field(info, "codec_name"), "mp3");
    EXPECT_EQ(field(info, "sample_rate"), std::to_string(c.rate));
    EXPECT_EQ(field(info, "channels"), std::to_string(outChannels));
    // ffprobe counts every frame from the encoder's delay on (its start
    // time): within one frame of the source, VBR included.
    const std::string duration = field(info, "duration"), startTime = field(info, "start_time");
    // std::stod throws on an empty string, so a missing field has to end the test here with a
    // readable message.
    ASSERT_FALSE(duration.empty());
    ASSERT_FALSE(startTime.empty());
    // The start time is subtracted because it is part of the reported duration. One frame is 1152
    // / 44100, about 0.026 seconds.
    EXPECT_NEAR(std::stod(duration) - std::stod(startTime), seconds, 1152.0 / c.rate);

    // The Info/VBR frame tells mpg123 the delay and padding: the decoded
    // stream is exactly as long as the source, sample-aligned.
    ASSERT_EQ(0, brevtest::RunCommand("mpg123 -q -w '" + path("dec.wav") + "' '" + path("out.mp3") + "'"));
    const std::vector<float> decoded = brevtest::soxFloats(path("dec.wav"));
    const std::vector<float> source = brevtest::soxFloats(path(src));
    const size_t decodedChannels = size_t(brevtest::soxInfo("-c", path("dec.wav")));
    // Asserted before the samples are divided into channels, because a wrong count would mix up
    // everything that follows.
    ASSERT_EQ(decodedChannels, size_t(outChannels));
    EXPECT_EQ(decoded.size() / decodedChannels, frames);

    // The level reference: the routed signal made by sox, through lame
    // with the same settings (the codec itself takes a little level off).
    const char* remix = c.expected == 0    ? " remix 1"
                        : c.expected == 1  ? " remix 2"
                        : c.expected == -1 ? " remix 1v0.5,2v0.5"
                                           : "";
    // For the mix, sox adds half of each channel, the same 0.5 that the expected signal uses
    // below. For -2 the remix is empty and the file passes through as it is.
    ASSERT_EQ(0, sox(path(src) + " " + path("routed.wav") + remix));
    // The mode follows the channels of the exported file and not those of the source: the row {2,
    // 48000, 0, 3, 1, 1} gives "-m m -b 128 -q 2".
    const std::string lameArgs =
        std::string(outChannels == 1 ? "-m m" : "-m s") + (c.vbr ? " -V 4" : " -b 128") + " -q 2";
    // The && joins encoding and decoding in one exit status, so a failure of either program stops
    // the test.
    ASSERT_EQ(0, brevtest::RunCommand("lame --quiet " + lameArgs + " '" + path("routed.wav") + "' '" + path("ref.mp3") +
                                      "' && mpg123 -q -w '" + path("ref.wav") + "' '" + path("ref.mp3") + "'"));
    const std::vector<float> reference = brevtest::soxFloats(path("ref.wav"));
    const size_t referenceChannels = size_t(brevtest::soxInfo("-c", path("ref.wav")));
    for (size_t d = 0; d < decodedChannels; ++d) {
      const std::vector<float> got = channel(decoded, decodedChannels, d);
      std::vector<float> want;
      if (c.expected >= 0) {
        want = channel(source, size_t(c.channels), size_t(c.expected));
      } else if (c.expected == -1) {
        // The literal 2 here and in the last branch relies on the table: rows with -1 or -2 have
        // stereo sources.
        const std::vector<float> l = channel(source, 2, 0), r = channel(source, 2, 1);
        for (size_t i = 0; i < l.size(); ++i) want.push_back((l[i] + r[i]) * 0.5f);
      } else {
        want = channel(source, 2, d);
      }
      // This also catches a shift in time. At 44100 Hz a period of 440 Hz lasts about 100 samples,
      // so three samples of delay already lower the value to about 0.982.
      EXPECT_GE(correlation(got, want), 0.99) << "decoded channel " << d;
      // Correlation ignores loudness, so the level is checked separately. The std::min lets both
      // decoded channels be measured against channel 0 when the reference has just one.
      EXPECT_NEAR(rmsDb(got), rmsDb(channel(reference, referenceChannels, std::min(d, referenceChannels - 1))), 0.3)
          << "decoded channel " << d;
    }
  }
}

TEST_F(Mp3Encoder, TheRecordsTextsBecomeTheTagsAndEmptyOnesAreAbsent) {
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + path("src.wav") + " synth 0.5 sine 440"));
  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  // The accented letter takes two bytes in UTF-8, so a wrong text encoding in the tag would show.
  record->setCdTextTitle(CfString::fromUTF8("Café Song"));
  record->setCdTextPerformer(CfString::fromUTF8("The Players"));
  record->setId3Album(CfString::fromUTF8("First Light"));
  record->setId3Genre(CfString::fromUTF8("Jazz"));
  // This text is set but empty, unlike one that was never set; no comment tag may come of it.
  record->setCdTextMessage(CfString::fromUTF8(""));
  record->setId3Year(1999);
  ASSERT_TRUE(encode("src.wav", "tagged.mp3", nullptr, record.get()));
  const std::string tags =
      brevtest::outputOf("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + path("tagged.mp3") + "'");
  EXPECT_EQ(field(tags, "TAG:title"), "Café Song");
  EXPECT_EQ(field(tags, "TAG:artist"), "The Players");
  EXPECT_EQ(field(tags, "TAG:album"), "First Light");
  EXPECT_EQ(field(tags, "TAG:genre"), "Jazz");
  EXPECT_EQ(field(tags, "TAG:date"), "1999");
  // Searches the whole output, because field() returns an empty string for a tag that is empty as
  // well as for one that is absent.
  EXPECT_EQ(tags.find("TAG:comment"), std::string::npos) << tags;

  // A new record, so the texts checked below can have come only from the file.
  Ref<XAudioCDTextRecord> read = makeRef<XAudioCDTextRecord>();
  ASSERT_TRUE(XAudioFileFactory::loadID3Tag(url("tagged.mp3").get(), read.get()));
  EXPECT_EQ(read->cdTextTitle()->toUTF8(), "Café Song");
  EXPECT_EQ(read->cdTextPerformer()->toUTF8(), "The Players");
  EXPECT_EQ(read->id3Album()->toUTF8(), "First Light");
  EXPECT_EQ(read->id3Year(), 1999);

  // Without a record the stream has no tag at all.
  ASSERT_TRUE(encode("src.wav", "plain.mp3", nullptr));
  std::ifstream f(path("plain.mp3"), std::ios::binary);
  // Filled with zeros, so a file too short to give three bytes can't leave random content that
  // passes for a tag.
  char head[3] = {};
  f.read(head, 3);
  // An ID3v2 tag opens the file with these three letters. The ffprobe check after it covers tags
  // stored elsewhere.
  EXPECT_NE(std::string(head, 3), "ID3");
  EXPECT_EQ(
      brevtest::outputOf("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + path("plain.mp3") + "'"),
      "");
}

TEST_F(Mp3Encoder, RefusalsWriteNothingAndAnOldLongerFileIsCutToTheNewStream) {
  // Three channels are more than an MP3 stream can carry here, so the export must refuse the file.
  ASSERT_EQ(0, sox("-n -r 44100 -c 3 -b 16 " + path("three.wav") + " synth 0.2 sine 440"));
  Ref<XError> error;
  EXPECT_FALSE(encode("three.wav", "three.mp3", nullptr, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrParam);
  EXPECT_EQ(error->domain(), kXErrorDomain);
  EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to export the mp3 file");
  // encode() had already created the destination, so a refusal shows as a file still at zero
  // bytes.
  EXPECT_EQ(fs::file_size(path("three.mp3")), 0u);

  // A destination that does not exist is not made.
  ASSERT_EQ(0, sox("-n -r 44100 -c 1 -b 16 " + path("one.wav") + " synth 0.2 sine 440"));
  Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(url("one.wav").get(), 1);
  ASSERT_TRUE(reader);
  // Calls the exporter directly, because encode() would create the destination first. The same
  // reader serves the successful export below, so this refusal must leave it usable.
  EXPECT_FALSE(XLame_mp3::lame_mp3()->exportAsMP3(url("missing.mp3").get(), reader.get(), nullptr, nullptr, &error));
  EXPECT_EQ(error->code(), kCXErrParam);
  EXPECT_FALSE(fs::exists(path("missing.mp3")));

  // An old file longer than the new stream ends where the stream ends.
  {
    std::ofstream old(path("old.mp3"), std::ios::binary);
    // Fills the old file with 1048576 bytes of x, far more than the new stream needs, so anything
    // not cut off is easy to recognise.
    old << std::string(1 << 20, 'x');
  }
  ASSERT_TRUE(XLame_mp3::lame_mp3()->exportAsMP3(url("old.mp3").get(), reader.get(), nullptr, nullptr, nullptr));
  reader->dispose();
  const auto size = fs::file_size(path("old.mp3"));
  // At 128 kbit/s, 0.2 seconds take about 3200 bytes; the bound leaves ample room for extra frames
  // and still lies far below the old size.
  EXPECT_LT(size, 20000u);
  EXPECT_EQ(field(probe(path("old.mp3"), "stream=codec_name"), "codec_name"), "mp3");
  // tr deletes everything except x, so an empty result means that the last 16 bytes hold nothing
  // of the old filling.
  EXPECT_EQ(brevtest::outputOf("tail -c 16 '" + path("old.mp3") + "' | tr -cd x"), "");
}
