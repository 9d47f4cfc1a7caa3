#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/CXFileStream.h"
#include "core/CXMemoryStream.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Id(const char (&s)[5]) { return static_cast<uint32_t>(FourCharCode(s)); }

std::string NameOf(const CXStream& s) {
  CfString* name = s.CopyName();
  std::string text = name->toUTF8();
  name->release();
  return text;
}

Bytes Chunk(const char (&id)[5], Bytes data, bool pad = true) {
  Bytes out(id, id + 4);
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), data.begin(), data.end());
  if (pad && (n & 1)) out.push_back(0);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(CXStream, SetPositionClampsEveryMode) {
  CXMemoryStream s(Bytes(20).data(), 20);
  struct Case {
    int64_t start, offset;
    int16_t mode;
    int64_t expected;
  } cases[] = {
      {7, -5, kCXStreamFromStart, 0},
      {7, 30, kCXStreamFromStart, 20},
      {7, 12, kCXStreamFromStart, 12},
      {7, 5, kCXStreamFromEnd, 15},
      {7, -3, kCXStreamFromEnd, 20},
      {7, 25, kCXStreamFromEnd, 0},
      {7, 4, kCXStreamFromMark, 11},
      {7, -9, kCXStreamFromMark, 0},
      {7, 99, kCXStreamFromMark, 20},
      {7, 3, 0, 7},
      {7, 3, 9, 7},
      {7, INT64_MIN, kCXStreamFromEnd, 20},
      {7, INT64_MAX, kCXStreamFromMark, 20},
  };
  for (const Case& c : cases) {
    s.SetPosition(c.start, kCXStreamFromStart);
    EXPECT_EQ(s.SetPosition(c.offset, c.mode), 0);
    EXPECT_EQ(s.GetPosition(), c.expected) << c.offset << " mode " << c.mode;
  }
  s.SetPosition(18, kCXStreamFromStart);
  EXPECT_EQ(s.SetLength(10), 0);
  EXPECT_EQ(s.GetPosition(), 10);
  EXPECT_TRUE(s.IsAtEnd());
  EXPECT_EQ(s.SetLength(-1), kCXErrParam);
  EXPECT_EQ(s.GetLength(), 10);
}

TEST(CXStream, BaseStreamCannotReadOrWrite) {
  CXStream s;
  SystemLogCapture log;
  uint8_t b[4] = {1, 2, 3, 4};
  int64_t n = 4;
  EXPECT_EQ(s.PutBytes(b, n), -20);
  EXPECT_EQ(n, 0);
  n = 4;
  EXPECT_EQ(s.GetBytes(b, n), -19);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.Write(b, 4), 0);
  std::vector<std::string> lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[ PutBytes() not overridden] failed - err:'\xFF\xFF\xFF\xEC' - -20");
  try {
    s.ReadBytes(b, 4);
    FAIL();
  } catch (const CXException& e) {
    EXPECT_EQ(e.GetCode(), -19);
  }
  EXPECT_EQ(NameOf(s), "Untitled");
}

TEST(CXStream, SaveChunkWritesHeaderAndDataWithoutPad) {
  CXMemoryStream s;
  const uint8_t data[3] = {0xA, 0xB, 0xC};
  ASSERT_EQ(s.SaveChunk(Id("APPL"), data, 3, -1), 0);
  EXPECT_EQ(s.Bytes(), (Bytes{0x41, 0x50, 0x50, 0x4C, 0, 0, 0, 3, 0xA, 0xB, 0xC}));
  // A position rewrites in place.
  ASSERT_EQ(s.SaveChunk(Id("ZZZZ"), nullptr, 3, 0), 0);
  EXPECT_EQ(s.Bytes(), (Bytes{'Z', 'Z', 'Z', 'Z', 0, 0, 0, 3, 0xA, 0xB, 0xC}));
}

