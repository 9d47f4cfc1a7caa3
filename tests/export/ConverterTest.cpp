// The converter's outputs, read back by sox and ffprobe: the output format
// each combination of format ID, rate and input gives, the log lines and
// results, a rate asked for is the rate written, FLAC holds the samples
// exactly, µ-law equals sox's byte for byte, IMA 4:1 lands in CAF, a bit
// rate reaches the encoder, and a conversion stopped by a full disk leaves
// the old destination byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "export/XAudioFileExporter.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "support/FileSizeLimit.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Converts sound files with XAudioFileExporter::convertAudioFile and has outside programs judge
// what was written. The fixture has sox make a tone file, in.wav, in a new temporary folder; the
// tests convert it, or files derived from it, and read the outputs back through sox or ffprobe.
// Settings go in as four-character codes and numbers, with 0 leaving a choice to the converter.
// The answer comes back as a result code, the files on disk, the captured system log and, where
// asked for, the status of the step that failed. sox and ffprobe must be on the command path.
constexpr uint32_t kLPCM = uint32_t(FourCharCode("lpcm"));
constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kFLAC = uint32_t(FourCharCode("flac"));

// gtest builds a new fixture object for each test, so dir_ starts out empty and names such as
// x.wav can be used again in another test without meeting an old file.
class Converter : public ::testing::Test {
protected:
  // One second of 24-bit stereo, 44100 frames, with a different tone in each channel. Later checks
  // lean on these numbers: the depth of 24 for FLAC and CAF, and the frame counts after a rate
  // change. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 24 '" + path("in.wav") +
                                      "' synth 1 sine 440 sine 660 vol 0.5"));
  }
  // Shell commands put the result between single quotes, so a name must not contain one.
  std::string path(const std::string& n) const { return dir_.file(n); }
  // Returns an owning reference. In url("x").get() the temporary lives until the whole call
  // expression ends, so the raw pointer stays valid during the conversion.
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(Converter, ARateAskedForIsConvertedAndFLACHoldsTheSamplesExactly) {
  // After the two URLs come file type, format, sample rate, bits per sample and bit rate. Here the
  // rate and the depth are both asked for, and the bit rate is left at 0.
  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("48k.wav").get(), kWAVE, kLPCM, 48000, 16, 0),
            0);
  EXPECT_EQ(brevtest::soxInfo("-r", path("48k.wav")), 48000);
  EXPECT_EQ(brevtest::soxInfo("-b", path("48k.wav")), 16);
  // One second at 44100 Hz should become 48000 frames; the tolerance of two leaves room for
  // rounding at the ends of the resampled stream.
  EXPECT_NEAR(double(brevtest::soxInfo("-s", path("48k.wav"))), 48000.0, 2.0);

  // Rate and depth are 0, so the input's own must be kept: the 24 bits expected below come from
  // in.wav.
  ASSERT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("x.flac").get(), kFLAC, kFLAC, 0, 0, 0), 0);
  // A float has a 24-bit significand and holds a 24-bit sample without rounding, so comparing the
  // vectors for equality tests the samples themselves, their number and their order.
  EXPECT_EQ(brevtest::soxFloats(path("x.flac")), brevtest::soxFloats(path("in.wav")));
  EXPECT_EQ(brevtest::soxInfo("-b", path("x.flac")), 24);
}

