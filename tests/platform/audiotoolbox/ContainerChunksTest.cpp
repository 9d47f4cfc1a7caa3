/*
 * Runs ContainerChunks against real files in a temporary directory: sox or libsndfile writes a
 * container, a test loads it, edits its chunks in memory, and save puts the edits on disk. The
 * result is then checked by loading it again, by decoding it with libsndfile or by comparing raw
 * bytes. Other tests build odd or broken layouts by hand from the bytes of a good WAV and check
 * the status that load answers. Every test needs the sox command, since each starts from a file
 * that sox writes.
 */
#include "platform/audiotoolbox/ContainerChunks.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/CXException.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "support/TempDir.h"

using brevtest::RunCommand;
using brevtest::TempDir;

namespace {

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Opening truncates, so a test may write one path repeatedly without leftovers from a longer file.
// The stream closes on return, so a load that follows sees all the bytes.
void spit(const std::string& p, const std::vector<uint8_t>& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Takes no terminating null: bytes("odd") is 3 bytes long, which the tests of odd sizes rely on.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Decodes the whole file as floats through libsndfile.
std::vector<float> decode(const std::string& p, SF_INFO* info) {
  *info = SF_INFO{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, info);
  if (!f) return {};
  // Samples are interleaved, so the size is frames times channels: 0.3 s of stereo at 44100 Hz is
  // 13230 frames and 26460 floats.
  std::vector<float> v(size_t(info->frames * info->channels));
  sf_readf_float(f, v.data(), info->frames);
  sf_close(f);
  return v;
}

// The text is captured by value, because the predicate outlives the argument. The size is compared
// first, so a payload shorter than the prefix answers false and is not read past its end.
ChunkPredicate prefixIs(const std::string& s) {
  return
      [s](const std::vector<uint8_t>& p) { return p.size() >= s.size() && std::equal(s.begin(), s.end(), p.begin()); };
}

// Several LIST chunks can share this id; the first four payload bytes, such as INFO or adtl, tell
// them apart.
constexpr uint32_t kLIST = uint32_t(FourCharCode("LIST"));

}  // namespace

// The name is also the file extension, from which sox picks the format, and the suffix of the
// test's name, so it must be unique and alphanumeric.
struct ContainerCase {
  const char* name;
  const char* soxArgs;
  ContainerKind kind;
  uint32_t form;
  uint32_t dataID;
};

class ContainerChunksRoundTrip : public ::testing::TestWithParam<ContainerCase> {};

// Editing chunks keeps the samples bit-exact and gives a container libsndfile and sox accept.
TEST_P(ContainerChunksRoundTrip, EditsKeepAudioAndContainerValid) {
  TempDir dir;
  const ContainerCase& c = GetParam();
  const std::string path = dir.file(std::string("t.") + c.name);
  ASSERT_EQ(0,
            RunCommand("sox -n -r 44100 -c 2 " + std::string(c.soxArgs) + " " + path + " synth 0.3 sine 440 vol 0.5"));
  SF_INFO before{};
  const std::vector<float> samples = decode(path, &before);
  ASSERT_FALSE(samples.empty());

  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(path));
  EXPECT_EQ(c.kind, cc.kind());
  EXPECT_EQ(c.form, cc.formType());
  EXPECT_EQ(1u, cc.count(c.dataID));
  const uint32_t a = uint32_t(FourCharCode("ABCD"));
  ASSERT_EQ(0, cc.set(a, 0, bytes("odd")));  // odd size: needs a pad byte in RIFF/AIFF
  // An index equal to the present count appends: 0 when there was no such chunk, 1 now.
  ASSERT_EQ(0, cc.set(a, 1, bytes("second")));
  // With two chunks present, index 5 would leave a gap, so it is refused.
  EXPECT_EQ(uint32_t(FourCharCode("chk?")), uint32_t(cc.set(a, 5, bytes("x"))));
  // The audio data chunk can't be replaced through set.
  EXPECT_EQ(-50, cc.set(c.dataID, 0, bytes("x")));
  ASSERT_EQ(0, cc.save());

  // A second object is used so that the counts and payloads come from the disk and not from what
  // cc still holds.
  ContainerChunks again;
  ASSERT_EQ(0, again.load(path));
  ASSERT_EQ(2u, again.count(a));
  std::vector<uint8_t> got;
  ASSERT_EQ(0, again.read(a, 0, &got));
  EXPECT_EQ(bytes("odd"), got);
  // In RIFF and AIFF, "odd" takes 8 header bytes, 3 of payload and 1 of padding. Finding "second"
  // intact shows that the walk stepped 12 bytes, not 11.
  ASSERT_EQ(0, again.read(a, 1, &got));
  EXPECT_EQ(bytes("second"), got);
  // Later chunks of the same id move down by one: "second" goes from index 1 to index 0.
  ASSERT_EQ(0, again.remove(a, 0));
  ASSERT_EQ(0, again.save());
  ASSERT_EQ(0, again.load(path));
  EXPECT_EQ(1u, again.count(a));
  ASSERT_EQ(0, again.read(a, 0, &got));
  EXPECT_EQ(bytes("second"), got);

