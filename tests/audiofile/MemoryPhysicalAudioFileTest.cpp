// The audio file held in memory: it gives back exactly what a temporary CAF
// file of its format gives back (read by libsndfile), reads like a file at
// its end, and an editable file reads it through a section after replace
// and insert. Its blocks count in a shared budget that refuses a file past it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XMemoryPhysicalAudioFile.h"
#include "core/XFileUtilities.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t kCAF = 0x63616666u;

// Values around every rounding and clipping edge, then noise past full scale.
std::vector<float> edgeValues(int bits) {
  // One integer step at this depth as a float: 1 / 32768 for 16 bits.
  const float unit = 1.0f / float(1u << (bits - 1));
  std::vector<float> v = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          1.5f,
                          -1.5f,
                          1e-9f,
                          -1e-9f,
                          1.0f - unit,
                          -1.0f + unit,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  // k + 0.5 lies halfway between two integers, and the quarters lie on either side of it. Even and
  // odd k are both needed to tell rounding rules apart: 2.5 goes to 2 when halves go to even but
  // to 3 when they go up, while 3.5 goes to 4 both ways. The last k tests the step just below the
  // positive limit.
  for (int k : {0, 1, 2, 3, 100, 101, -1, -2, -101, (1 << (bits - 1)) - 2})
    for (float f : {0.5f, 0.25f, 0.75f, -0.5f}) v.push_back((float(k) + f) * unit);
  // The fixed seed makes the engine repeat its sequence, so a failing index can be found again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1.2f, 1.2f);
  for (int i = 0; i < 4000; ++i) v.push_back(noise(rng));
  return v;
}

// The samples libsndfile reads from a file, as integers of the file's depth.
std::vector<int32_t> sndInts(const std::string& path, int bits) {
  // libsndfile wants the format field zero when it opens a file with a header for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_TRUE(f) << sf_strerror(nullptr);
  // EXPECT_TRUE does not stop the function, and the ASSERT forms need a void return, so the null
  // handle is caught here.
  if (!f) return {};
  std::vector<int32_t> out(size_t(info.frames) * size_t(info.channels));
  EXPECT_EQ(sf_readf_int(f, out.data(), info.frames), info.frames);
  sf_close(f);
  // sf_readf_int scales samples up to 32 bits. A 16-bit sample of 5 arrives as 5 * 65536 = 327680,
  // and the shift by 16 brings back 5.
  for (auto& s : out) s >>= (32 - bits);
  return out;
}

// Sends the same floats to both files, then compares what the memory file returns with the
// integers libsndfile finds on disk. Rounding and clipping must therefore agree value by value.
TEST(MemoryPhysicalAudioFileTest, HoldsWhatATemporaryCAFFileOfItsFormatGivesBack) {
  for (const int bits : {16, 24}) {
    SCOPED_TRACE(bits);
    const std::vector<float> values = edgeValues(bits);
    const uint32_t n = uint32_t(values.size());
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kCAF, 1, 44100, bits, &asbd);
    Ref<XExtAFPhysicalFile> file = XAudioFileFactory::newTempExtAFPhysicalFile(kCAF, &asbd);
    ASSERT_TRUE(file);
    // Taken while the file object is still open, because the path is needed after closeAndDispose
    // to read the samples and delete the file.
    const std::string path = file->sourceFileURL()->path();
    Ref<XMemoryPhysicalAudioFile> memory = XMemoryPhysicalAudioFile::make(1, 44100, bits, n);
    ASSERT_TRUE(memory);
    const float* src[] = {values.data()};
    uint32_t put = 0;
    ASSERT_EQ(file->startWriting(), 0);
    ASSERT_EQ(file->writeSync(src, 1, n, &put), 0);
    ASSERT_EQ(file->endWriting(n), 0);
    // The file has to be closed before libsndfile opens it by path.
    ASSERT_EQ(file->closeAndDispose(), 0);
    ASSERT_EQ(memory->startWriting(), 0);
    ASSERT_EQ(memory->writeSync(src, 1, n, &put), 0);
    ASSERT_EQ(put, n);
    ASSERT_EQ(memory->endWriting(n), 0);

    const std::vector<int32_t> ints = sndInts(path, bits);
    ASSERT_EQ(ints.size(), size_t(n));
    std::vector<float> held(n);
    float* dst[] = {held.data()};
    uint32_t got = 0;
    ASSERT_EQ(memory->readSync(dst, 1, n, 0, &got, false), 0);
    ASSERT_EQ(got, n);
    // Scaling by a power of two is exact, and integers of up to 24 bits fit a float, so equality
    // needs no tolerance: a held 0.5 at 16 bits must match 16384.
    const float scale = float(1u << (bits - 1));
    for (uint32_t i = 0; i < n; ++i) {
      ASSERT_EQ(held[i] * scale, float(ints[i])) << "value " << values[i] << " at " << i;
      // -0.0f == 0.0f is true, so the comparison above cannot see a negative zero and the sign is
      // tested separately.
      ASSERT_FALSE(std::signbit(held[i]) && held[i] == 0.0f) << "a zero reads back positive, at " << i;
    }
    XFileUtilities::deleteFile(CfURL::fromFilePath(path).get());
  }
  // Floats are kept as written.
  Ref<XMemoryPhysicalAudioFile> floats = XMemoryPhysicalAudioFile::make(1, 44100, -32, 3);
  ASSERT_TRUE(floats);
  // 1.7 would be clipped and -2.5e-9 rounded to zero in a 24-bit file. The memcmp below checks
  // that every bit survives.
  const float in[] = {1.7f, -2.5e-9f, -0.3f};
  const float* src[] = {in};
  float back[3] = {};
  float* dst[] = {back};
  uint32_t io = 0;
  ASSERT_EQ(floats->writeSync(src, 1, 3, &io), 0);
  ASSERT_EQ(floats->readSync(dst, 1, 3, 0, &io, false), 0);
  EXPECT_EQ(std::memcmp(in, back, sizeof in), 0);
}