TEST(CXStream, UpdateChunkLengthWithAndWithoutPad) {
  for (bool pad : {true, false}) {
    CXMemoryStream s;
    s.WriteBytes("HEAD", 4);
    ASSERT_EQ(s.SaveChunk(Id("DATA"), nullptr, 0, -1), 0);
    s.WriteBytes("12345", 5);
    ASSERT_EQ(s.UpdateChunkLength(8, pad), 0);
    Bytes expected = Concat({Bytes{'H', 'E', 'A', 'D'}, Chunk("DATA", {'1', '2', '3', '4', '5'}, false)});
    if (pad) {
      expected.push_back(0);
      expected[11] = 6;
    }
    EXPECT_EQ(s.Bytes(), expected) << pad;
    EXPECT_EQ(s.GetPosition(), s.GetLength()) << pad;
  }
}

TEST(CXStream, UpdateChunkLengthRejectsAFieldOutsideTheStream) {
  SystemLogCapture log;
  CXMemoryStream s;
  s.WriteBytes("abcdef", 6);
  const Bytes before = s.Bytes();
  for (int64_t field : {-4, 3, 6, 100}) {
    EXPECT_EQ(s.UpdateChunkLength(field, false), kCXErrParam) << field;
    EXPECT_EQ(s.Bytes(), before) << field;
  }
  EXPECT_EQ(log.lines()[0], "[CFile::UpdateChunkLength FAILED.] failed - err:'\xFF\xFF\xFF\xCE' - -50");
}

TEST(CXStream, FindAndLoadChunks) {
  const Bytes file =
      Concat({Chunk("ODD ", {1, 2, 3, 4, 5}), Chunk("EMPT", {}), Chunk("WANT", {9, 8, 7}), Chunk("NEXT", {6, 6})});
  CXMemoryStream s(file.data(), file.size());
  int64_t at = -1;
  // The odd chunk is skipped by 6 bytes (its pad byte).
  ASSERT_EQ(s.FindChunk(Id("EMPT"), 0, &at), 0);
  EXPECT_EQ(at, 14);
  ASSERT_EQ(s.FindChunk(Id("WANT"), 0, &at), 0);
  EXPECT_EQ(at, 22);
  EXPECT_EQ(s.GetPosition(), 30);
  EXPECT_EQ(s.FindChunk(Id("WANT"), 0, nullptr), kCXErrParam);

  // LoadChunk reads the chunk's data and never into the next chunk.
  uint8_t buf[16];
  std::memset(buf, 0xEE, sizeof buf);
  ASSERT_EQ(s.LoadChunk(Id("WANT"), buf, sizeof buf), 0);
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{9, 8, 7, 0xEE}));
  ASSERT_EQ(s.LoadChunk(Id("NEXT"), nullptr, 0), 0);
  EXPECT_EQ(s.GetPosition(), 42);

  int64_t next = 0;
  s.SetPosition(0, kCXStreamFromStart);
  ASSERT_EQ(s.GoToNextChunk(&next), 0);
  EXPECT_EQ(next, 14);
  CXChunkHeader h;
  ASSERT_EQ(s.ReadChunkHeader(&h), 0);
  EXPECT_EQ(h.identifier, Id("EMPT"));
  EXPECT_EQ(h.length, 0u);

  SystemLogCapture log;
  EXPECT_EQ(s.ReadChunkHeader(nullptr), kCXErrNilP);
  EXPECT_EQ(s.LoadChunk(Id("NONE"), buf, 4), kCXErrEOF);
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[CFile::LoadChunk() FAILED] failed - err:'nilP' - 1852402768");
  EXPECT_EQ(lines[2], "[CFile::LoadChunk failed] failed - err:'\xFF\xFF\xFF\xD9' - -39");
}