  SF_INFO after{};
  EXPECT_EQ(samples, decode(path, &after));
  EXPECT_EQ(before.frames, after.frames);
  std::string out;
  // Only the exit status counts; what sox prints is kept for the failure message.
  EXPECT_EQ(0, RunCommand("sox --i -s " + path, &out)) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerChunksRoundTrip,
    ::testing::Values(ContainerCase{"wav", "-b 16", ContainerKind::riff, uint32_t(FourCharCode("WAVE")),
                                    uint32_t(FourCharCode("data"))},
                      ContainerCase{"aiff", "-b 24", ContainerKind::aiff, uint32_t(FourCharCode("AIFF")),
                                    uint32_t(FourCharCode("SSND"))},
                      ContainerCase{"aifc", "-e floating-point -b 32", ContainerKind::aifc,
                                    uint32_t(FourCharCode("AIFC")), uint32_t(FourCharCode("SSND"))},
                      ContainerCase{"caf", "-b 24", ContainerKind::caf, uint32_t(FourCharCode("caff")),
                                    uint32_t(FourCharCode("data"))}),
    [](const auto& info) { return std::string(info.param.name); });

// A foreign LIST/INFO before ours is left alone; ours is found by its type wherever it stands.
TEST(ContainerChunks, ReplaceOrAddChoosesBySubtypeAndNeverTouchesForeignChunks) {
  TempDir dir;
  const std::string path = dir.file("t.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + path + " synth 0.1 sine 440"));
  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(path));
  // Using the count as the index appends, whether or not sox wrote a LIST of its own. That is also
  // why the test later asks for at least two and not exactly two.
  ASSERT_EQ(0, cc.set(kLIST, cc.count(kLIST), bytes("INFOforeign")));
  ASSERT_EQ(0, cc.save());
  // No payload starts with adtl yet, so this call adds a chunk. The next one finds that chunk and
  // replaces it.
  ASSERT_EQ(0, cc.replaceOrAdd(kLIST, bytes("adtlfirst"), prefixIs("adtl")));
  ASSERT_EQ(0, cc.save());
  ASSERT_EQ(0, cc.replaceOrAdd(kLIST, bytes("adtlsecond"), prefixIs("adtl")));
  ASSERT_EQ(0, cc.save());
  ASSERT_EQ(0, cc.load(path));
  const uint32_t n = cc.count(kLIST);
  ASSERT_GE(n, 2u);
  std::vector<uint8_t> info, adtl;
  const int32_t infoAt = cc.find(kLIST, prefixIs("INFOforeign"));
  const int32_t adtlAt = cc.find(kLIST, prefixIs("adtl"));
  ASSERT_GE(infoAt, 0);
  ASSERT_GT(adtlAt, infoAt);
  ASSERT_EQ(0, cc.read(kLIST, uint32_t(adtlAt), &adtl));
  EXPECT_EQ(bytes("adtlsecond"), adtl);
  int adtlCount = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(0, cc.read(kLIST, i, &info));
    // The predicate's bool adds 0 or 1. A total of 1 shows that the second call replaced the chunk
    // and did not add another beside it.
    adtlCount += prefixIs("adtl")(info);
  }
  EXPECT_EQ(1, adtlCount);
}

// RF64 keeps its 64-bit sizes in a ds64 chunk, because the usual 32-bit fields can't hold them.
// Adding a chunk changes the form's size, so libsndfile must still find all 800 frames after the
// save.
TEST(ContainerChunks, Rf64KeepsItsSizesInDs64) {
  TempDir dir;
  const std::string path = dir.file("t.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 -t wav " + path + " synth 0.1 sine 440"));
  // Make an RF64 file with libsndfile itself.
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  const std::string rf = dir.file("r.wav");
  SNDFILE* f = sf_open(rf.c_str(), SFM_WRITE, &info);
  ASSERT_NE(nullptr, f);
  std::vector<float> v(800, 0.25f);
  sf_writef_float(f, v.data(), 800);
  sf_close(f);
  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(rf));
  EXPECT_EQ(ContainerKind::rf64, cc.kind());
  // Even size: libsndfile's RF64 reader does not skip pad bytes.
  ASSERT_EQ(0, cc.set(uint32_t(FourCharCode("ABCD")), 0, bytes("123456")));
  ASSERT_EQ(0, cc.save());
  SF_INFO after{};
  const std::vector<float> got = decode(rf, &after);
  EXPECT_EQ(800, after.frames);
  ASSERT_EQ(800u, got.size());
  // Checks the last frame, where a short data size would show. 0.25 is 8192/32768, so 16 bits hold
  // it exactly.
  EXPECT_FLOAT_EQ(0.25f, got[799]);
}