TEST_F(Converter, MuLawFollowsSoxsAndIMA4IsACAFFileFfprobeReads) {
  // Sox's µ-law bytes, behind headers of their own sizes, from 16-bit,
  // 24-bit and float samples (a sweep and a ramp through every level).
  auto data = [](const std::vector<char>& au) {
    EXPECT_GE(au.size(), 24u);
    // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and fill the upper bits of the offset.
    const auto byte = [&au](size_t i) { return uint32_t(uint8_t(au[i])); };
    // Bytes 4 to 7 of an AU header give the start of the sound data, high byte first: 0, 0, 0, 32
    // means that the data begins at byte 32. Headers of different lengths therefore drop out of
    // the comparison.
    const size_t offset = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
    // An offset beyond the end of the file is clamped to its size, which gives an empty vector
    // instead of an iterator past the end.
    return std::vector<char>(au.begin() + std::ptrdiff_t(std::min(offset, au.size())), au.end());
  };
  // 8.192 seconds at 8000 Hz are 65536 samples, and one period at 0.125 Hz takes 64000 of them, so
  // the sawtooth runs through its full cycle.
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 8000 -c 1 -b 16 '" + path("ramp.wav") + "' synth 8.192 sawtooth 0.125"));
  // -D switches off sox's dither. The random noise it adds would make the 16-bit samples, and so
  // the encoded bytes, depend on more than the input.
  ASSERT_EQ(0, brevtest::RunCommand("sox -D '" + path("in.wav") + "' -b 16 '" + path("in16.wav") + "'"));
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 32 -e float '" + path("inf.wav") +
                                    "' synth 1 sine 20-20000 sine 300 vol 0.9"));
  for (const char* in : {"ramp.wav", "in.wav", "in16.wav", "inf.wav"}) {
    SCOPED_TRACE(in);
    // Both encoders start from the same input file, and without dither sox's answer is repeatable,
    // which a byte comparison needs.
    ASSERT_EQ(0, brevtest::RunCommand("sox -D '" + path(in) + "' -e u-law '" + path("sox.au") + "'"));
    ASSERT_EQ(XAudioFileExporter::convertAudioFile(url(in).get(), url("x.au").get(), uint32_t(FourCharCode("NeXT")),
                                                   uint32_t(FourCharCode("ulaw")), 0, 0, 0),
              0);
    const std::vector<char> ours = data(brevtest::bytesOf(path("x.au")));
    const std::vector<char> theirs = data(brevtest::bytesOf(path("sox.au")));
    ASSERT_EQ(ours.size(), theirs.size());
    // Two empty data parts would also be equal. The shortest input gives 65536 bytes and the
    // stereo ones 88200, so the bound lies below them all and still rules out an empty result.
    ASSERT_GT(ours.size(), 44000u);
    // Counting the differing bytes gives one number in a failure report instead of a message for
    // every sample.
    size_t apart = 0;
    for (size_t i = 0; i < ours.size(); ++i) apart += ours[i] != theirs[i];
    EXPECT_EQ(apart, 0u);
  }
  // x.au is overwritten in each pass and now holds the conversion of the last input, inf.wav;
  // hence 44100 and not the ramp's 8000. With nk=1 ffprobe prints bare values, the stream's before
  // the container's.
  EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name,sample_rate:format=format_name "
                               "-of default=nw=1:nk=1 '" +
                               path("x.au") + "'"),
            "pcm_mulaw\n44100\nau\n");

  ASSERT_EQ(
      XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("x.caf").get(), uint32_t(FourCharCode("caff")),
                                           uint32_t(FourCharCode("ima4")), 0, 0, 0),
      0);
  EXPECT_EQ(
      brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=format_name "
                         "-of default=nw=1:nk=1 '" +
                         path("x.caf") + "'"),
      "adpcm_ima_qt\n44100\n2\ncaf\n");
}