TEST(CXStream, DamagedChunkListsEndTheSearch) {
  const Bytes zeros = Concat({Chunk("AAAA", {}), Chunk("BBBB", {}), Chunk("CCCC", {})});
  Bytes tooLong = Chunk("AAAA", {1, 2});
  tooLong[7] = 0xFF;  // 255 bytes claimed, 2 present
  Bytes huge = Concat({Chunk("AAAA", {1, 2}), Chunk("WANT", {1})});
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
  const Bytes truncatedHeader = Concat({Chunk("AAAA", {1, 2}), Bytes{'W', 'A', 'N'}});
  Bytes claimsTooMuch = Chunk("WANT", {1, 2, 3});
  claimsTooMuch[7] = 5;  // 8 + 5 runs past the 12 bytes
  struct Case {
    const char* what;
    Bytes bytes;
    OSStatus expected;
  } cases[] = {
      {"zero-length chunks", zeros, kCXErrEOF},
      {"length past the end", tooLong, kCXErrIErr},
      {"length 4 GiB", huge, kCXErrIErr},
      {"truncated header", truncatedHeader, kCXErrEOF},
      {"wanted chunk longer than the stream", claimsTooMuch, kCXErrIErr},
      {"empty stream", Bytes{}, kCXErrEOF},
  };
  for (const Case& c : cases) {
    CXMemoryStream s(c.bytes.data(), c.bytes.size());
    int64_t at = -1;
    EXPECT_EQ(s.FindChunk(Id("WANT"), 0, &at), c.expected) << c.what;
    EXPECT_EQ(at, -1) << c.what;
    SystemLogCapture log;
    uint8_t buf[8];
    EXPECT_EQ(s.LoadChunk(Id("WANT"), buf, sizeof buf), c.expected) << c.what;
  }
  CXMemoryStream s(tooLong.data(), tooLong.size());
  SystemLogCapture log;
  EXPECT_EQ(s.GoToNextChunk(nullptr), kCXErrIErr);
}

TEST(CXStream, TextsAndBigEndianValues) {
  CXMemoryStream s;
  const std::string long300(300, 'x');
  EXPECT_EQ(s.WriteLongString(long300.c_str()), 259);
  EXPECT_EQ(Bytes(s.Bytes().begin(), s.Bytes().begin() + 4), (Bytes{0, 0, 0, 0xFF}));
  EXPECT_EQ(s.GetLength(), 259);

  const unsigned char pstr[] = {3, 'a', 'b', 'c'};
  EXPECT_EQ(s.WritePString(pstr), 4);
  EXPECT_EQ(s.WriteCString("hello", true, 3), 4);  // "hel" and a zero
  EXPECT_EQ(s.WriteCString("hi", false, 100), 2);
  EXPECT_EQ(s.WritePStringAsCString(pstr, true), 4);
  s.WriteBigEndian64(0x0102030405060708ull);
  const Bytes tail(s.Bytes().end() - 8, s.Bytes().end());
  EXPECT_EQ(tail, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  s.SetPosition(0, kCXStreamFromStart);
  char longBuf[256];
  EXPECT_EQ(s.ReadLongString(longBuf), 259);
  EXPECT_EQ(std::string(longBuf), std::string(255, 'x'));
  unsigned char pbuf[256];
  EXPECT_EQ(s.ReadPString(pbuf), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pbuf + 1), pbuf[0]), "abc");
  char cbuf[255];
  EXPECT_EQ(s.ReadCString(cbuf), 4);
  EXPECT_STREQ(cbuf, "hel");
  EXPECT_EQ(s.ReadCString(cbuf), 6);  // "hi" runs into "abc\0"
  EXPECT_STREQ(cbuf, "hiabc");
  uint64_t v = 0;
  s.ReadBigEndian64(&v);
  EXPECT_EQ(v, 0x0102030405060708ull);
  EXPECT_TRUE(s.IsAtEnd());
  try {
    s.ReadBigEndian64(&v);
    FAIL();
  } catch (const CXException& e) {
    EXPECT_EQ(e.GetCode(), kCXErrEOF);
  }
}