TEST(MemoryPhysicalAudioFileTest, ReadsLikeAFileAtItsEndAndGrowsPastWhatWasExpected) {
  Ref<XMemoryPhysicalAudioFile> f = XMemoryPhysicalAudioFile::make(2, 48000, 24, 4);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->numOfChannels(), 2u);
  EXPECT_EQ(f->sampleRate(), 48000.0f);
  EXPECT_EQ(f->numOfBitsPerSample(), 24);
  std::vector<float> l(10), r(10);
  for (int i = 0; i < 10; ++i) {
    // Sixteenths are exact at 24 bits and stay below full scale, so frames can be compared with
    // equality.
    l[i] = float(i) / 16.0f;
    r[i] = -float(i) / 16.0f;
  }
  const float* src[] = {l.data(), r.data()};
  uint32_t io = 0;
  // Six frames then four: past the four expected.
  ASSERT_EQ(f->writeSync(src, 2, 6, &io), 0);
  // A second writeSync continues where the first ended, so the source pointers move on by the six
  // frames already written.
  const float* rest[] = {l.data() + 6, r.data() + 6};
  ASSERT_EQ(f->writeSync(rest, 2, 4, &io), 0);
  ASSERT_EQ(f->endWriting(10), 0);
  EXPECT_EQ(f->numOfFrames(), 10u);

  // A read that ends exactly at the last frame succeeds, as with 3 frames from 7. Asking for 5
  // from 7 gives frames 7, 8 and 9 together with kCXErrEOF, and a start past the end acts like a
  // start at the end.
  struct Case {
    uint64_t at;
    uint32_t asked, got;
    OSStatus status;
  } cases[] = {{0, 10, 10, 0}, {7, 3, 3, 0}, {7, 5, 3, kCXErrEOF}, {10, 2, 0, kCXErrEOF}, {12, 1, 0, kCXErrEOF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // Filled with 9 so that zeros in the third buffer prove the read wrote silence there.
    std::vector<float> a(c.asked, 9.0f), b(c.asked, 9.0f), extra(c.asked, 9.0f);
    float* dst[] = {a.data(), b.data(), extra.data()};
    EXPECT_EQ(f->readSync(dst, 3, c.asked, c.at, &io, false), c.status);
    ASSERT_EQ(io, c.got);
    for (uint32_t i = 0; i < c.got; ++i) {
      EXPECT_EQ(a[i], l[c.at + i]);
      EXPECT_EQ(b[i], r[c.at + i]);
      EXPECT_EQ(extra[i], 0.0f) << "a channel the file lacks reads as silence";
    }
  }
  // An accumulating read adds to what the buffers hold.
  std::vector<float> a(2, 1.0f), b(2, 1.0f);
  float* dst[] = {a.data(), b.data()};
  // Frame 5 lands at index 1: 1 + 5/16 = 1.3125 on the left and 1 - 5/16 = 0.6875 on the right.
  ASSERT_EQ(f->readSync(dst, 2, 2, 4, &io, true), 0);
  EXPECT_EQ(a[1], 1.0f + l[5]);
  EXPECT_EQ(b[1], 1.0f + r[5]);
  // Writing again from the start rewrites the frames; endWriting shortens.
  ASSERT_EQ(f->startWriting(), 0);
  // Frame 0 held 0 and now holds 6/16. Frames 2 to 9 stay until endWriting(2) cuts them off.
  ASSERT_EQ(f->writeSync(rest, 2, 2, &io), 0);
  ASSERT_EQ(f->endWriting(2), 0);
  EXPECT_EQ(f->numOfFrames(), 2u);
  ASSERT_EQ(f->readSync(dst, 2, 2, 0, &io, false), 0);
  EXPECT_EQ(a[0], l[6]);
  EXPECT_EQ(b[1], r[7]);
}