// Through the file writer and through the encoders: the result is 1, and
// the failing step's status is the system's errno.
TEST_F(Converter, AConversionStoppedByAFullDiskLeavesTheOldFileWholeAndTellsWhy) {
  // White noise made by sox, nothing like the tones the conversion would write, so even a partly
  // overwritten destination would show in the byte comparison.
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 8000 -c 1 '" + path("old.flac") + "' synth 3 whitenoise"));
  // The limits are in bytes and lie below what each conversion has to write, so that writing
  // starts and then fails on the way.
  const struct {
    const char* file;
    uint32_t type, format;
    rlim_t limit;
  } cases[] = {{"old.flac", kFLAC, kFLAC, 20000},
               {"old.ac3", uint32_t(FourCharCode("ac-3")), uint32_t(FourCharCode("ac-3")), 4000},
               {"old.m4a", uint32_t(FourCharCode("m4af")), uint32_t(FourCharCode("aac ")), 4000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The other two old files come from the converter itself, run without a limit. That also shows
    // that the same call succeeds when there is room, so the later failure can be put down to the
    // limit.
    if (c.format != kFLAC) {
      ASSERT_EQ(
          0, XAudioFileExporter::convertAudioFile(url("in.wav").get(), url(c.file).get(), c.type, c.format, 0, 0, 0));
    }
    // Taken before the limit applies; this is the content that the destination must still have
    // after the failure.
    const std::vector<char> before = brevtest::bytesOf(path(c.file));
    OSStatus failure = 0;
    {
      // The object lives in a block of its own, so the limit is gone before the file is read back
      // and before the next case prepares its old file.
      brevtest::FileSizeLimit limit(c.limit);
      EXPECT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url(c.file).get(), c.type, c.format, 0, 0, 0,
                                                     &failure),
                1);
    }
    // EFBIG is the errno of a write beyond the file size limit. It has to come through the
    // converter unchanged, while the return value stays at the general 1.
    EXPECT_EQ(failure, EFBIG);
    EXPECT_EQ(brevtest::bytesOf(path(c.file)), before);
  }
  // Runs once after all three cases and looks for leftovers in the folder: a replacement file
  // under one of SafeFileReplace's hidden names must not outlive the conversion that failed.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
}

namespace {

// Every line gets a newline at its end, so one search string can span two log lines, as "Error in:
// AudioFileOpen\nException thrown: -43" does.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Keeps the key names, so results read like "codec_name=pcm_s16le\nsample_rate=44100", in the
// order in which ffprobe prints its fields. Error output is merged in so that a failed check shows
// why a file could not be read.
std::string probe(const std::string& file) {
  return brevtest::outputOf(
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=format_name "
      "-of default=nw=1 '" +
      file + "' 2>&1");
}

}  // namespace

