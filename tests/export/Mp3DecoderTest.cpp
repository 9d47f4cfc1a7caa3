// The MP3 decoder against mpg123 on files made by lame and ffmpeg: rate,
// channels, length and samples of the decoded file, the tag in its
// CD-Text record; a picture-sized ID3v2 tag before the first frame; and the
// files that cannot be decoded.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "export/XLame_mp3.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Has lame and ffmpeg make MP3 files, decodes them into CAF files with XLame_mp3's importMP3 and
// reads those back through XExtAFPhysicalFile. mpg123 decodes the same files and serves as the
// reference. Damaged and random inputs are made with fixed seeds or cut to a set length, and must
// end in an error or a readable file. One test also takes the way through XAudioFileFactory, which
// uses the decoder when the default framework manager says so.
constexpr uint32_t kCAF = uint32_t(FourCharCode("caff"));

// A value with 0 channels means that the file could not be opened. The number of frames is
// samples.size() divided by channels.
struct Decoded {
  uint32_t channels = 0;
  double rate = 0;
  std::vector<float> samples;  // interleaved
};

// Reads the whole file in one call into a buffer per channel, then weaves the buffers together in
// the order L0, R0, L1, R1, the order of sox's samples that they are compared with.
Decoded readAll(const std::string& path) {
  Decoded d;
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  EXPECT_TRUE(f) << path;
  // The function returns a value, so it can't use gtest's ASSERT macros; it records the failure
  // and hands back an empty result.
  if (!f) return d;
  d.channels = f->numOfChannels();
  d.rate = f->sampleRate();
  const uint64_t frames = f->numOfFrames();
  std::vector<std::vector<float>> ch(d.channels, std::vector<float>(frames));
  // These pointers lead into the vectors of ch, which must not be resized until the read is done.
  std::vector<float*> p;
  for (auto& c : ch) p.push_back(c.data());
  uint32_t got = 0;
  f->readSync(p.data(), d.channels, uint32_t(frames), 0, &got, false);
  // Takes over just the frames that were delivered. A short read thus gives fewer samples, which
  // the callers' comparison of sizes reveals, and not a tail of zeros.
  for (uint32_t i = 0; i < got; ++i)
    for (uint32_t c = 0; c < d.channels; ++c) d.samples.push_back(ch[c][i]);
  f->dispose();
  return d;
}

class Mp3Decoder : public ::testing::Test {
protected:
  std::string path(const std::string& n) const { return dir_.file(n); }
  Ref<CfURL> url(const std::string& n) const { return CfURL::fromFilePath(path(n)); }
  // The braces make the redirection cover the whole command list, and the shell needs the
  // semicolon before the closing one. A redirection inside the command still wins, so "head ... >
  // file" writes its file.
  static int run(const std::string& command) { return brevtest::RunCommand("{ " + command + "; } >/dev/null 2>&1"); }

  // Ours against mpg123's decoding of the same file.
  void expectLikeMpg123(const std::string& mp3) {
    // The output name is the full input name plus an extension: mono.mp3 becomes mono.mp3.caf,
    // which the first test opens again for its tags.
    ASSERT_TRUE(XLame_mp3::lame_mp3()->importMP3(url(mp3).get(), url(mp3 + ".caf").get(), kCAF, nullptr));
    ASSERT_EQ(0, run("mpg123 -q -w '" + path(mp3 + ".wav") + "' '" + path(mp3) + "'"));
    const Decoded ours = readAll(path(mp3 + ".caf"));
    const std::vector<float> theirs = brevtest::soxFloats(path(mp3 + ".wav"));
    EXPECT_EQ(long(ours.channels), brevtest::soxInfo("-c", path(mp3 + ".wav")));
    EXPECT_EQ(long(ours.rate), brevtest::soxInfo("-r", path(mp3 + ".wav")));
    // Must stop the helper on a mismatch, because the loop below indexes both vectors up to the
    // size of one.
    ASSERT_EQ(ours.samples.size(), theirs.size());
    float worst = 0;
    for (size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::fabs(ours.samples[i] - theirs[i]));
    // Scales the largest difference to 16-bit steps. Two steps, about 0.00006 of full scale, leave
    // room for rounding in both decoders.
    EXPECT_LE(worst * 32768.0f, 2.0f);
  }