TEST(MemoryPhysicalAudioFileTest, AnEditableFileReadsItThroughASectionAfterReplaceAndInsert) {
  brevtest::TempDir dir;
  const std::string path = dir.file("base.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth 0.1 sine 440 sine 660"));
  Ref<XEditablePhysicalAudioFile> e = XEditablePhysicalAudioFile::physicalFileByURL(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(e);
  const uint64_t n = e->numOfFrames();
  ASSERT_EQ(n, 4410u);
  const auto readAll = [&](std::vector<float>& l, std::vector<float>& r) {
    // Sized on every call, since the edits change the file's length.
    l.assign(e->numOfFrames(), 0);
    r.assign(e->numOfFrames(), 0);
    float* dst[] = {l.data(), r.data()};
    uint32_t got = 0;
    e->readSync(dst, 2, uint32_t(l.size()), 0, &got, false);
    ASSERT_EQ(got, uint32_t(l.size()));
  };
  std::vector<float> l0, r0;
  // The untouched samples must be read before the edits, as the expected values below are built
  // from them.
  readAll(l0, r0);

  // The sample vectors end with the lambda while the file lives on, so it has to hold its own
  // copy. The right channel is negated to expose swapped channels, and the levels used are exact
  // at 24 bits.
  const auto memoryOf = [](uint32_t frames, float level) {
    Ref<XMemoryPhysicalAudioFile> m = XMemoryPhysicalAudioFile::make(2, 44100, 24, frames);
    std::vector<float> a(frames, level), b(frames, -level);
    const float* src[] = {a.data(), b.data()};
    uint32_t put = 0;
    m->writeSync(src, 2, frames, &put);
    m->endWriting(frames);
    return m;
  };
  // Frames 1000 to 1499 give way to 300 new ones, which shortens the file by 200. The memory file
  // is a temporary here, so later reads depend on e holding on to it.
  ASSERT_EQ(e->replace(makeRef<XAudioSelection>(-1, 1000, 500).get(), memoryOf(300, 0.25f).get(), false), 0);
  // Inserting ahead of the replaced section moves that section from 1000 to 1050.
  ASSERT_EQ(e->insert(100, memoryOf(50, 0.5f).get(), false), 0);
  EXPECT_EQ(e->numOfFrames(), n - 200 + 50);
  std::vector<float> l, r;
  readAll(l, r);
  for (uint64_t i = 0; i < l.size(); ++i) {
    SCOPED_TRACE(i);
    float el, er;
    if (i < 100) {
      el = l0[i], er = r0[i];
    } else if (i < 150) {
      el = 0.5f, er = -0.5f;
    } else if (i < 1050) {
      el = l0[i - 50], er = r0[i - 50];
    } else if (i < 1350) {
      el = 0.25f, er = -0.25f;
    } else {
      // Undoes both edits: frame 1350 comes from 1350 - 50 + 200 = 1500, the first frame after the
      // replaced ones.
      el = l0[i - 50 + 200], er = r0[i - 50 + 200];
    }
    ASSERT_EQ(l[i], el);
    ASSERT_EQ(r[i], er);
  }
  e->dispose();
}

TEST(MemoryPhysicalAudioFileTest, TheBudgetRefusesAFilePastItAndGetsItsBytesBack) {
  // A spare block kept from earlier work on this thread would count as in use and distort the
  // starting figure.
  XMemoryPhysicalAudioFile::releaseSpare();
  const int64_t idle = XMemoryPhysicalAudioFile::bytesInUse();
  // Samples are counted as 4-byte floats even for a 24-bit file, so a stereo frame costs 8 bytes.
  const uint64_t room = uint64_t(XMemoryPhysicalAudioFile::budgetBytes() - idle) / (2 * sizeof(float));
  EXPECT_FALSE(XMemoryPhysicalAudioFile::make(2, 44100, 24, room + 1));
  // Ten frames fit the budget easily, so this refusal comes from the depth.
  EXPECT_FALSE(XMemoryPhysicalAudioFile::make(2, 44100, 12, 10)) << "a format no file here writes";
  {
    Ref<XMemoryPhysicalAudioFile> all = XMemoryPhysicalAudioFile::make(2, 44100, 24, room);
    ASSERT_TRUE(all);
    EXPECT_EQ(XMemoryPhysicalAudioFile::bytesInUse(), idle + int64_t(room * 2 * sizeof(float)));
    EXPECT_FALSE(XMemoryPhysicalAudioFile::make(1, 44100, 24, 1));
  }
  // The block that went is kept for this thread's next file, then given back.
  Ref<XMemoryPhysicalAudioFile> next = XMemoryPhysicalAudioFile::make(2, 44100, 24, room / 2);
  EXPECT_TRUE(next);
  // The reference has to go first: its block then becomes the spare that releaseSpare returns. In
  // the opposite order the block would still be counted below.
  next = {};
  XMemoryPhysicalAudioFile::releaseSpare();
  EXPECT_EQ(XMemoryPhysicalAudioFile::bytesInUse(), idle);
}

}  // namespace