// Works through a table in which each row has an output name of its own, so a file left by one row
// cannot satisfy or spoil the check of another.
TEST_F(Converter, TheOutputFormatFollowsTheFormatIDRateAndInput) {
  // The compressed input for the rows that need one: the same tones at 16 bits, in FLAC.
  ASSERT_EQ(0, brevtest::RunCommand("sox '" + path("in.wav") + "' -b 16 '" + path("in.flac") + "'"));
  struct Case {
    const char* input;
    const char* output;
    const char* type;    // "" for 0
    const char* format;  // "" for 0
    double rate;
    uint32_t bits;
    OSStatus result;
    const char* seen;  // in ffprobe's report, or the log's words on the failure
  };
  // Two rows show how the byte order is chosen. c.caf names no format, so it keeps the input's
  // little-endian 24-bit samples and changes just the rate; d.caf asks for lpcm in the same kind
  // of file and gets them big-endian.
  const Case cases[] = {
      // File type 0 is CAF; format 0 with linear PCM input is IMA 4:1.
      {"in.wav", "a.caf", "", "", 0, 0, 0, "codec_name=adpcm_ima_qt\nsample_rate=44100\nchannels=2\nformat_name=caf"},
      // Format 0 with compressed input is 16-bit PCM, little-endian in WAVE.
      {"in.flac", "b.wav", "WAVE", "", 0, 0, 0, "codec_name=pcm_s16le\nsample_rate=44100\nchannels=2\nformat_name=wav"},
      // Format 0 with a rate: the input's format at that rate.
      {"in.wav", "c.caf", "caff", "", 22050, 0, 0, "codec_name=pcm_s24le\nsample_rate=22050\nchannels=2"},
      // Linear PCM: big-endian except in WAVE, 16 bits for depth 0, and a
      // rate asked for is converted.
      {"in.wav", "d.caf", "caff", "lpcm", 0, 24, 0, "codec_name=pcm_s24be\nsample_rate=44100"},
      {"in.wav", "e.wav", "WAVE", "lpcm", 32000, 0, 0, "codec_name=pcm_s16le\nsample_rate=32000"},
      {"in.wav", "f.au", "NeXT", "lpcm", 0, 16, 0, "codec_name=pcm_s16be\nsample_rate=44100"},
      // A rate with compressed input is refused, with the usage.
      {"in.flac", "g.wav", "WAVE", "lpcm", 48000, 16, 1, "Can only specify sample rate with linear pcm input file"},
      // A format with no format information.
      {"in.wav", "h.caf", "caff", "zzzz", 0, 0, 1,
       "Error in: AudioFormatGetProperty kAudioFormatProperty_FormatInfo\nException thrown: 'fmt?'"},
      // A format the type cannot hold.
      {"in.wav", "i.wav", "WAVE", "aac ", 0, 0, 1, "Error in: ExtAudioFileCreateNew\nException thrown: 'fmt?'"},
      // Compressed into compressed: no linear PCM client format.
      {"in.flac", "j.m4a", "m4af", "aac ", 0, 0, 1,
       "Error in: ExtAudioFileSetProperty inFile, kExtAudioFileProperty_ClientDataFormat\nException thrown: 'fmt?'"},
  };
  // Packs four characters with the first in the highest byte, so "WAVE" becomes 0x57415645, and
  // turns an empty string into 0. The length isn't checked: a code that isn't empty needs four
  // characters, which is why "aac " carries its space.
  auto code = [](const char* c) {
    return *c ? uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
                    uint32_t(uint8_t(c[3]))
              : 0u;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // Created anew for each row, so the searches below see the lines of this conversion and not
    // those of an earlier one.
    SystemLogCapture log;
    EXPECT_EQ(XAudioFileExporter::convertAudioFile(url(c.input).get(), url(c.output).get(), code(c.type),
                                                   code(c.format), c.rate, c.bits, 0),
              c.result);
    const std::string lines = joined(log.lines());
    // The format is logged as it was passed, but a file type of 0 already appears as its default.
    // The first row must give "args:, sample rate:0.0, outputFileType: caff", and the c.caf row
    // has 22050.0 as its rate.
    EXPECT_NE(lines.find("args:" + std::string(c.format) +
                         ", sample rate:" + (c.rate > 0 ? std::to_string(int(c.rate)) + ".0" : std::string("0.0")) +
                         ", outputFileType: " + (*c.type ? c.type : "caff")),
              std::string::npos)
        << lines;
    // The closing line is expected in every row, after a failure as well as after a success.
    EXPECT_NE(lines.find("done: " + path(c.output)), std::string::npos) << lines;
    if (c.result == 0) {
      // The row's text must appear as one unbroken run. Rows may stop early, as d.caf does after
      // the sample rate, and then leave the remaining fields open.
      EXPECT_NE(probe(path(c.output)).find(c.seen), std::string::npos) << probe(path(c.output));
      EXPECT_NE(lines.find("Source File format:\n\t"), std::string::npos);
      EXPECT_NE(lines.find("Dest File format:\n\t"), std::string::npos);
    } else {
      // For a refused row the same field holds log text, which names the step that failed and the
      // code it threw.
      EXPECT_NE(lines.find(c.seen), std::string::npos) << lines;
      // A refused conversion must leave no output behind, not even a file with just a header.
      EXPECT_FALSE(fs::exists(path(c.output)));
    }
  }
  // Shows that the samples were resampled and not merely relabelled: a file with nothing changed
  // but the rate in its header would still have 44100 frames.
  EXPECT_NEAR(double(brevtest::soxInfo("-s", path("e.wav"))), 32000.0, 2.0);
  EXPECT_NEAR(double(brevtest::soxInfo("-s", path("c.caf"))), 22050.0, 2.0);
}