// Damaged layouts: each answers the error, nothing is read past the end, nothing crashes.
TEST(ContainerChunks, DamagedFilesAnswerErrors) {
  TempDir dir;
  const std::string good = dir.file("g.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + good + " synth 0.05 sine 440"));
  const std::vector<uint8_t> base = slurp(good);
  // Appends one chunk whose declared size is independent of its real body, so the header can lie.
  // The form size is brought up to date, which leaves the added chunk as the only oddity.
  auto withChunk = [&](const std::string& id, uint32_t declared, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b(base.begin(), base.end());
    b.insert(b.end(), id.begin(), id.end());
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(declared >> (8 * i)));
    b.insert(b.end(), body.begin(), body.end());
    // The RIFF size leaves out the form's id and the size field itself: a file of 852 bytes
    // records 844, low byte first.
    const uint32_t riff = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[size_t(4 + i)] = uint8_t(riff >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    OSStatus expected;
  } cases[] = {
      {"chunk past the end", withChunk("LIST", 0x7FFFFFF0u, bytes("adtl")), kAudioFileInvalidFileError},
      {"zero-length chunk", withChunk("ABCD", 0, {}), 0},
      {"odd size without pad at the end", withChunk("ABCD", 3, bytes("xyz")), 0},
      {"truncated header", std::vector<uint8_t>(base.begin(), base.begin() + 10), kAudioFileInvalidFileError},
      {"not a container", bytes("hello world, this is text"), kAudioFileUnsupportedFileTypeError},
      {"empty", {}, kAudioFileInvalidFileError},
  };
  for (const auto& c : cases) {
    const std::string p = dir.file("d.wav");
    spit(p, c.file);
    ContainerChunks cc;
    EXPECT_EQ(c.expected, cc.load(p)) << c.what;
    // Both layouts that load accepts carry an ABCD chunk, so its payload must be readable too,
    // even at zero length.
    if (c.expected == 0) {
      std::vector<uint8_t> payload;
      EXPECT_EQ(0, cc.read(uint32_t(FourCharCode("ABCD")), 0, &payload)) << c.what;
    }
  }
  ContainerChunks missing;
  EXPECT_EQ(kAudioFileFileNotFoundError, missing.load(dir.file("nope.wav")));
}

// A recording cut short keeps its samples readable.
TEST(ContainerChunks, TruncatedAudioDataIsClampedToTheFile) {
  TempDir dir;
  const std::string p = dir.file("t.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + p + " synth 0.1 sine 440"));
  std::vector<uint8_t> b = slurp(p);
  // The header still declares the full size, so the data chunk now runs past the end of the file.
  b.resize(b.size() - 100);
  spit(p, b);
  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(p));
  uint64_t size = 0;
  ASSERT_EQ(0, cc.info(uint32_t(FourCharCode("data")), 0, &size));
  // 0.1 s at 8000 Hz is 800 samples of 2 bytes, 1600 in all, less the 100 cut off. A LIST that
  // overruns the file is refused, but audio data is shortened to what is there.
  EXPECT_EQ(1600u - 100u, size);
}

// Layouts that careless writers leave: the walk finds every chunk, or says why not.
TEST(ContainerChunks, WalkCopesWithSloppyWritersAndRefusesChunkFloods) {
  TempDir dir;
  const std::string good = dir.file("g.wav");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + good + " synth 0.05 sine 440"));
  const std::vector<uint8_t> base = slurp(good);
  // Reads exactly four characters of the id, so shorter ones are filled with spaces, as in "ODD ".
  // The size goes low byte first, as RIFF wants.
  auto header = [](const char* id, uint32_t size) {
    std::vector<uint8_t> h(id, id + 4);
    for (int i = 0; i < 4; ++i) h.push_back(uint8_t(size >> (8 * i)));
    return h;
  };
  const std::string p = dir.file("s.wav");

  // A form size never fixed: the chunks run on to the end, and a save writes it right.
  std::vector<uint8_t> b = base;
  for (int i = 4; i < 8; ++i) b[size_t(i)] = 0;
  spit(p, b);
  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(p));
  EXPECT_EQ(1u, cc.count(uint32_t(FourCharCode("data"))));
  ASSERT_EQ(0, cc.set(uint32_t(FourCharCode("ABCD")), 0, bytes("ab")));
  ASSERT_EQ(0, cc.save());
  SF_INFO info{};
  EXPECT_EQ(400u, decode(p, &info).size());

  // An odd chunk without its pad byte, then another chunk.
  b = base;
  // NEXT follows directly on the 3 bytes of "xyz". A walk that always skipped a pad byte would
  // start one byte late and read "EXT" as the start of an id.
  for (auto& part : {header("ODD ", 3), bytes("xyz"), header("NEXT", 2), bytes("12")})
    b.insert(b.end(), part.begin(), part.end());
  const uint32_t riff = uint32_t(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[size_t(4 + i)] = uint8_t(riff >> (8 * i));
  spit(p, b);
  ASSERT_EQ(0, cc.load(p));
  std::vector<uint8_t> payload;
  ASSERT_EQ(0, cc.read(uint32_t(FourCharCode("NEXT")), 0, &payload));
  EXPECT_EQ(bytes("12"), payload);

  // More chunks than any real file holds.
  b = base;
  // The <= adds kMaxChunks + 1 empty chunks, so the limit is passed however many the base file
  // already has.
  for (size_t i = 0; i <= ContainerChunks::kMaxChunks; ++i) {
    const auto h = header("zero", 0);
    b.insert(b.end(), h.begin(), h.end());
  }
  const uint32_t flood = uint32_t(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[size_t(4 + i)] = uint8_t(flood >> (8 * i));
  spit(p, b);
  EXPECT_EQ(kAudioFileInvalidFileError, cc.load(p));
  EXPECT_NE(std::string::npos, cc.refusal().find("chunks")) << cc.refusal();
  // The refused load also drops the chunks that this object held from the load before.
  EXPECT_TRUE(cc.chunks().empty());
}

// A save takes a range of the audio data from another file (where the
// loaded file holds a hole): the bytes around it stay the file's own, and
// only a range inside the audio data chunk is taken.
TEST(ContainerChunks, FillFromTakesARangeOfTheAudioDataFromAnotherFile) {
  TempDir dir;
  const std::string path = dir.file("hole.wav");
  const std::string other = dir.file("other.raw");
  ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 1 -b 16 " + path + " synth 0.1 sine 440"));
  std::vector<uint8_t> otherBytes;
  // The pattern repeats only every 256 bytes, so copying from a slightly wrong offset shows. Byte
  // 1000, for example, is 7003 mod 256, or 91.
  for (size_t i = 0; i < 5000; ++i) otherBytes.push_back(uint8_t(i * 7 + 3));
  spit(other, otherBytes);
  const std::vector<uint8_t> before = slurp(path);

  ContainerChunks cc;
  ASSERT_EQ(0, cc.load(path));
  uint64_t dataAt = 0, dataSize = 0;
  for (const auto& c : cc.chunks())
    if (c.id == cc.audioDataChunkID()) dataAt = c.fileOffset, dataSize = c.size;
  ASSERT_EQ(1600u, dataSize);
  const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct Range {
    uint64_t at, length;
    OSStatus status;
  };
  // The first range starts 2 bytes before the audio data, the second ends at 1601 of 1600 bytes,
  // and the third lies in the file's header. The last ends exactly at 100 + 1500 = 1600 and is
  // accepted.
  for (const Range& r :
       {Range{dataAt - 2, 10, -50}, Range{dataAt + 1500, 101, -50}, Range{0, 4, -50}, Range{dataAt + 100, 1500, 0}}) {
    SCOPED_TRACE(std::to_string(r.at) + "+" + std::to_string(r.length));
    // The last argument is where the range starts in the other file: byte k of the range comes
    // from byte 1000 + k there.
    EXPECT_EQ(r.status, cc.fillFrom(r.at, r.length, fd, 1000));
  }
  ASSERT_EQ(0, cc.set(uint32_t(FourCharCode("ABCD")), 0, bytes("meta")));
  // The descriptor must stay open until here, since the save copies the range from it.
  ASSERT_EQ(0, cc.save());
  ::close(fd);

  const std::vector<uint8_t> after = slurp(path);
  // The save may have moved the audio data, so its offset is looked up again; dataAt holds only
  // for the old bytes.
  uint64_t newAt = 0;
  for (const auto& c : cc.chunks())
    if (c.id == cc.audioDataChunkID()) newAt = c.fileOffset;
  // The audio data ends the saved file, so the added ABCD chunk stands before it.
  ASSERT_EQ(newAt + 1600, after.size());
  EXPECT_TRUE(std::equal(before.begin() + std::ptrdiff_t(dataAt), before.begin() + std::ptrdiff_t(dataAt + 100),
                         after.begin() + std::ptrdiff_t(newAt)));
  EXPECT_TRUE(
      std::equal(otherBytes.begin() + 1000, otherBytes.begin() + 2500, after.begin() + std::ptrdiff_t(newAt + 100)));
  SF_INFO info{};
  EXPECT_EQ(800u, decode(path, &info).size());
}
