/*
 * Checks how big-endian IFF sound files are opened, walked chunk by chunk and turned into a
 * parameter record. Small builders assemble FORM images in memory, so a test controls sizes,
 * markers and offsets, and loadAIFF() writes such an image into a temporary directory, opens it
 * and loads its header. Other tests let sox write the file and compare the result with the sox
 * arguments or with sndfile-info. The later tests go one layer up, to the physical file that picks
 * a header by file type and stays at state 0 when preparation fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XBREVPhysicalFile.h"
#include "audiofile/XFile.h"
#include "core/CXException.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

using brevtest::RunCommand;
using brevtest::TempDir;
using Bytes = std::vector<uint8_t>;

// The array parameter of five takes only four-character literals plus their terminator, so an ID
// of another length does not compile.
constexpr uint32_t ID(const char (&s)[5]) { return uint32_t(FourCharCode(s)); }

void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void putID(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// The size field counts the payload without its pad byte: 17 bytes give a size of 17 but 18 bytes
// in the file. A negative sizeOverride means the real size. The parameter is 64 bits wide so that
// 0xFFFFFFF0 arrives as a positive value and is written unchanged.
Bytes chunk(const char* id, const Bytes& data, int64_t sizeOverride = -1) {
  Bytes b;
  putID(b, id);
  put32(b, sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2) b.push_back(0);
  return b;
}

// The FORM size covers the four type bytes and the chunks, but not the eight bytes of ID and size
// in front.
Bytes form(const char* type, const std::vector<Bytes>& chunks) {
  Bytes inner;
  putID(inner, type);
  for (const auto& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
  Bytes b;
  putID(b, "FORM");
  put32(b, uint32_t(inner.size()));
  b.insert(b.end(), inner.begin(), inner.end());
  return b;
}

// Sample rate field of the COMM chunks built here. ExtendedFloatAndChunkWalk checks that it
// converts to 44100 and that 44100 converts back to these same ten bytes.
const uint8_t k44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// Gives 18 payload bytes (2 + 4 + 2 + 10) without a compression ID and 24 with one. The arguments
// are not checked, so tests can ask for three channels or 12 bits.
Bytes comm(int16_t channels, uint32_t frames, int16_t bits, const char* compression = nullptr) {
  Bytes d;
  put16(d, uint16_t(channels));
  put32(d, frames);
  put16(d, uint16_t(bits));
  d.insert(d.end(), k44100, k44100 + 10);
  if (compression) {
    putID(d, compression);
    d.push_back(0);  // empty name, padded
    d.push_back(0);
  }
  return chunk("COMM", d);
}

// The payload is two 32-bit fields, then offset filler bytes, then the samples, all zero. ssnd(4,
// 2000) therefore has 8 + 4 + 2000 bytes, and its sound starts 12 bytes into the payload.
Bytes ssnd(uint32_t offset, size_t dataBytes) {
  Bytes d;
  put32(d, offset);
  put32(d, 0);
  d.resize(d.size() + offset + dataBytes, 0);
  return chunk("SSND", d);
}

// The ID is signed because negative IDs are among the inputs tested.
struct MarkerSpec {
  int16_t id;
  uint32_t position;
  std::string name;
};

Bytes mark(const std::vector<MarkerSpec>& markers) {
  Bytes d;
  put16(d, uint16_t(markers.size()));
  for (const auto& m : markers) {
    put16(d, uint16_t(m.id));
    put32(d, m.position);
    // The length is a single byte, so names must stay below 256 characters.
    d.push_back(uint8_t(m.name.size()));
    d.insert(d.end(), m.name.begin(), m.name.end());
    // Length byte and name together must fill an even number of bytes, or the next marker would be
    // read one byte off.
    if (m.name.size() % 2 == 0) d.push_back(0);
  }
  return chunk("MARK", d);
}

// Builds 20 bytes: six key and velocity bytes, a gain of 0, the sustain loop from the arguments
// and an empty release loop. The first six bytes are what MarkersLoopsInstrumentAndSoundStart
// expects back as base key 62, keys 10 to 90 and velocities 5 to 120.
Bytes inst(int16_t playMode, int16_t begin, int16_t end) {
  Bytes d = {62, 0, 10, 90, 5, 120};
  put16(d, 0);
  put16(d, uint16_t(playMode));
  put16(d, uint16_t(begin));
  put16(d, uint16_t(end));
  put16(d, 0);
  put16(d, 0);
  put16(d, 0);
  return chunk("INST", d);
}

// Replaces an existing file. The stream closes on return, so the bytes can be read through another
// handle right after the call.
void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Permission 1 opens for reading; tests that write pass 3.
Ref<XFile> openFile(const std::string& path, int32_t perm = 1) {
  auto url = CfURL::fromFilePath(path);
  return makeRef<XFile>(url.get(), perm);
}

// Loads the header of the bytes; the header keeps only a weak reference,
// so the file travels along.
struct LoadedHeader {
  Ref<XFile> file;
  Ref<XAudioFileAIFFHeader> header;
  OSStatus status;
};
// With the default name each call overwrites the same h.aiff, so check an earlier result before
// loading the next one from the same directory.
LoadedHeader loadAIFF(const TempDir& dir, const Bytes& bytes, const char* name = "h.aiff") {
  writeFile(dir.file(name), bytes);
  LoadedHeader h;
  h.file = openFile(dir.file(name));
  h.header = makeRef<XAudioFileAIFFHeader>(h.file);
  h.status = h.header->loadHeader();
  return h;
}

TEST(XFile, OpeningPositionsAndReads) {
  TempDir dir;
  writeFile(dir.file("100"), Bytes(100, 7));
  auto url = CfURL::fromFilePath(dir.file("100"));

  // Without a permission argument the file stays closed, and reading or positioning must then fail
  // with a status.
  auto unopened = makeRef<XFile>(url.get());
  EXPECT_FALSE(unopened->isFileOpen());
  EXPECT_EQ(0u, unopened->marker());
  uint8_t buf[16];
  // The count goes both ways: bytes wanted on entry, bytes delivered on return.
  uint64_t n = 8;
  EXPECT_EQ(kCXErrParam, unopened->readBytes(buf, &n));
  EXPECT_EQ(kCXErrIErr, unopened->setMarker(0));

  auto missingURL = CfURL::fromFilePath(dir.file("missing"));
  auto missing = makeRef<XFile>(missingURL.get(), 3);
  EXPECT_FALSE(missing->isFileOpen());
  // A path that does not exist is dropped at construction, which is why open() below reports a nil
  // URL.
  EXPECT_FALSE(missing->url());
  Ref<XError> error;
  EXPECT_FALSE(missing->open(1, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ("Url is nil or file not existing", error->localizedDescription());

  auto f = makeRef<XFile>(url.get(), 1);
  ASSERT_TRUE(f->isFileOpen());
  EXPECT_EQ(1, f->fsPerm());
  EXPECT_EQ(100u, f->length());
  // Mode 2 counts back from the end: 100 - 10 = 90. A distance of 200 would land before the start
  // and is cut to 0.
  EXPECT_EQ(0, f->setMarker(10, 2));
  EXPECT_EQ(90u, f->marker());
  EXPECT_EQ(0, f->setMarker(200, 2));
  EXPECT_EQ(0u, f->marker());
  // Mode 3 moves from the current position, so two steps of 5 from 0 end at 10.
  EXPECT_EQ(0, f->setMarker(5, 3));
  EXPECT_EQ(0, f->setMarker(5, 3));
  EXPECT_EQ(10u, f->marker());
  EXPECT_EQ(kCXErrParam, f->setMarker(1, 4));
  EXPECT_EQ(10u, f->marker());

  // A read that crosses the end succeeds with what is left, here bytes 97 to 99. Only a read that
  // starts at the end gives the EOF error.
  n = 8;
  EXPECT_EQ(0, f->readBytesAt(97, buf, &n));
  EXPECT_EQ(3u, n);
  n = 8;
  EXPECT_EQ(kCXErrEOF, f->readBytes(buf, &n));
  EXPECT_EQ(0u, n);
  f->close();
  EXPECT_FALSE(f->isFileOpen());
  EXPECT_EQ(-1, f->fsPerm());
}

TEST(XFile, WritesLengthAndTemporaryFilesVanish) {
  TempDir dir;
  writeFile(dir.file("w"), {});
  {
    // The inner block destroys the object before the test looks for the file: a plain XFile must
    // leave it on disk, the XTempFile below must remove it.
    auto f = openFile(dir.file("w"), 3);
    EXPECT_EQ(5u, f->writeBytes("hello", 5));
    f->writeData(CfData::make("!!", 2).get());
    EXPECT_EQ(0, f->flush());
    EXPECT_EQ(7u, f->length());
    // The length is 5 + 2 = 7 before this call, so setting 3 cuts the file.
    EXPECT_EQ(0, f->setLength(3));
    EXPECT_EQ(3u, f->length());
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("w")));
  writeFile(dir.file("t"), {1, 2, 3});
  {
    auto url = CfURL::fromFilePath(dir.file("t"));
    auto t = makeRef<XTempFile>(url.get(), 1);
    EXPECT_TRUE(t->isFileOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("t")));
}

TEST(XFile, ChunkLookupWalksBigEndianIFF) {
  TempDir dir;
  // FORM (4038) AIFF, COMM (18), SSND (4000).
  Bytes aiff = form("AIFF", {comm(2, 1000, 16), ssnd(0, 3992)});
  ASSERT_EQ(4046u, aiff.size());
  writeFile(dir.file("a.aiff"), aiff);
  auto f = openFile(dir.file("a.aiff"));
  uint32_t size = 0;
  uint64_t pos = 0;
  ASSERT_TRUE(f->getChunkInfo(ID("SSND"), &size, &pos));
  // 12 bytes of FORM header plus the 26 bytes of COMM. The reported size of 4008 includes the
  // chunk's own 8-byte header, and the file is left at the payload, 38 + 8 = 46.
  EXPECT_EQ(38u, pos);
  EXPECT_EQ(4008u, size);
  EXPECT_EQ(46u, f->marker());
  // The position is now inside SSND, so finding FORM at 0 shows that a lookup does not start from
  // the current position.
  ASSERT_TRUE(f->getChunkInfo(ID("FORM"), &size, &pos));
  EXPECT_EQ(0u, pos);
  EXPECT_EQ(4046u, size);
  EXPECT_FALSE(f->getChunkInfo(ID("MARK"), &size, &pos));

  Bytes buf(10);
  uint32_t io = 10;
  ASSERT_TRUE(f->getChunk(ID("COMM"), &io, buf.data()));
  EXPECT_EQ(10u, io);
  // getChunk() copies from the chunk header on: ten bytes are ID, size and the first payload
  // field, the channel count of 2.
  EXPECT_EQ((Bytes{'C', 'O', 'M', 'M', 0, 0, 0, 18, 0, 2}), buf);
  io = 4;  // not even the chunk header fits
  EXPECT_FALSE(f->getChunk(ID("COMM"), &io, buf.data()));
  SystemLogCapture log;
  EXPECT_FALSE(f->getChunk(ID("COMM"), nullptr, buf.data()));
  EXPECT_FALSE(log.lines().empty());

  // An odd chunk is skipped with its pad byte.
  Bytes odd = form("AIFF", {chunk("ODD ", Bytes(17, 1)), comm(1, 0, 8)});
  writeFile(dir.file("odd.aiff"), odd);
  auto g = openFile(dir.file("odd.aiff"));
  ASSERT_TRUE(g->getChunkInfo(ID("COMM"), &size, &pos));
  // FORM header of 12, chunk header of 8, then 17 bytes and their pad byte. Without the pad the
  // walk would arrive at 37 and miss COMM.
  EXPECT_EQ(12u + 8 + 18, pos);
}

TEST(XFile, ChunkLookupStopsAtEmptyAndOversizedChunks) {
  TempDir dir;
  writeFile(dir.file("zero.aiff"), form("AIFF", {chunk("ZERO", {}), comm(1, 0, 8)}));
  auto f = openFile(dir.file("zero.aiff"));
  SystemLogCapture log;
  // COMM is present, but the walk ends at the empty chunk in front of it.
  EXPECT_FALSE(f->getChunkInfo(ID("COMM"), nullptr, nullptr));
  ASSERT_EQ(2u, log.lines().size());
  EXPECT_NE(std::string::npos, log.lines()[0].find("getChunkInfo"));

  // A size with the top bit set is huge, not negative: the walk ends.
  writeFile(dir.file("neg.aiff"), form("AIFF", {chunk("BIG ", Bytes(4, 0), 0xFFFFFFF0), comm(1, 0, 8)}));
  auto g = openFile(dir.file("neg.aiff"));
  EXPECT_FALSE(g->getChunkInfo(ID("COMM"), nullptr, nullptr));
}

TEST(XFile, ChunkLookupAgreesWithSndfileInfoOnASoxAIFF) {
  TempDir dir;
  const std::string path = dir.file("sox.aiff");
  ASSERT_EQ(0, RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 0.05 sine 440 2>&1"));
  std::string info;
  ASSERT_EQ(0, RunCommand("sndfile-info '" + path + "'", &info));
  // Skips the label and the three characters of " : ", then reads the digits behind them. A
  // missing label gives 0, which the ASSERT_GT checks catch before any comparison.
  auto reported = [&info](const std::string& label) -> uint32_t {
    const size_t at = info.find(label + " : ");
    return at == std::string::npos ? 0 : uint32_t(std::stoul(info.substr(at + label.size() + 3)));
  };
  const uint32_t commSize = reported("COMM"), ssndSize = reported("SSND");
  ASSERT_GT(commSize, 0u);
  ASSERT_GT(ssndSize, 0u);

  auto f = openFile(path);
  uint32_t size = 0;
  uint64_t pos = 0;
  ASSERT_TRUE(f->getChunkInfo(ID("COMM"), &size, &pos));
  EXPECT_EQ(commSize + 8, size);
  ASSERT_TRUE(f->getChunkInfo(ID("SSND"), &size, &pos));
  EXPECT_EQ(ssndSize + 8, size);
  // SSND is the last chunk sox writes here, so header and payload must end exactly at the end of
  // the file.
  EXPECT_EQ(f->length(), pos + size);
}

TEST(XAudioFileAIFFHeader, LoadsSoxFilesIntoTheRecord) {
  TempDir dir;
  struct Case {
    const char* soxArgs;
    const char* name;
    uint32_t channels;
    int32_t bits;
    int32_t byteOrder;
  } cases[] = {{"-c 2 -b 16", "s16.aiff", 2, 16, kXAudioFilePrmsBigEndian},
               {"-c 1 -b 24", "s24.aiff", 1, 24, kXAudioFilePrmsBigEndian},
               {"-c 1 -e floating-point -b 32", "f32.aifc", 1, -32, kXAudioFilePrmsBigEndian}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    ASSERT_EQ(0, RunCommand(std::string("sox -n -r 48000 ") + c.soxArgs + " '" + path + "' synth 0.1 sine 440 2>&1"));
    auto file = openFile(path);
    auto header = makeRef<XAudioFileAIFFHeader>(file);
    ASSERT_EQ(0, header->loadHeader());
    auto prms = header->audioFilePrms();
    EXPECT_EQ(c.channels, prms->numOfChannels());
    EXPECT_EQ(c.bits, prms->bitsPerSample());
    EXPECT_EQ(c.byteOrder, prms->byteOrder());
    // 0.1 seconds at 48000 Hz.
    EXPECT_EQ(4800u, prms->numOfSampleFrames());
    EXPECT_EQ(48000.0f, prms->sampleRate());
    uint32_t size = 0;
    uint64_t pos = 0;
    ASSERT_TRUE(file->getChunkInfo(ID("SSND"), &size, &pos));
    // 8 bytes of chunk header and 8 bytes of offset and block size fields precede the sound.
    EXPECT_EQ(pos + 16, header->soundStartMarker());
    // Without MARK the loop is off over the whole file.
    EXPECT_EQ(kXAudioLoopTypeOff, prms->loopType());
    EXPECT_EQ(4800u, prms->loopEnd());
  }
}

TEST(XAudioFileAIFFHeader, FormatsAndTheirStatuses) {
  TempDir dir;
  // In rows with a failing status, bits and byteOrder are placeholders that are not compared.
  struct Case {
    const char* what;
    Bytes bytes;
    OSStatus status;
    int32_t bits;
    int32_t byteOrder;
  } cases[] = {
      {"AIFC sowt", form("AIFC", {comm(2, 10, 16, "sowt"), ssnd(0, 40)}), 0, 16, kXAudioFilePrmsLittleEndian},
      {"AIFC twos", form("AIFC", {comm(1, 10, 24, "twos"), ssnd(0, 30)}), 0, 24, kXAudioFilePrmsBigEndian},
      {"AIFC fl32 with any stored size", form("AIFC", {comm(1, 10, 12, "fl32"), ssnd(0, 40)}), 0, -32,
       kXAudioFilePrmsBigEndian},
      {"AIFC NONE", form("AIFC", {comm(1, 10, 16, "NONE"), ssnd(0, 20)}), kXAIFFErrForm, 0, 0},
      {"three channels", form("AIFF", {comm(3, 10, 16), ssnd(0, 60)}), kXAIFFErrChannels, 0, 0},
      {"zero channels", form("AIFF", {comm(0, 10, 16), ssnd(0, 0)}), kXAIFFErrChannels, 0, 0},
      {"12-bit", form("AIFF", {comm(1, 10, 12), ssnd(0, 20)}), kXAIFFErrSampleSize, 0, 0},
      {"not AIFF", form("WAVE", {comm(1, 10, 16), ssnd(0, 20)}), kXAIFFErrForm, 0, 0},
      {"no COMM", form("AIFF", {ssnd(0, 20)}), kXAIFFErrNoComm, 0, 0},
      {"no SSND", form("AIFF", {comm(1, 10, 16)}), kXAIFFErrNoSsnd, 0, 0},
  };
  SystemLogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = loadAIFF(dir, c.bytes);
    EXPECT_EQ(c.status, h.status);
    if (c.status == 0) {
      EXPECT_EQ(c.bits, h.header->audioFilePrms()->bitsPerSample());
      EXPECT_EQ(c.byteOrder, h.header->audioFilePrms()->byteOrder());
    }
  }
}

TEST(XAudioFileAIFFHeader, MarkersLoopsInstrumentAndSoundStart) {
  TempDir dir;
  // A 4-character name is followed by a pad byte, a 5-character one is not.
  auto h = loadAIFF(dir, form("AIFF", {comm(1, 1000, 16), mark({{1, 100, "Loop"}, {2, 600, "LoopE"}, {-3, 50, "neg"}}),
                                       inst(1, 1, 2), ssnd(4, 2000)}));
  ASSERT_EQ(0, h.status);
  auto prms = h.header->audioFilePrms();
  // The marker with ID -3 is counted although markerByID() refuses to return it.
  EXPECT_EQ(3, h.header->numOfMarkerFound());
  ASSERT_TRUE(h.header->markerByID(2));
  EXPECT_EQ("LoopE", h.header->markerByID(2)->name);
  EXPECT_EQ(nullptr, h.header->markerByID(-3));
  EXPECT_EQ(kXAudioLoopTypeForward, prms->loopType());
  EXPECT_EQ(100u, prms->loopStart());
  EXPECT_EQ(600u, prms->loopEnd());
  EXPECT_EQ(62, prms->audioMIDIPrms()->orgKeyNum());
  EXPECT_EQ(10, prms->audioMIDIPrms()->lowKey());
  EXPECT_EQ(90, prms->audioMIDIPrms()->highKey());
  EXPECT_EQ(5, prms->audioMIDIPrms()->lowVel());
  EXPECT_EQ(120, prms->audioMIDIPrms()->highVel());
  uint32_t size;
  uint64_t pos;
  ASSERT_TRUE(h.file->getChunkInfo(ID("SSND"), &size, &pos));
  // 16 bytes of headers as in a sox file, plus the SSND offset of 4.
  EXPECT_EQ(pos + 20, h.header->soundStartMarker());

  // The markers, mode, begin and end go into the file; type, start and loopEnd are expected from
  // the record.
  struct LoopCase {
    const char* what;
    std::vector<MarkerSpec> markers;
    int16_t mode, begin, end;
    int32_t type;
    uint64_t start, loopEnd;
  } loops[] = {
      {"begin and end beyond the file: the whole file",
       {{1, 2000, "a"}, {2, 2100, "b"}},
       2,
       1,
       2,
       kXAudioLoopTypeAlternating,
       0,
       1000},
      {"end beyond the file is cut", {{1, 300, "a"}, {2, 5000, "b"}}, 1, 1, 2, kXAudioLoopTypeForward, 300, 1000},
      {"begin after end: empty at begin", {{1, 700, "a"}, {2, 200, "b"}}, 1, 1, 2, kXAudioLoopTypeForward, 700, 700},
      {"a negative marker ID is no loop", {{-1, 10, "a"}, {2, 200, "b"}}, 1, -1, 2, kXAudioLoopTypeOff, 0, 0},
      {"a missing marker is no loop", {{1, 10, "a"}}, 1, 1, 9, kXAudioLoopTypeOff, 0, 0},
  };
  // The file has 1000 frames. Markers 300 and 5000 thus give 300 to 1000, while 700 and 200 give
  // an empty loop at 700, not a swapped one.
  for (const auto& l : loops) {
    SCOPED_TRACE(l.what);
    auto g =
        loadAIFF(dir, form("AIFF", {comm(1, 1000, 16), mark(l.markers), inst(l.mode, l.begin, l.end), ssnd(0, 2000)}));
    ASSERT_EQ(0, g.status);
    EXPECT_EQ(l.type, g.header->audioFilePrms()->loopType());
    EXPECT_EQ(l.start, g.header->audioFilePrms()->loopStart());
    EXPECT_EQ(l.loopEnd, g.header->audioFilePrms()->loopEnd());
  }

  // MARK without INST keeps the record's loop.
  writeFile(dir.file("m.aiff"), form("AIFF", {comm(1, 1000, 16), mark({{1, 5, "x"}}), ssnd(0, 2000)}));
  auto file = openFile(dir.file("m.aiff"));
  auto header = makeRef<XAudioFileAIFFHeader>(file);
  // The second argument is a length, so the loop ends at 10 + 20 = 30.
  header->audioFilePrms()->loop()->setLoop(10, 20, kXAudioLoopTypeForward);
  ASSERT_EQ(0, header->loadHeader());
  EXPECT_EQ(10u, header->audioFilePrms()->loopStart());
  EXPECT_EQ(30u, header->audioFilePrms()->loopEnd());
  EXPECT_EQ(kXAudioLoopTypeForward, header->audioFilePrms()->loopType());
}

TEST(XAudioFileAIFFHeader, ExtendedFloatAndChunkWalk) {
  EXPECT_EQ(44100.0, XAudioFileAIFFHeader::extendedToDouble(k44100));
  const uint8_t zero[10] = {};
  EXPECT_EQ(0.0, XAudioFileAIFFHeader::extendedToDouble(zero));
  // Extended values have a 64-bit mantissa against 53 bits in a double, so the round trip must be
  // exact and EXPECT_EQ fits.
  for (double v : {44100.0, 8000.0, 0.5, -96000.0, 1e-300, 123456.789}) {
    uint8_t b[10];
    XAudioFileAIFFHeader::doubleToExtended(v, b);
    EXPECT_EQ(v, XAudioFileAIFFHeader::extendedToDouble(b)) << v;
  }
  uint8_t b[10];
  XAudioFileAIFFHeader::doubleToExtended(44100.0, b);
  EXPECT_EQ(0, std::memcmp(b, k44100, 10));

  TempDir dir;
  // The 21 sound bytes make the SSND payload 29 bytes long, so the walk also has to step over a
  // pad byte: 12 + 26 + 8 + 29 + 1 = 76.
  Bytes bytes = form("AIFF", {comm(1, 10, 16), ssnd(0, 21)});
  const size_t complete = bytes.size();
  bytes.insert(bytes.end(), {'J', 'U', 'N', 'K', 0x80, 0, 0, 0, 1, 2});  // a chunk past the end
  auto h = loadAIFF(dir, bytes);
  // The walk reports EOF but stays on the start of the chunk that does not fit, at 76.
  EXPECT_EQ(kCXErrEOF, h.header->goAfterLastChunk());
  EXPECT_EQ(complete, h.header->chunkMarker());
}

// Damaged inputs give a status, never a crash or an over-read.
TEST(XAudioFileAIFFHeader, DamagedFilesGiveErrors) {
  TempDir dir;
  // SSND begins at 96 (12 + 26 + 30 + 28). The cuts used below are at most 90, so each leaves the
  // file without it; a cut inside the sound data would be a different case.
  const Bytes good =
      form("AIFF", {comm(2, 100, 16), mark({{1, 10, "one"}, {2, 20, "two"}}), inst(1, 1, 2), ssnd(0, 400)});
  SystemLogCapture log;
  // Every truncation of the header.
  for (size_t cut : {0, 4, 8, 11, 12, 20, 30, 37, 38, 44, 60, 80, 90}) {
    SCOPED_TRACE(::testing::Message() << "cut at " << cut);
    auto h = loadAIFF(dir, Bytes(good.begin(), good.begin() + long(cut)));
    EXPECT_NE(0, h.status);
  }
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"COMM size past the end", form("AIFF", {chunk("COMM", Bytes(18, 0), 0x7FFFFFF0)})},
      {"negative chunk size", form("AIFF", {chunk("JUNK", Bytes(4, 0), 0xFFFFFFFC), comm(1, 1, 16), ssnd(0, 2)})},
      {"marker count past the chunk",
       [] {
         // The chunk holds nothing but its count of 60000.
         Bytes d;
         put16(d, 60000);
         return form("AIFF", {comm(1, 100, 16), chunk("MARK", d), inst(1, 1, 2), ssnd(0, 200)});
       }()},
      {"marker name past the chunk",
       [] {
         Bytes d;
         put16(d, 1);
         put16(d, 1);
         put32(d, 5);
         // A name of 200 characters is announced and none follow.
         d.push_back(200);
         return form("AIFF", {comm(1, 100, 16), chunk("MARK", d), ssnd(0, 200)});
       }()},
      {"SSND offset past the end",
       [] {
         Bytes d;
         put32(d, 0x10000000);
         put32(d, 0);
         return form("AIFF", {comm(1, 100, 16), chunk("SSND", d)});
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = loadAIFF(dir, c.bytes);
    // A damaged MARK turns the loop off but the rest loads; all else fails.
    if (std::string(c.what).find("marker") != std::string::npos) {
      // The branch is chosen by the word "marker" in the row's text, so rewording a row can change
      // what is expected of it.
      EXPECT_EQ(0, h.status);
      EXPECT_EQ(kXAudioLoopTypeOff, h.header->audioFilePrms()->loopType());
    } else {
      EXPECT_NE(0, h.status);
    }
  }
}

TEST(XBREVPhysicalFile, PreparesByTypeAndRefusesUnreadableHeaders) {
  TempDir dir;
  SystemLogCapture log;
  writeFile(dir.file("a.aiff"), form("AIFF", {comm(2, 10, 16), ssnd(0, 40)}));
  auto aiffURL = CfURL::fromFilePath(dir.file("a.aiff"));
  auto aiff = XBREVPhysicalFile::physicalFileByURL(aiffURL.get(), 1);
  ASSERT_TRUE(aiff);
  EXPECT_EQ(1, aiff->currentState());
  EXPECT_EQ(kXBREVTypeAIFF, aiff->audioFileType());
  EXPECT_EQ(kXBREVTypeAIFF, aiff->audioFilePrms()->fileType());
  EXPECT_EQ(2u, aiff->numOfChannels());
  EXPECT_EQ(10u, aiff->numOfFrames());
  EXPECT_FALSE(aiff->canSave());
  EXPECT_EQ(0, aiff->loadAudioFilePrms());

  // A WAVE header reads nothing: the file is not prepared.
  const std::string wav = dir.file("w.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 '" + wav + "' synth 0.01 sine 100 2>&1"));
  auto wavURL = CfURL::fromFilePath(wav);
  auto wave = makeRef<XBREVPhysicalFile>();
  // A failed prepare() must leave no source file and state 0; the same object is then used again
  // below.
  EXPECT_EQ(kCXErrUnimplemented, wave->prepare(wavURL.get(), nullptr));
  EXPECT_EQ(0, wave->currentState());
  EXPECT_FALSE(wave->sourceFile());

  // Forced raw data takes the caller's record.
  auto raw = makeRef<XAudioFilePrms>(1u, 8, 22050.0f, 0u, kXAudioFilePrmsBigEndian, false, nullptr);
  int32_t perms = 1;
  // The file itself holds 16 bits at 8000 Hz. Getting 8 bits and 22050 Hz back shows that the
  // values come from the record passed in.
  ASSERT_EQ(0, wave->prepare(wavURL.get(), false, &perms, true, raw.get()));
  EXPECT_EQ(kXBREVTypeRaw, wave->audioFileType());
  EXPECT_EQ(kXBREVTypeRaw, wave->audioFilePrms()->fileType());
  EXPECT_EQ(8, wave->numOfBitsPerSample());
  EXPECT_EQ(22050.0f, wave->sampleRate());

  // A damaged AIFF is not prepared either.
  writeFile(dir.file("bad.aiff"), form("AIFF", {comm(5, 10, 16), ssnd(0, 40)}));
  auto badURL = CfURL::fromFilePath(dir.file("bad.aiff"));
  auto bad = makeRef<XBREVPhysicalFile>();
  EXPECT_EQ(kXAIFFErrChannels, bad->prepare(badURL.get(), nullptr));
  EXPECT_EQ(0, bad->currentState());

  writeFile(dir.file("t.txt"), {1, 2, 3});
  auto txtURL = CfURL::fromFilePath(dir.file("t.txt"));
  // Forcing raw data does not admit this text file.
  EXPECT_EQ(kCXErrParam, makeRef<XBREVPhysicalFile>()->prepare(txtURL.get(), false, nullptr, true, raw.get()));
  auto missingURL = CfURL::fromFilePath(dir.file("none.aiff"));
  EXPECT_EQ(kCXErrParam, makeRef<XBREVPhysicalFile>()->prepare(missingURL.get(), nullptr));
  EXPECT_FALSE(XBREVPhysicalFile::physicalFileByURL(nullptr, 1));
}

TEST(XBREVPhysicalFile, FallsBackToReadOnlyWhenWritingIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string path = dir.file("ro.aiff");
  writeFile(path, form("AIFF", {comm(1, 10, 16), ssnd(0, 20)}));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  auto url = CfURL::fromFilePath(path);
  auto file = makeRef<XBREVPhysicalFile>();
  // Read and write access is asked for; prepare() writes back the permission it really obtained,
  // here 1.
  int32_t perms = 3;
  SystemLogCapture log;
  ASSERT_EQ(0, file->prepare(url.get(), &perms));
  EXPECT_TRUE(file->openWrPermFailed());
  EXPECT_EQ(1, perms);
}

TEST(XAudioFileBREVHeader, SetFileReloads) {
  TempDir dir;
  writeFile(dir.file("a.aiff"), form("AIFF", {comm(1, 77, 24), ssnd(0, 231)}));
  auto file = openFile(dir.file("a.aiff"));
  // A header without a file keeps an empty record. setFile() then loads by itself, with no call to
  // loadHeader() here.
  auto header = makeRef<XAudioFileAIFFHeader>(Ref<XFile>());
  EXPECT_EQ(0u, header->audioFilePrms()->numOfSampleFrames());
  header->setFile(file);
  EXPECT_EQ(77u, header->audioFilePrms()->numOfSampleFrames());
  EXPECT_EQ(24, header->audioFilePrms()->bitsPerSample());
  auto base = makeRef<XAudioFileBREVHeader>(file);
  EXPECT_EQ(kCXErrUnimplemented, base->loadHeader());
  EXPECT_EQ(kXAudioFileHeaderTypeBinary, base->audioFileHeaderType());
}

}  // namespace