  brevtest::TempDir dir_;
};

}  // namespace

TEST_F(Mp3Decoder, FilesOfLameAndFfmpegDecodeAsMpg123DecodesThem) {
  // 48 kHz mono behind a 100 KB picture (bytes that hold frame syncs).
  ASSERT_EQ(0, run("sox -n -r 48000 -c 1 -b 16 '" + path("mono.wav") + "' synth 3 sine 440 vol 0.5"));
  {
    // The first four bytes are those of a JPEG file, so that lame accepts the noise behind them as
    // a picture. The fixed seed gives the same bytes in every run.
    std::ofstream pic(path("pic.jpg"), std::ios::binary);
    pic << "\xff\xd8\xff\xe0";
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) pic.put(char(random() & 0xff));
  }
  ASSERT_EQ(0, run("lame --quiet -m m --ti '" + path("pic.jpg") +
                   "' --tt 'Deep Water' --ta 'Ann Lee' --tl 'Tides' "
                   "--ty 2004 '" +
                   path("mono.wav") + "' '" + path("mono.mp3") + "'"));
  // Makes sure that the picture really went into the file; without it the decoder would have no
  // large tag to skip, and the test would prove less than it says.
  ASSERT_GT(fs::file_size(path("mono.mp3")), 100000u);
  expectLikeMpg123("mono.mp3");
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(url("mono.mp3.caf").get(), 1);
  ASSERT_TRUE(f);
  Ref<XAudioFilePrms> prms = f->audioFilePrms();
  ASSERT_TRUE(prms && prms->audioCDTextRecord());
  EXPECT_EQ(prms->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Deep Water");
  EXPECT_EQ(prms->audioCDTextRecord()->cdTextPerformer()->toUTF8(), "Ann Lee");
  EXPECT_EQ(prms->audioCDTextRecord()->id3Album()->toUTF8(), "Tides");
  f->dispose();

  // 44.1 kHz stereo VBR by ffmpeg.
  ASSERT_EQ(0, run("sox -n -r 44100 -c 2 -b 16 '" + path("st.wav") + "' synth 2.5 sine 300 sine 900 vol 0.5"));
  // With a variable bit rate the length of a frame changes along the file, so the decoder has to
  // work it out from each header.
  ASSERT_EQ(0, run("ffmpeg -v error -i '" + path("st.wav") + "' -c:a libmp3lame -q:a 4 '" + path("st.mp3") + "'"));
  expectLikeMpg123("st.mp3");
}

