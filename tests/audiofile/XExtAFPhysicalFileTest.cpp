/*
 * Opens, reads, writes and edits real audio files through XExtAFPhysicalFile and compares the
 * results with what sox, libsndfile and sndfile-info say about the same files. Those command line
 * tools must be installed, since the inputs are made while the tests run. Reading goes from
 * opening by URL to readSync at explicit frame positions; writing goes from creation through
 * startWriting and the write calls to the matching end call, after which the same object can be
 * read. Chunk edits are held until dispose, so the tests dispose and prepare again to see what
 * reached the disk.
 */
#include "audiofile/XExtAFPhysicalFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "core/CXException.h"
#include "core/XFileUtilities.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/corefoundation/CfURL.h"
#include "support/TempDir.h"

using brevtest::RunCommand;
using brevtest::TempDir;

namespace {

Ref<CfURL> urlOf(const std::string& p) { return CfURL::fromFilePath(p); }

// sox's own float decode, interleaved.
std::vector<float> soxDecode(const TempDir& dir, const std::string& path) {
  const std::string raw = dir.file("decode.f32");
  // `-L` asks for little-endian floats, which are copied below as the host's own. A failed run
  // gives an empty vector, which the caller's size check turns into a test failure.
  if (RunCommand("sox " + path + " -t raw -e floating-point -b 32 -L " + raw) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> v(b.size() / 4);
  std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

// The text ends in a newline, which the number parsers in the tests ignore. If sox prints nothing
// they throw, and the test fails.
std::string soxInfo(const std::string& path, const char* flag) {
  std::string out;
  RunCommand("sox --i " + std::string(flag) + " " + path, &out);
  return out;
}

// Reads the whole file in odd-sized requests, interleaved.
std::vector<float> readAll(XExtAFPhysicalFile& f) {
  const uint32_t ch = f.numOfChannels();
  const uint64_t n = f.numOfFrames();
  std::vector<std::vector<float>> bufs(ch, std::vector<float>(size_t(n)));
  std::vector<float*> ptrs(ch);
  uint64_t at = 0;
  while (at < n) {
    // Each buffer holds exactly the file's frames, so the last request may ask for more than there
    // is room for: 15435 frames are read as three times 5001 and then 432. This relies on readSync
    // touching no sample beyond the frames it delivers.
    for (uint32_t c = 0; c < ch; ++c) ptrs[c] = bufs[c].data() + at;
    uint32_t got = 0;
    const OSStatus s = f.readSync(ptrs.data(), ch, 5001, at, &got, false);
    // The end-of-file status can come together with frames, so it must not stop the loop before
    // they are counted. A read that delivers nothing does stop it, or the loop would never end.
    if (s != 0 && s != kCXErrEOF) break;
    if (got == 0) break;
    at += got;
  }
  // Sized by the file's stated length even after an early break: missing frames then show up as
  // zeros in the comparison, not as a shorter result.
  std::vector<float> out(size_t(n) * ch);
  for (uint64_t i = 0; i < n; ++i)
    for (uint32_t c = 0; c < ch; ++c) out[size_t(i) * ch + c] = bufs[c][size_t(i)];
  return out;
}

// `name` becomes part of the test's name, so it may hold only letters, digits and underscores. It
// also selects the tolerance in the comparison of samples.
struct SoxCase {
  const char* name;
  const char* ext;
  const char* args;
  uint32_t type;
  int channels;
  int sndFormat = 0;  // made by libsndfile from sox's WAV when set
};

bool convertWithSndfile(const std::string& from, const std::string& to, int format) {
  SF_INFO in{};
  SNDFILE* a = sf_open(from.c_str(), SFM_READ, &in);
  if (!a) return false;
  // Rate and channel count are taken over from the source; only the container and sample format
  // change.
  SF_INFO out = in;
  out.format = format;
  SNDFILE* b = sf_open(to.c_str(), SFM_WRITE, &out);
  if (!b) {
    sf_close(a);
    return false;
  }
  std::vector<float> v(size_t(in.frames * in.channels));
  sf_readf_float(a, v.data(), in.frames);
  sf_writef_float(b, v.data(), in.frames);
  sf_close(a);
  sf_close(b);
  return true;
}

}  // namespace

class SoxMadeFiles : public ::testing::TestWithParam<SoxCase> {};

// What sox writes opens with sox's rate, channels and length, and decodes to sox's own floats.
TEST_P(SoxMadeFiles, OpenAndReadLikeSox) {
  TempDir dir;
  const SoxCase& c = GetParam();
  const std::string path = dir.file(std::string("f.") + c.ext);
  if (c.sndFormat == 0) {
    // 0.7 s at 22050 Hz makes 15435 frames. The tone sweeps from 300 to 3000 Hz, so frames read
    // from a wrong position do not match by chance as they could with a steady tone.
    ASSERT_EQ(0, RunCommand("sox -n -r 22050 -c " + std::to_string(c.channels) + " " + c.args + " " + path +
                            " synth 0.7 sine 300:3000 vol 0.7"));
  } else {
    // sox writes no little-endian AIFC: libsndfile converts sox's WAV.
    const std::string wav = dir.file("src.wav");
    ASSERT_EQ(0, RunCommand("sox -n -r 22050 -c " + std::to_string(c.channels) + " " + c.args + " " + wav +
                            " synth 0.7 sine 300:3000 vol 0.7"));
    ASSERT_TRUE(convertWithSndfile(wav, path, c.sndFormat));
  }
  // Permission 1 opens for reading only; the tests that write pass 3.
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(urlOf(path).get(), 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(1, f->currentState());
  EXPECT_EQ(c.type, f->audioFileType());
  EXPECT_NE("-", f->audioFileFormat());
  EXPECT_EQ(std::stoul(soxInfo(path, "-r")), unsigned(f->sampleRate()));
  EXPECT_EQ(std::stoul(soxInfo(path, "-c")), f->numOfChannels());
  EXPECT_EQ(std::stoull(soxInfo(path, "-s")), f->numOfFrames());
  EXPECT_EQ(f->numOfFrames(), f->audioFileLength());
  ASSERT_NE(nullptr, f->clientFormat());
  // 41 is Core Audio's float (1), packed (8) and non-interleaved (32) flags together: clients get
  // one float buffer for each channel, whatever the file holds.
  EXPECT_EQ(41u, f->clientFormat()->mFormatFlags);
  EXPECT_EQ(0u, f->sourceFileMarker());
  const std::vector<float> ours = readAll(*f);
  const std::vector<float> theirs = soxDecode(dir, path);
  // Must stop the test on a mismatch, since the loop below indexes both vectors by the length of
  // one.
  ASSERT_EQ(theirs.size(), ours.size());
  double worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, double(std::fabs(ours[i] - theirs[i])));
  // Both scale integers by 2^-(bits-1); µ-law and 8-bit may round one LSB apart.
  EXPECT_LE(worst, 1.0 / 64.0) << c.name;
  // The line above sets the loose bound for every case, two steps of 8-bit audio. This one
  // tightens it to 1e-6 except for the two cases picked by name, so renaming either of them makes
  // its check stricter.
  EXPECT_LE(worst, std::string(c.name) == "au_ulaw" || std::string(c.name) == "wav_u8" ? 1.0 / 64.0 : 1e-6) << c.name;
}

// The type is the code the opened file has to report. AIFF and AIFC count as different types even
// when both hold 16-bit PCM.
INSTANTIATE_TEST_SUITE_P(
    Table, SoxMadeFiles,
    ::testing::Values(SoxCase{"wav_u8", "wav", "-e unsigned -b 8", uint32_t(FourCharCode("WAVE")), 1},
                      SoxCase{"wav_s16", "wav", "-b 16", uint32_t(FourCharCode("WAVE")), 2},
                      SoxCase{"wav_s24", "wav", "-b 24", uint32_t(FourCharCode("WAVE")), 2},
                      SoxCase{"wav_f32", "wav", "-e floating-point -b 32", uint32_t(FourCharCode("WAVE")), 2},
                      SoxCase{"aiff_s16", "aiff", "-b 16", uint32_t(FourCharCode("AIFF")), 2},
                      SoxCase{"aifc_le", "aifc", "-b 16", uint32_t(FourCharCode("AIFC")), 2,
                              SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
                      SoxCase{"aifc_float", "aifc", "-e floating-point -b 32", uint32_t(FourCharCode("AIFC")), 1},
                      SoxCase{"caf_s24", "caf", "-b 24", uint32_t(FourCharCode("caff")), 2},
                      SoxCase{"au_ulaw", "au", "-e u-law", uint32_t(FourCharCode("NeXT")), 1},
                      SoxCase{"flac_s16", "flac", "-b 16", uint32_t(FourCharCode("flac")), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test an open mono file of known length. The directory is declared first and so
// destroyed last, after the file object has let go of its file.
class PhysicalFileRead : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = dir_.file("m.wav");
    // 1.25 s at 8000 Hz is 10000 frames, the number that the positions and counts in the tests
    // below are worked out from.
    ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + path_ + " synth 1.25 sine 100"));
    file_ = XExtAFPhysicalFile::physicalFileByURL(urlOf(path_).get(), 1);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `file_`
    // without a check of their own.
    ASSERT_TRUE(file_);
    ASSERT_EQ(10000u, file_->numOfFrames());
  }
  TempDir dir_;
  std::string path_;
  Ref<XExtAFPhysicalFile> file_;
};

TEST_F(PhysicalFileRead, EndOfFileAndZeroFrames) {
  // Filled with 7 so that samples left alone can be told from samples set to zero.
  std::vector<float> a(20000, 7.0f), b(20000, 7.0f);
  float* ptrs[2] = {a.data(), b.data()};
  uint32_t got = 99;
  // Frame 10000 is one past the last: the status is end of file and the count is overwritten with
  // 0. Asking for no frames, as in the next call, is a success.
  EXPECT_EQ(kCXErrEOF, file_->readSync(ptrs, 2, 10, 10000, &got, false));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(0, file_->readSync(ptrs, 2, 0, 0, &got, false));
  EXPECT_EQ(0u, got);
  // Only 10000 - 9900 = 100 frames are left. They are delivered along with the end-of-file status,
  // so callers must look at the count before giving up.
  EXPECT_EQ(kCXErrEOF, file_->readSync(ptrs, 2, 10000, 9900, &got, false));
  EXPECT_EQ(100u, got);
  // A mono file read into two channels: the second is zeroed past the read, untouched after.
  EXPECT_EQ(0.0f, b[0]);
  EXPECT_EQ(0.0f, b[99]);
  EXPECT_EQ(7.0f, b[100]);
  // Both the buffer list and the count pointer are required; leaving out either returns the
  // bad-argument status.
  EXPECT_EQ(-50, file_->readSync(nullptr, 1, 10, 0, &got, false));
  EXPECT_EQ(-50, file_->readSync(ptrs, 1, 10, 0, nullptr, false));
}

TEST_F(PhysicalFileRead, AccumulateAddsAndLeavesExtraChannels) {
  std::vector<float> plain(64), acc(64, 0.5f), extra(64, 0.25f);
  float* p1[1] = {plain.data()};
  float* p2[2] = {acc.data(), extra.data()};
  uint32_t got = 0;
  ASSERT_EQ(0, file_->readSync(p1, 1, 64, 1000, &got, false));
  // Reads the same frames as the call above, so each result must be the plain sample plus the 0.5
  // already there. The channel the mono file cannot fill keeps its 0.25 when accumulating, where a
  // plain read would zero it.
  ASSERT_EQ(0, file_->readSync(p2, 2, 64, 1000, &got, true));
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(plain[i] + 0.5f, acc[i]);
    EXPECT_EQ(0.25f, extra[i]);
  }
}

// The request adapter delivers and clears ioBusy, so the buffered reader sees its request done.
TEST_F(PhysicalFileRead, BufferAdapterClearsBusy) {
  Ref<XAudioFileBuffers> buffers = makeRef<XAudioFileBuffers>(1u, 4096u);
  // 9000 + 4096 runs past the 10000 frames, so 1000 arrive with the end-of-file status.
  buffers->setIoMarker(9000);
  buffers->setIoReqCount(4096);
  // Set before the call, so the false found afterwards must come from readASync. It has to be
  // cleared at the end of the file too, or a reader waiting on the flag would wait forever.
  buffers->setIoBusy(true);
  EXPECT_EQ(kCXErrEOF, file_->readASync(buffers.get()));
  EXPECT_EQ(1000u, buffers->ioActCount());
  EXPECT_FALSE(buffers->ioBusy());
}

TEST_F(PhysicalFileRead, PositionsFromStartEndAndCurrent) {
  file_->setSourceFileMarker(int64_t(500), 1);
  EXPECT_EQ(500u, file_->sourceFileMarker());
  // Mode 3 counts from the current marker: 500 + 100 = 600. Mode 1 above counts from the start.
  file_->setSourceFileMarker(int64_t(100), 3);
  EXPECT_EQ(600u, file_->sourceFileMarker());
  // Mode 2 measures from the end. With an offset larger than the whole file the marker lands on 0.
  file_->setSourceFileMarker(int64_t(20000), 2);
  EXPECT_EQ(0u, file_->sourceFileMarker());
  // After dispose the queries must still answer, with empty values. The second dispose below finds
  // nothing open and must do no harm.
  file_->dispose();
  EXPECT_EQ(kXAudioFileTypeNone, file_->audioFileType());
  EXPECT_EQ(0u, file_->audioFileLength());
  EXPECT_EQ(0u, file_->sourceFileMarker());
  EXPECT_EQ(0u, file_->countAudioFileChunksByID(uint32_t(FourCharCode("data"))));
  file_->dispose();
}

TEST(ExtAFPhysicalFileOpen, MissingOrForeignFilesFail) {
  TempDir dir;
  Ref<XExtAFPhysicalFile> f = makeRef<XExtAFPhysicalFile>();
  int32_t perm = 1;
  // A missing file and a null URL give different statuses. The factory function has no status to
  // return and gives a null reference instead.
  EXPECT_EQ(-50, f->prepare(urlOf(dir.file("none.wav")).get(), &perm));
  EXPECT_EQ(kCXErrNilP, f->prepare(nullptr, &perm));
  EXPECT_FALSE(XExtAFPhysicalFile::physicalFileByURL(urlOf(dir.file("none.wav")).get(), 1));
  const std::string text = dir.file("t.wav");
  // The unnamed stream closes at the end of this statement, so the text is on disk before prepare
  // opens it. The name ends in .wav, so the content has to be what gets the file refused.
  std::ofstream(text) << "this is not audio at all, only text";
  EXPECT_NE(0, f->prepare(urlOf(text).get(), &perm));
  EXPECT_EQ(0, f->currentState());
}

// Damaged containers open with an error status or without the broken part, never a crash.
TEST(ExtAFPhysicalFileOpen, DamagedFilesNeverCrash) {
  TempDir dir;
  const std::string good = dir.file("g.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + good + " synth 0.05 sine 440"));
  std::ifstream in(good, std::ios::binary);
  const std::vector<uint8_t> base{std::istreambuf_iterator<char>(in), {}};
  auto variant = [&](auto edit) {
    std::vector<uint8_t> b = base;
    edit(b);
    const std::string p = dir.file("d.wav");
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return p;
  };
  const std::string files[] = {
      variant([](std::vector<uint8_t>& b) { b.resize(30); }),  // cut in the header
      variant([](std::vector<uint8_t>& b) {
        // Bytes 16 to 19 hold the fmt chunk's size, low byte first: FF FF FF 7F reads as
        // 2147483647.
        b[16] = 0xFF;
        b[17] = 0xFF;
        b[18] = 0xFF;
        b[19] = 0x7F;
      }),  // fmt past the end
      variant([](std::vector<uint8_t>& b) {
        b[16] = 3;
        b[17] = 0;
        b[18] = 0;
        b[19] = 0;
      }),  // odd fmt size
      variant([](std::vector<uint8_t>& b) {
        const char z[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
        // Offset 12 is just behind the RIFF header and its WAVE tag, where the first chunk begins.
        b.insert(b.begin() + 12, z, z + 8);
      }),  // zero-length chunk
      variant([](std::vector<uint8_t>& b) {
        const char z[] = {'L', 'I', 'S', 'T', char(0xF0), char(0xFF), char(0xFF), 0x0F};
        b.insert(b.end(), z, z + 8);
      }),  // trailing chunk past the end
  };
  for (const auto& p : files) {
    Ref<XExtAFPhysicalFile> f = makeRef<XExtAFPhysicalFile>();
    int32_t perm = 1;
    const OSStatus s = f->prepare(urlOf(p).get(), &perm);
    if (s == 0) {
      std::vector<float> buf(8192);
      float* ptr[1] = {buf.data()};
      uint32_t got = 0;
      const OSStatus r = f->readSync(ptr, 1, 4096, 0, &got, false);
      EXPECT_TRUE(r == 0 || r == kCXErrEOF);
    }
    f->dispose();
  }
}

// One format to write and the text sndfile-info must print for it. `type` and `bits` go to
// fillASBD, and `async` chooses which pair of write and end calls is used.
struct WriteCase {
  const char* name;
  uint32_t type;
  const char* ext;
  int32_t bits;  // negative: float
  uint32_t channels;
  bool async;
  const char* sfInfoFormat;  // the format line sndfile-info prints
};

class WrittenFiles : public ::testing::TestWithParam<WriteCase> {};

// Files we create, write and end are what sndfile-info reports, with the samples we wrote.
TEST_P(WrittenFiles, SndfileInfoAgrees) {
  TempDir dir;
  const WriteCase& c = GetParam();
  const std::string path = dir.file(std::string("w.") + c.ext);
  AudioStreamBasicDescription asbd;
  XFileUtilities::fillASBD(c.type, c.channels, 48000, c.bits, &asbd);
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::createPhysicalFileByURL(urlOf(path).get(), c.type, &asbd, 3, true);
  ASSERT_TRUE(f);
  // Must come before the first write. Each start is closed by the end call of the same kind,
  // endWriting after writeSync and endWritingASync after writeASync.
  ASSERT_EQ(0, f->startWriting());
  const uint32_t frames = 10000;
  std::vector<std::vector<float>> src(c.channels, std::vector<float>(frames));
  // The second channel runs at twice the first one's frequency, so swapped or mixed channels are
  // noticed. The peak of 0.5 keeps the samples clear of clipping.
  for (uint32_t ch = 0; ch < c.channels; ++ch)
    for (uint32_t i = 0; i < frames; ++i) src[ch][i] = 0.5f * std::sin(0.01f * float(i) * float(ch + 1));
  std::vector<const float*> ptrs(c.channels);
  for (uint32_t ch = 0; ch < c.channels; ++ch) ptrs[ch] = src[ch].data();
  uint32_t written = 0;
  if (c.async) {
    // Small pieces, as a recorder hands them over.
    for (uint32_t at = 0; at < frames; at += 500) {
      std::vector<const float*> p(c.channels);
      for (uint32_t ch = 0; ch < c.channels; ++ch) p[ch] = src[ch].data() + at;
      uint32_t w = 0;
      ASSERT_EQ(0, f->writeASync(p.data(), c.channels, 500, &w));
      written += w;
    }
    ASSERT_EQ(0, f->endWritingASync(written));
  } else {
    ASSERT_EQ(0, f->writeSync(ptrs.data(), c.channels, frames, &written));
    ASSERT_EQ(0, f->endWriting(written));
  }
  EXPECT_EQ(frames, written);
  // The lengths are right and the state is 1 straight after the end call, with no new prepare.
  EXPECT_EQ(frames, f->numOfFrames());
  EXPECT_EQ(frames, f->audioFileLength());
  EXPECT_EQ(1, f->currentState());
  std::string out;
  ASSERT_EQ(0, RunCommand("sndfile-info " + path, &out));
  EXPECT_NE(std::string::npos, out.find("Frames      : " + std::to_string(frames))) << out;
  EXPECT_NE(std::string::npos, out.find("Channels    : " + std::to_string(c.channels))) << out;
  EXPECT_NE(std::string::npos, out.find("Sample Rate : 48000")) << out;
  EXPECT_NE(std::string::npos, out.find(c.sfInfoFormat)) << out;
  // Read back through the reopened file.
  const std::vector<float> back = readAll(*f);
  ASSERT_EQ(size_t(frames) * c.channels, back.size());
  // Floats must come back exactly; integers may be off by one step, 1/32768 for 16 bits and
  // 1/8388608 for 24.
  const double tol = c.bits < 0 ? 0.0 : c.bits == 16 ? 1.0 / 32768 : 1.0 / 8388608;
  // A stride of 97 does not divide the 500-frame pieces, so the checked frames fall at different
  // places within them.
  for (uint32_t i = 0; i < frames; i += 97)
    for (uint32_t ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(src[ch][i], back[size_t(i) * c.channels + ch], tol) << i;
}

// The format numbers join libsndfile's container and sample codes: 0x00010002 is WAV (0x00010000)
// plus 16-bit PCM (2), while 3 means 24-bit and 6 float. In 0x10180006 the leading 1 marks
// little-endian and 0x00180000 is CAF.
INSTANTIATE_TEST_SUITE_P(
    Table, WrittenFiles,
    ::testing::Values(
        WriteCase{"wav16_mono", uint32_t(FourCharCode("WAVE")), "wav", 16, 1, false, "Format      : 0x00010002"},
        WriteCase{"wav24_stereo", uint32_t(FourCharCode("WAVE")), "wav", 24, 2, false, "Format      : 0x00010003"},
        WriteCase{"wavfloat_stereo", uint32_t(FourCharCode("WAVE")), "wav", -32, 2, false, "Format      : 0x00010006"},
        WriteCase{"aiff16_stereo", uint32_t(FourCharCode("AIFF")), "aif", 16, 2, false, "Format      : 0x00020002"},
        WriteCase{"aiff24_mono", uint32_t(FourCharCode("AIFF")), "aif", 24, 1, false, "Format      : 0x00020003"},
        WriteCase{"caf24_stereo", uint32_t(FourCharCode("caff")), "caf", 24, 2, false,
                  "0180003" /* either byte order */},
        WriteCase{"caffloat_mono", uint32_t(FourCharCode("caff")), "caf", -32, 1, false,
                  "Format      : 0x10180006" /* native (little-endian) */},
        WriteCase{"async_wav24", uint32_t(FourCharCode("WAVE")), "wav", 24, 2, true, "Format      : 0x00010003"},
        WriteCase{"async_aiff16", uint32_t(FourCharCode("AIFF")), "aif", 16, 1, true, "Format      : 0x00020002"},
        WriteCase{"async_caffloat", uint32_t(FourCharCode("caff")), "caf", -32, 2, true, "Format      : 0x10180006"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtAFPhysicalFileWrite, EndWritingShortensARewrittenFile) {
  TempDir dir;
  const std::string path = dir.file("s.wav");
  AudioStreamBasicDescription asbd;
  XFileUtilities::fillASBD(uint32_t(FourCharCode("WAVE")), 1, 44100, 16, &asbd);
  Ref<XExtAFPhysicalFile> f =
      XExtAFPhysicalFile::createPhysicalFileByURL(urlOf(path).get(), uint32_t(FourCharCode("WAVE")), &asbd, 3, true);
  ASSERT_TRUE(f);
  std::vector<float> v(8000, 0.1f);
  const float* p[1] = {v.data()};
  uint32_t w = 0;
  ASSERT_EQ(0, f->startWriting());
  ASSERT_EQ(0, f->writeSync(p, 1, 8000, &w));
  ASSERT_EQ(0, f->endWriting(8000));
  // The second pass starts over at the first frame instead of appending. Its 3000 frames replace
  // the beginning, and endWriting cuts off the 5000 left from the first pass.
  ASSERT_EQ(0, f->startWriting());
  ASSERT_EQ(0, f->writeSync(p, 1, 3000, &w));
  ASSERT_EQ(0, f->endWriting(3000));
  EXPECT_EQ(3000u, f->numOfFrames());
  EXPECT_EQ(3000u, f->audioFileLength());
  std::string out;
  // Asks sox as well, so that the shorter length is known to be in the file and not just in the
  // object.
  RunCommand("sox --i -s " + path, &out);
  EXPECT_EQ(3000u, std::stoul(out));
}

// Chunk edits reach the container when the file is closed, and the samples stay.
TEST(ExtAFPhysicalFileChunks, EditsAreWrittenOnClose) {
  TempDir dir;
  const std::string path = dir.file("c.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + path + " synth 0.1 sine 440"));
  const uint32_t id = uint32_t(FourCharCode("ABCD"));
  {
    // The scope releases this read-only object before the file is opened again for writing.
    Ref<XExtAFPhysicalFile> ro = XExtAFPhysicalFile::physicalFileByURL(urlOf(path).get(), 1);
    ASSERT_TRUE(ro);
    EXPECT_EQ(kAudioFilePermissionsError, ro->setAudioFileChunk(id, 0, 4, "abcd"));
  }
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(urlOf(path).get(), 3);
  ASSERT_TRUE(f);
  EXPECT_EQ(0u, f->countAudioFileChunksByID(id));
  // Five bytes is an odd length, and RIFF pads chunks to an even one. The size reported below must
  // still be 5, without the padding.
  ASSERT_EQ(0, f->setAudioFileChunk(id, 0, 5, "hello"));
  EXPECT_EQ(1u, f->countAudioFileChunksByID(id));
  uint32_t size = 0;
  ASSERT_EQ(0, f->getAudioFileChunkInfo(id, 0, &size));
  EXPECT_EQ(5u, size);
  char buf[16] = {};
  // Goes in as the room in the buffer, 16, and comes back as the bytes copied, 5.
  size = sizeof buf;
  ASSERT_EQ(0, f->getAudioFileChunk(id, 0, &size, buf));
  EXPECT_EQ(std::string("hello"), std::string(buf, size));
  EXPECT_EQ(-50, f->getAudioFileChunkInfo(id, 0, nullptr));
  // Indexes count from 0 among the chunks with the same id, so with a single chunk index 1 does
  // not exist.
  EXPECT_EQ(kAudioFileInvalidChunkError, f->getAudioFileChunkInfo(id, 1, &size));
  int32_t perm = 3;
  // Dispose writes the pending edit, and the same object is then prepared again. The count below
  // therefore comes from the file on disk and not from memory.
  f->dispose();
  ASSERT_EQ(0, f->prepare(urlOf(path).get(), &perm));
  EXPECT_EQ(1u, f->countAudioFileChunksByID(id));
  EXPECT_EQ(800u, f->numOfFrames());
  ASSERT_EQ(0, f->removeAudioFileChunk(id, 0));
  f->dispose();
  ASSERT_EQ(0, f->prepare(urlOf(path).get(), &perm));
  EXPECT_EQ(0u, f->countAudioFileChunksByID(id));
  std::string out;
  // A successful run shows that the container can still be parsed after a chunk was added and
  // removed; 0.1 s at 8000 Hz is the 800 frames.
  EXPECT_EQ(0, RunCommand("sndfile-info " + path, &out));
  EXPECT_NE(std::string::npos, out.find("Frames      : 800")) << out;
}

TEST(ExtAFPhysicalFileFormats, OutputFormatAndPermissions) {
  TempDir dir;
  const std::string path = dir.file("o.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 44100 -c 2 -b 16 " + path + " synth 0.01 sine 440"));
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(urlOf(path).get(), 1);
  ASSERT_TRUE(f);
  AudioStreamBasicDescription o;
  // A depth of 0 takes the source's 16 bits: 2 channels of 2 bytes make 4 bytes a frame. The flags
  // are signed integer (4) plus packed (8).
  ASSERT_EQ(0, f->constructOutputFormatFromArgs(uint32_t(FourCharCode("WAVE")), uint32_t(FourCharCode("lpcm")), 0, &o));
  EXPECT_EQ(16u, o.mBitsPerChannel);
  EXPECT_EQ(4u, o.mBytesPerFrame);
  EXPECT_EQ(12u, o.mFormatFlags);
  // A format id of 0 is accepted and gives PCM here. Three bytes for each of 2 channels make 6,
  // and AIFF's big-endian flag (2) turns 12 into 14.
  ASSERT_EQ(0, f->constructOutputFormatFromArgs(uint32_t(FourCharCode("AIFF")), 0, 24, &o));
  EXPECT_EQ(6u, o.mBytesPerFrame);
  EXPECT_EQ(14u, o.mFormatFlags);
  EXPECT_EQ(kCXErrNilP, f->constructOutputFormatFromArgs(uint32_t(FourCharCode("AIFF")), 0, 24, nullptr));
  // 5 is no known permission and maps to 0, while 3 passes through unchanged.
  EXPECT_EQ(0, XExtAFPhysicalFile::fsRdWrPermToAFRdWrPerm(5));
  EXPECT_EQ(3, XExtAFPhysicalFile::fsRdWrPermToAFRdWrPerm(3));
  // Converting into AIFF 24 keeps the samples.
  const std::string conv = dir.file("c.aif");
  ASSERT_EQ(0, f->convertToFile(urlOf(conv).get(), uint32_t(FourCharCode("AIFF")), 0, 24));
  std::string out;
  RunCommand("sox --i -s " + conv, &out);
  // Compares the frame count sox finds in the converted file with that of the source, which stays
  // open for reading.
  EXPECT_EQ(f->numOfFrames(), std::stoull(out));
}

TEST(ExtAFPhysicalFileFormats, CreationFlagsForExtendedParameters) {
  TempDir dir;
  AudioStreamBasicDescription asbd;
  XFileUtilities::fillASBD(uint32_t(FourCharCode("AIFF")), 2, 44100, 16, &asbd);
  Ref<XExtAFPhysicalFile> a = XExtAFPhysicalFile::createPhysicalFileByURL(
      urlOf(dir.file("a.aif")).get(), uint32_t(FourCharCode("AIFF")), &asbd, 3, false);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->saveExtendedAudioFilePrms());
  // The description depends on the file type, so it is filled again for CAF.
  XFileUtilities::fillASBD(uint32_t(FourCharCode("caff")), 2, 44100, 16, &asbd);
  Ref<XExtAFPhysicalFile> c = XExtAFPhysicalFile::createPhysicalFileByURL(
      urlOf(dir.file("c.caf")).get(), uint32_t(FourCharCode("caff")), &asbd, 3, false);
  ASSERT_TRUE(c);
  // The two calls differ only in container and path, so it is the file type that decides the flag:
  // off for AIFF, on for CAF.
  EXPECT_TRUE(c->saveExtendedAudioFilePrms());
}
