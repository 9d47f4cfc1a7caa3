/*
 * Checks reading and writing of audio data that carries no header, so the layout comes from an
 * XAudioFilePrms record instead of the file. Two tests use the sox command line program as the
 * reference: one compares our decoding with sox's decoding of the same bytes, the other lets sox
 * decode what we wrote. The remaining tests build small files byte by byte to pin down offsets,
 * end of data, accumulation and refused records. Each test works in its own TempDir, opens the
 * file through physicalFileByURL or prepare, then calls readSync or writeSync on separate buffers
 * per channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "core/CXException.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using brevtest::RunCommand;
using brevtest::TempDir;

// A file that cannot be opened gives an empty vector, so callers notice it by the size.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opening the stream truncates, so an empty vector leaves an existing file of zero bytes.
void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies the bytes in the machine's own order, which fits the -L output asked of sox on a
// little-endian machine. One to three bytes left over at the end are dropped by the division.
std::vector<float> readFloats(const std::string& path) {
  std::vector<uint8_t> b = readAll(path);
  std::vector<float> f(b.size() / 4);
  std::memcpy(f.data(), b.data(), f.size() * 4);
  return f;
}

// A record as the headerless import builds it.
Ref<XAudioFilePrms> rawRecord(uint32_t channels, int32_t bits, bool floats, int32_t byteOrder, int32_t coding,
                              uint64_t sampleOffset = 0) {
  // The 8000 Hz rate matches the -r 8000 in the sox commands.
  auto p = makeRef<XAudioFilePrms>(channels, bits, 8000.0f, kXBinaryPhysicalFileType, byteOrder, floats, nullptr);
  p->setEightBitsCoding(coding);
  p->setSampleOffset(sampleOffset);
  return p;
}

struct SoxFormat {
  const char* encoding;  // sox -e
  int bits;
  const char* endian;  // -L or -B
  bool floats;
  // Goes to setEightBitsCoding. The tables pair 0 with signed, 1 with A-law, 2 with u-law and 3
  // with unsigned bytes; wider formats pass 0.
  int32_t coding;
};

// Every form the headerless file reads, written by sox and compared with
// sox's own float decode of the same bytes.
TEST(XBinaryPhysicalFile, ReadsWhatSoxWritesInEveryCodingWidthAndByteOrder) {
  // Byte order has no effect on single-byte samples, so the 8-bit rows name one order each while
  // the wider forms appear in both.
  const SoxFormat formats[] = {
      {"signed-integer", 8, "-B", false, 0},  {"unsigned-integer", 8, "-B", false, 3},
      {"a-law", 8, "-B", false, 1},           {"u-law", 8, "-L", false, 2},
      {"signed-integer", 16, "-L", false, 0}, {"signed-integer", 16, "-B", false, 0},
      {"signed-integer", 24, "-L", false, 0}, {"signed-integer", 24, "-B", false, 0},
      {"signed-integer", 32, "-L", false, 0}, {"signed-integer", 32, "-B", false, 0},
      {"floating-point", 32, "-L", true, 0},  {"floating-point", 32, "-B", true, 0},
  };
  TempDir dir;
  for (const auto& f : formats) {
    for (int channels = 1; channels <= 2; ++channels) {
      SCOPED_TRACE(::testing::Message() << f.encoding << " " << f.bits << " " << f.endian << " ch " << channels);
      const std::string raw = dir.file("in.raw"), ref = dir.file("ref.f32");
      const std::string fmt = std::string("-t raw -r 8000 -c ") + std::to_string(channels) + " -e " + f.encoding +
                              " -b " + std::to_string(f.bits) + " " + f.endian;
      // The noise may differ from run to run, because the expected values come from decoding this
      // same file in the next command. -D turns off dither, which would otherwise alter samples
      // when the depth is reduced.
      ASSERT_EQ(0, RunCommand("sox -D -n " + fmt + " '" + raw + "' synth 0.1 whitenoise gain -1 2>&1"));
      ASSERT_EQ(0, RunCommand("sox -D " + fmt + " '" + raw + "' -t raw -e floating-point -b 32 -L '" + ref + "' 2>&1"));
      const std::vector<float> expected = readFloats(ref);
      const size_t frames = expected.size() / size_t(channels);
      // 0.1 s at 8000 Hz is about 800 frames. Without this floor an empty reference would let the
      // comparison loop pass without comparing anything.
      ASSERT_GT(frames, 700u);

      const int32_t order = std::string(f.endian) == "-L" ? kXAudioFilePrmsLittleEndian : kXAudioFilePrmsBigEndian;
      auto prms = rawRecord(uint32_t(channels), f.bits, f.floats, order, f.coding);
      auto url = CfURL::fromFilePath(raw);
      auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
      ASSERT_TRUE(file);
      ASSERT_EQ(frames, file->numOfFrames());

      // For mono the right buffer is neither passed as a channel nor compared, since both the read
      // and the inner loop stop at channels.
      std::vector<float> l(frames), r(frames);
      float* bufs[2] = {l.data(), r.data()};
      uint32_t got = 0;
      ASSERT_EQ(0, file->readSync(bufs, uint32_t(channels), uint32_t(frames), 0, &got, false));
      ASSERT_EQ(frames, got);
      // Counting gives one failure per format and channel count instead of a line for each bad
      // sample.
      size_t mismatches = 0;
      for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
          // The reference is interleaved: in stereo, the right sample of frame 3 is at 3 * 2 + 1 =
          // 7.
          const float want = expected[i * size_t(channels) + size_t(c)];
          const float have = c == 0 ? l[i] : r[i];
          // sox carries float data through 32-bit integers and rounds
          // 32-bit integers to 25 bits on the way out: both may differ by
          // one float step. Every narrower form and G.711 is exact.
          const float tolerance = f.bits == 32 ? 128.0f / 2147483648.0f : 0.0f;
          // The tolerance 128 / 2^31 equals 2^-24, the distance between neighbouring floats from
          // 0.5 up to 1.
          if (std::fabs(want - have) > tolerance) ++mismatches;
        }
      }
      EXPECT_EQ(0u, mismatches);
    }
  }
}

// What we write, sox reads back as the values we wrote.
TEST(XBinaryPhysicalFile, WritesDataSoxDecodesToTheSameValues) {
  const SoxFormat formats[] = {{"signed-integer", 16, "-B", false, 0},
                               {"signed-integer", 24, "-L", false, 0},
                               {"unsigned-integer", 8, "-L", false, 3},
                               {"floating-point", 32, "-B", true, 0}};
  TempDir dir;
  for (const auto& f : formats) {
    SCOPED_TRACE(::testing::Message() << f.encoding << " " << f.bits << " " << f.endian);
    const std::string raw = dir.file("out.raw"), ref = dir.file("back.f32");
    // Creates the file before it is opened, and empties what the previous format left under the
    // same name.
    writeAll(raw, {});
    const int32_t order = std::string(f.endian) == "-L" ? kXAudioFilePrmsLittleEndian : kXAudioFilePrmsBigEndian;
    auto prms = rawRecord(2, f.bits, f.floats, order, f.coding);
    auto url = CfURL::fromFilePath(raw);
    auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 3);
    ASSERT_TRUE(file);
    // More than one 4096-frame block, on the coders' grid.
    const uint32_t frames = 5000;
    std::vector<float> l(frames), r(frames);
    for (uint32_t i = 0; i < frames; ++i) {
      // Steps of 1/128 from -1 to 127/128 are exact in 8 bits and in every wider form listed, so
      // the results can be compared with plain equality. For example, i = 192 gives 64 / 128 =
      // 0.5.
      l[i] = float(int(i % 256) - 128) / 128.0f;
      // Since 7 is odd, the right channel also passes through all 256 levels but in another order,
      // so swapped channels show up: at i = 1 left is -127/128 and right is -121/128.
      r[i] = float(int(i * 7 % 256) - 128) / 128.0f;
    }
    const float* in[2] = {l.data(), r.data()};
    uint32_t written = 0;
    ASSERT_EQ(0, file->writeSync(in, 2, frames, &written));
    EXPECT_EQ(frames, written);
    // Gives up the test's reference before sox opens the file, so that whatever the object still
    // does when it is destroyed comes first.
    file = nullptr;
    const std::string fmt =
        std::string("-t raw -r 8000 -c 2 -e ") + f.encoding + " -b " + std::to_string(f.bits) + " " + f.endian;
    ASSERT_EQ(0, RunCommand("sox -D " + fmt + " '" + raw + "' -t raw -e floating-point -b 32 -L '" + ref + "' 2>&1"));
    const std::vector<float> back = readFloats(ref);
    // Must hold before the loop, which indexes back up to 2 * frames - 1.
    ASSERT_EQ(size_t(frames) * 2, back.size());
    for (uint32_t i = 0; i < frames; ++i) {
      ASSERT_EQ(l[i], back[2 * i]) << i;
      ASSERT_EQ(r[i], back[2 * i + 1]) << i;
    }
  }
}

// Positions passed to readSync count from the sample offset, while audioFileLength and
// sourceFileMarker count from the start of the data.
TEST(XBinaryPhysicalFile, SampleOffsetEndOfDataAndPartialFrames) {
  TempDir dir;
  // 1000 bytes of 16-bit stereo: frame n holds (n, -n) little-endian.
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < 250; ++i) {
    int16_t v = int16_t(i), w = int16_t(-int(i));
    std::memcpy(&bytes[4 * i], &v, 2);
    std::memcpy(&bytes[4 * i + 2], &w, 2);
  }
  // Now 1001 bytes: 1001 / 4 is 250 whole frames, and the odd byte must not count as a frame.
  bytes.push_back(0x55);  // a trailing partial frame
  writeAll(dir.file("d.raw"), bytes);
  // The offset of 10 is in frames, leaving 250 - 10 = 240 to read.
  auto prms = rawRecord(2, 16, false, kXAudioFilePrmsLittleEndian, 0, 10);
  auto url = CfURL::fromFilePath(dir.file("d.raw"));
  auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
  ASSERT_TRUE(file);
  EXPECT_EQ(250u, file->audioFileLength());
  EXPECT_EQ(240u, file->numOfFramesOnFile());
  EXPECT_EQ(240u, file->numOfFrames());
  EXPECT_EQ(kXBinaryPhysicalFileType, file->audioFileType());
  EXPECT_EQ("BIN", file->audioFileFormat());

  std::vector<float> l(100, 0.0f), r(100, 0.0f);
  float* bufs[2] = {l.data(), r.data()};
  uint32_t got = 0;
  ASSERT_EQ(0, file->readSync(bufs, 2, 100, 0, &got, false));
  EXPECT_EQ(100u, got);
  EXPECT_EQ(10.0f / 32768.0f, l[0]);
  EXPECT_EQ(-10.0f / 32768.0f, r[0]);
  // 10 frames of offset plus 100 read put the marker at 110.
  EXPECT_EQ(110u, file->sourceFileMarker());

  // Only frames 200 to 239 exist, so a short read delivers 40 and reports the end as well. The
  // last one, l[39], is frame 10 + 200 + 39 = 249 of the data.
  EXPECT_EQ(kCXErrEOF, file->readSync(bufs, 2, 100, 200, &got, false));
  EXPECT_EQ(40u, got);
  EXPECT_EQ(249.0f / 32768.0f, l[39]);
  EXPECT_EQ(kCXErrEOF, file->readSync(bufs, 2, 100, 240, &got, false));
  EXPECT_EQ(0u, got);

  // Stereo data into one buffer; writing with the wrong channel count.
  EXPECT_EQ(kCXErrParam, file->readSync(bufs, 1, 10, 0, &got, false));
  const float* in[1] = {l.data()};
  uint32_t written = 0;
  EXPECT_EQ(kCXErrParam, file->writeSync(in, 1, 10, &written));

  // The capture has to exist before the refused call, whose message is read from it afterwards.
  // The refusal leaves the marker at 0 instead of its former place.
  SystemLogCapture log;
  file->setSourceFileMarker(1000, 2);
  EXPECT_EQ(0u, file->sourceFileMarker());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ("Error in XBinaryPhysicalFile::SetOrgFileMarker() - where < 0", log.lines().front());
}

TEST(XBinaryPhysicalFile, AccumulatesAndSwapsBigEndianFloats) {
  TempDir dir;
  writeAll(dir.file("f.raw"), {0x3F, 0x00, 0x00, 0x00, 0xBE, 0x80, 0x00, 0x00});  // 0.5, -0.25
  auto prms = rawRecord(1, 32, true, kXAudioFilePrmsBigEndian, 0);
  auto url = CfURL::fromFilePath(dir.file("f.raw"));
  auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
  ASSERT_TRUE(file);
  // Starting at 1 separates adding from overwriting: 1 + 0.5 = 1.5 and 1 - 0.25 = 0.75, where a
  // plain read would leave 0.5 and -0.25.
  float buf[2] = {1.0f, 1.0f};
  float* bufs[1] = {buf};
  uint32_t got = 0;
  ASSERT_EQ(0, file->readSync(bufs, 1, 2, 0, &got, true));
  EXPECT_EQ(1.5f, buf[0]);
  EXPECT_EQ(0.75f, buf[1]);
}

TEST(XBinaryPhysicalFile, PreparationRefusesWhatTheCodersCannotRead) {
  TempDir dir;
  // The file exists and holds data, so a refusal in the loop is due to the record.
  writeAll(dir.file("x.raw"), std::vector<uint8_t>(64, 0));
  auto url = CfURL::fromFilePath(dir.file("x.raw"));
  SystemLogCapture log;
  struct Case {
    const char* what;
    Ref<XAudioFilePrms> prms;
  };
  // Three of the records are built with usual values and then spoiled in one field through a
  // setter, so each case has a single reason to fail.
  auto badCoding = rawRecord(1, 8, false, kXAudioFilePrmsBigEndian, 0);
  badCoding->setEightBitsCoding(7);
  auto wide = rawRecord(1, 16, false, kXAudioFilePrmsBigEndian, 0);
  wide->setBitsPerSample(40);
  auto noChannels = rawRecord(1, 16, false, kXAudioFilePrmsBigEndian, 0);
  noChannels->setNumOfChannels(0);
  const Case cases[] = {{"three channels", rawRecord(3, 16, false, kXAudioFilePrmsBigEndian, 0)},
                        {"no channels", noChannels},
                        {"5-byte samples", wide},
                        {"unknown 8-bit coding", badCoding}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case shows that a refused prepare leaves the state at 0, with
    // nothing carried over from the case before.
    auto file = makeRef<XBinaryPhysicalFile>();
    EXPECT_EQ(kCXErrParam, file->prepare(url.get(), c.prms.get(), nullptr));
    EXPECT_EQ(0, file->currentState());
  }
  auto file = makeRef<XBinaryPhysicalFile>();
  auto missing = CfURL::fromFilePath(dir.file("none.raw"));
  auto good = rawRecord(1, 16, false, kXAudioFilePrmsBigEndian, 0);
  // A missing file gives the same code as a bad record, while a null URL has its own. The factory
  // returns no code, just an empty reference.
  EXPECT_EQ(kCXErrParam, file->prepare(missing.get(), good.get(), nullptr));
  EXPECT_EQ(kCXErrNilP, file->prepare(nullptr, good.get(), nullptr));
  EXPECT_FALSE(XBinaryPhysicalFile::physicalFileByURL(missing.get(), good.get(), 1));
}

}  // namespace