TEST(CXStream, ReadLongStringLimitsAStoredLength) {
  Bytes bytes{0, 0, 1, 0x2C};  // 300
  bytes.insert(bytes.end(), 300, 'y');
  CXMemoryStream s(bytes.data(), bytes.size());
  char buf[256];
  EXPECT_EQ(s.ReadLongString(buf), 259);
  EXPECT_EQ(std::strlen(buf), 255u);
}

TEST(CXStream, ReadCStringStopsAtTheTerminatorOrTheBuffer) {
  const Bytes ab{0x41, 0x42, 0x00, 0x43};
  CXMemoryStream s(ab.data(), ab.size());
  char buf[255];
  EXPECT_EQ(s.ReadCString(buf), 3);
  EXPECT_STREQ(buf, "AB");
  EXPECT_EQ(s.GetPosition(), 3);
  EXPECT_EQ(s.ReadCString(buf), 2);  // the end of the stream ends it too
  EXPECT_STREQ(buf, "C");

  const std::string text(300, 'q');
  CXMemoryStream big(text.data(), text.size());
  std::memset(buf, 0x55, sizeof buf);
  EXPECT_EQ(big.ReadCString(buf), 255);
  EXPECT_EQ(std::strlen(buf), 254u);
  EXPECT_EQ(big.GetPosition(), 255);  // the 255th byte was read and dropped
}

TEST(CXStream, PeekAndShortReads) {
  const Bytes b{1, 2, 3};
  CXMemoryStream s(b.data(), b.size());
  uint8_t out[8] = {};
  s.SetPosition(1, kCXStreamFromStart);
  EXPECT_EQ(s.PeekBytes(out, 8), 2);
  EXPECT_EQ(s.GetPosition(), 1);
  EXPECT_EQ(s.Read(out, 8), 2);
  int64_t n = -1;
  EXPECT_EQ(s.GetBytes(out, n), kCXErrParam);
  EXPECT_EQ(n, 0);
  n = 1;
  EXPECT_EQ(s.PutBytes(nullptr, n), kCXErrNilP);
  EXPECT_THROW(s.WriteBytes(nullptr, 1), CXException);

  // Copies are independent and keep position and length.
  CXMemoryStream copy(s);
  EXPECT_EQ(copy.GetPosition(), 3);
  EXPECT_EQ(copy.GetRetainCount(), 1u);
  copy.SetPosition(0, kCXStreamFromStart);
  copy.WriteBytes("\x09", 1);
  EXPECT_EQ(s.Bytes()[0], 1);
  // Assigned to itself (through a reference, as code that does it by accident does).
  const CXMemoryStream& same = s;
  s = same;
  EXPECT_EQ(s.GetLength(), 3);
}