TEST_F(Mp3Decoder, EmptyGarbageAndTruncatedFilesFailAndTheImportLeavesNoFile) {
  ASSERT_EQ(0, run("sox -n -r 44100 -c 2 -b 16 '" + path("s.wav") + "' synth 1 sine 440"));
  ASSERT_EQ(0, run("lame --quiet --tt Title '" + path("s.wav") + "' '" + path("s.mp3") + "'"));
  // Opening the stream is enough to create a file of zero bytes.
  std::ofstream(path("empty.mp3")).flush();
  {
    std::ofstream garbage(path("garbage.mp3"), std::ios::binary);
    std::mt19937 random(11);
    // Bytes without a frame sync (no 0xff): nothing to decode.
    for (int i = 0; i < 20000; ++i) garbage.put(char(random() & 0x7f));
  }
  // At lame's usual 128 kbit/s a frame at this rate takes 417 or 418 bytes, so 40 bytes cannot
  // hold a whole one.
  ASSERT_EQ(0, run("head -c 40 '" + path("s.mp3") + "' > '" + path("cut.mp3") + "'"));
  for (const char* name : {"empty.mp3", "garbage.mp3", "cut.mp3"}) {
    SCOPED_TRACE(name);
    Ref<XError> error;
    EXPECT_FALSE(
        XLame_mp3::lame_mp3()->importMP3(url(name).get(), url(std::string(name) + ".caf").get(), kCAF, &error));
    ASSERT_TRUE(error);
    // A file that exists but can't be decoded gives kCXErrAsrt; the missing file further down
    // gives kCXErrParam. Callers can tell the two apart by the code.
    EXPECT_EQ(error->code(), kCXErrAsrt);
    EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to import this mp3 file");
  }
  Ref<XError> error;
  EXPECT_FALSE(XLame_mp3::lame_mp3()->importMP3(url("none.mp3").get(), url("none.caf").get(), kCAF, &error));
  EXPECT_EQ(error->code(), kCXErrParam);

  // Through the project's import with the decoder switched on: a CAF file,
  // or nothing at all.
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  // The default manager is shared by the whole process, so the test sets it back to null at its
  // end.
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  manager->setImportUsesLAMEDecoder(true);
  // A folder of its own, so that counting its entries later finds what the factory wrote and none
  // of the test's sources.
  fs::create_directories(path("files"));
  Ref<CfURL> folder = CfURL::fromFilePath(path("files"), true);
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  // With an empty name the factory takes the name from the source: s.mp3 becomes s.caf.
  Ref<CfURL> imported = factory->importAudioFile(url("s.mp3").get(), folder.get(), "", 0, nullptr);
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->lastPathComponent(), "s.caf");
  EXPECT_EQ(readAll(imported->path()).channels, 2u);
  EXPECT_FALSE(factory->importAudioFile(url("garbage.mp3").get(), folder.get(), "", 0, nullptr));
  // The one entry is s.caf. The refused garbage file must have added nothing, not even a partial
  // output.
  EXPECT_EQ(std::distance(fs::directory_iterator(path("files")), fs::directory_iterator()), 1);
  XFrameworkManager::setDefaultXFrameworkManager(nullptr);
}

TEST_F(Mp3Decoder, AFileCutInsideAFrameAndNoiseFullOfFrameSyncsDecodeWithoutHarm) {
  ASSERT_EQ(0, run("sox -n -r 44100 -c 2 -b 16 '" + path("s.wav") + "' synth 1 sine 440 vol 0.5"));
  ASSERT_EQ(0, run("lame --quiet -b 128 '" + path("s.wav") + "' '" + path("s.mp3") + "'"));
  // Cut inside the eighteenth frame of 417 or 418 bytes: what is whole
  // decodes, as mpg123 decodes it.
  ASSERT_EQ(0, run("head -c 7500 '" + path("s.mp3") + "' > '" + path("half.mp3") + "'"));
  ASSERT_TRUE(XLame_mp3::lame_mp3()->importMP3(url("half.mp3").get(), url("half.caf").get(), kCAF, nullptr));
  ASSERT_EQ(0, run("mpg123 -q -w '" + path("half.wav") + "' '" + path("half.mp3") + "'"));
  const Decoded ours = readAll(path("half.caf"));
  EXPECT_EQ(ours.channels, 2u);
  // The two decoders may treat the cut frame differently, so their lengths may differ by one frame
  // of 1152 samples per channel.
  EXPECT_NEAR(double(ours.samples.size() / 2), double(brevtest::soxInfo("-s", path("half.wav"))), 1152.0);
  // A floor against both decoders giving up early: 17 whole frames hold 19584 samples per channel,
  // and more than 11520 must arrive.
  EXPECT_GT(ours.samples.size() / 2, 10u * 1152u);

  // Random bytes, 0xff among them: whatever frames the decoder takes them
  // for, it answers without reading or writing out of bounds.
  {
    std::ofstream noise(path("noise.mp3"), std::ios::binary);
    std::mt19937 random(5);
    for (int i = 0; i < 60000; ++i) noise.put(char(random() & 0xff));
  }
  Ref<XError> error;
  // Success and refusal are both allowed for noise. A refusal must bring an error with the usual
  // text, and a success must leave a file that opens, with at most two channels.
  if (!XLame_mp3::lame_mp3()->importMP3(url("noise.mp3").get(), url("noise.caf").get(), kCAF, &error)) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to import this mp3 file");
  } else {
    EXPECT_LE(readAll(path("noise.caf")).channels, 2u);
  }
}