TEST_F(Converter, ABitRateReachesTheEncoderAndOnlyAnEncoderTakesOne) {
  SystemLogCapture log;
  ASSERT_EQ(
      XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("low.m4a").get(), uint32_t(FourCharCode("m4af")),
                                           uint32_t(FourCharCode("aac ")), 0, 0, 64000),
      0);
  EXPECT_NE(joined(log.lines()).find("Dest bit rate: 64000"), std::string::npos);
  // std::stol stops at the newline after the digits. It throws if ffprobe prints no number, which
  // gtest reports as a failure.
  const long bitRate =
      std::stol(brevtest::outputOf("ffprobe -v error -show_entries stream=bit_rate "
                                   "-of default=nw=1:nk=1 '" +
                                   path("low.m4a") + "'"));
  // An encoder meets its target on average, and a clip of one second gives it little to average
  // over, so anything from 52000 to 76000 passes.
  EXPECT_NEAR(double(bitRate), 64000.0, 12000.0);
  // The low bit rate must not have been reached by lowering the sample rate.
  EXPECT_NE(probe(path("low.m4a")).find("sample_rate=44100"), std::string::npos);

  // Empties the capture so that the next search can't find lines of the successful conversion
  // above.
  log.clear();
  // Linear PCM has no encoder to take a bit rate, so the request itself is the error: it fails
  // when the property is set, and no file may remain.
  EXPECT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), url("pcm.wav").get(), kWAVE, kLPCM, 0, 16, 64000),
            1);
  EXPECT_NE(joined(log.lines()).find("Error in: AudioConverterSetProperty, kAudioConverterEncodeBitRate"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(path("pcm.wav")));
}

TEST_F(Converter, MissingURLsFailAndAnEmptyInputWritesAnEmptyFile) {
  SystemLogCapture log;
  // One URL is missing in each of the two calls. Both must return 1, and the log must contain the
  // parameter error, -50, with the name of the check that raised it.
  EXPECT_EQ(XAudioFileExporter::convertAudioFile(nullptr, url("x.wav").get(), kWAVE, kLPCM, 0, 16, 0), 1);
  EXPECT_EQ(XAudioFileExporter::convertAudioFile(url("in.wav").get(), nullptr, kWAVE, kLPCM, 0, 16, 0), 1);
  EXPECT_NE(joined(log.lines()).find("Error in: convertAudioFile illegal prms\nException thrown: -50"),
            std::string::npos)
      << joined(log.lines());
  // Here the URL is valid but its file doesn't exist, so the failure comes from opening it and
  // carries -43, file not found.
  EXPECT_EQ(XAudioFileExporter::convertAudioFile(url("absent.wav").get(), url("x.wav").get(), kWAVE, kLPCM, 0, 16, 0),
            1);
  EXPECT_NE(joined(log.lines()).find("Error in: AudioFileOpen\nException thrown: -43"), std::string::npos);
  // Two of the failed calls above named x.wav as their destination, and neither may have created
  // it.
  EXPECT_FALSE(fs::exists(path("x.wav")));

  // Trimming to a length of zero leaves a valid WAVE file with a header and no frames.
  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path("empty.wav") + "' trim 0 0"));
  for (const char* out : {"empty.aif", "empty.m4a"}) {
    SCOPED_TRACE(out);
    // The file extension picks the row's type and format: AAC in M4A or linear PCM in AIFF, so the
    // empty input goes once through an encoder and once straight to the writer.
    const bool aac = std::string(out).ends_with("m4a");
    ASSERT_EQ(XAudioFileExporter::convertAudioFile(
                  url("empty.wav").get(), url(out).get(), uint32_t(aac ? FourCharCode("m4af") : FourCharCode("AIFF")),
                  uint32_t(aac ? FourCharCode("aac ") : FourCharCode("lpcm")), 0, 16, 0),
              0);
    // The AAC file is recognised by its container, for which ffprobe gives a list of names, and
    // the AIFF file by its two channels.
    EXPECT_NE(probe(path(out)).find(aac ? "format_name=mov,mp4,m4a" : "channels=2"), std::string::npos)
        << probe(path(out));
  }
  // The stream must be there with a length of zero; a missing stream would print nothing instead
  // of 0.
  EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=duration_ts -of default=nw=1:nk=1 '" +
                               path("empty.aif") + "'"),
            "0\n");
}