// An AIFF file written with the chunk operations is read by sox, and the
// chunks of an AIFF file sox writes are found by ours.
TEST(CXFileStream, AiffRoundTripWithSox) {
  brevtest::TempDir dir;
  const std::string path = dir.file("ours.aiff");
  {
    CXFileStream f;
    ASSERT_EQ(f.Open(path, CXFileStreamMode::Write), 0);
    ASSERT_EQ(f.SaveChunk(Id("FORM"), nullptr, 0, -1), 0);
    f.WriteBytes("AIFF", 4);
    // 1 channel, 100 frames, 16 bits, 44100 Hz as an 80-bit extended value.
    const uint8_t comm[18] = {0, 1, 0, 0, 0, 100, 0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(f.SaveChunk(Id("COMM"), comm, sizeof comm, -1), 0);
    const int64_t ssnd = f.GetPosition();
    ASSERT_EQ(f.SaveChunk(Id("SSND"), nullptr, 0, -1), 0);
    const uint8_t offsets[8] = {};
    f.WriteBytes(offsets, 8);
    std::vector<uint8_t> samples(200);
    for (size_t i = 0; i < samples.size(); i += 2) samples[i] = static_cast<uint8_t>(i);
    f.WriteBytes(samples.data(), static_cast<int64_t>(samples.size()));
    ASSERT_EQ(f.UpdateChunkLength(ssnd + 4, true), 0);
    ASSERT_EQ(f.UpdateChunkLength(4, true), 0);
    EXPECT_EQ(NameOf(f), "ours.aiff");
  }
  for (auto [option, expected] : {std::pair{"-r", "44100\n"}, {"-c", "1\n"}, {"-s", "100\n"}, {"-b", "16\n"}}) {
    std::string out;
    ASSERT_EQ(brevtest::RunCommand(std::string("soxi ") + option + " '" + path + "'", &out), 0) << out;
    EXPECT_EQ(out, expected) << option;
  }
  // The samples arrive as written.
  std::string dump;
  ASSERT_EQ(brevtest::RunCommand("sox '" + path + "' -t raw -e signed -b 16 -B - | od -An -tx1 -N6", &dump), 0);
  EXPECT_EQ(dump, " 00 00 02 00 04 00\n");

  const std::string theirs = dir.file("theirs.aiff");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 22050 -c 2 -b 16 '" + theirs + "' synth 0.01 sine 440"), 0);
  CXFileStream f;
  ASSERT_EQ(f.Open(theirs, CXFileStreamMode::Read), 0);
  int64_t at = 0;
  ASSERT_EQ(f.FindChunk(Id("COMM"), 12, &at), 0);
  f.SetPosition(at + 8, kCXStreamFromStart);
  uint8_t channels[2];
  f.ReadBytes(channels, 2);
  EXPECT_EQ(channels[1], 2);
  ASSERT_EQ(f.FindChunk(Id("SSND"), 12, &at), 0);
  CXChunkHeader h;
  f.SetPosition(at, kCXStreamFromStart);
  ASSERT_EQ(f.ReadChunkHeader(&h), 0);
  std::string samples;
  ASSERT_EQ(brevtest::RunCommand("soxi -s '" + theirs + "'", &samples), 0);
  EXPECT_EQ(h.length, 8u + std::stoul(samples) * 2 * 2);
}

TEST(CXFileStream, ModesAndErrors) {
  brevtest::TempDir dir;
  const std::string path = dir.file("data.bin");
  CXFileStream f;
  EXPECT_EQ(f.Open(path, CXFileStreamMode::Read), kCXErrFileNotFound);
  EXPECT_EQ(f.Open("", CXFileStreamMode::Read), kCXErrParam);
  EXPECT_EQ(f.Open(dir.path().string(), CXFileStreamMode::Read), kCXErrParam);
  int64_t n = 3;
  EXPECT_EQ(f.PutBytes("abc", n), CXFileStream::kErrNotOpen);

  ASSERT_EQ(f.Open(path, CXFileStreamMode::Write), 0);
  f.WriteBytes("abcdef", 6);
  EXPECT_EQ(f.GetLength(), 6);
  ASSERT_EQ(f.SetLength(4), 0);
  EXPECT_EQ(f.GetPosition(), 4);
  f.Close();

  ASSERT_EQ(f.Open(path, CXFileStreamMode::Read), 0);
  EXPECT_EQ(f.GetLength(), 4);
  n = 3;
  EXPECT_EQ(f.PutBytes("xyz", n), CXFileStream::kErrWritePermission);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(f.SetLength(1), CXFileStream::kErrWritePermission);
  char buf[8] = {};
  n = 8;
  EXPECT_EQ(f.GetBytes(buf, n), kCXErrEOF);
  EXPECT_EQ(n, 4);
  EXPECT_STREQ(buf, "abcd");

  // Read and write keeps the content and extends it.
  ASSERT_EQ(f.Open(path, CXFileStreamMode::ReadWrite), 0);
  f.SetPosition(0, kCXStreamFromEnd);
  f.WriteBytes("XY", 2);
  f.Close();
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "abcdXY");
}
