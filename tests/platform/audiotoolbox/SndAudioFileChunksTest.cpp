// Writing samples into an existing file through libsndfile's read-write mode
// must leave every metadata chunk of other programs (and ours) as it was.

#include "platform/audiotoolbox/SndAudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "support/TempDir.h"

using brevtest::RunCommand;
using brevtest::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kFileFrames = 4000;

struct ForeignChunk {
  uint32_t id;
  Bytes payload;
};

struct WriteCase {
  const char* name;
  const char* soxArgs;
  std::vector<ForeignChunk> chunks;
  const char* infoName;  // what sndfile-info lists for the first of them
};

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// A LIST/INFO chunk as other programs write it: a comment and the software.
Bytes infoList() {
  Bytes b = text("INFO");
  auto sub = [&b](const char* id, const std::string& value) {
    const Bytes t = text(id);
    b.insert(b.end(), t.begin(), t.end());
    const uint32_t n = uint32_t(value.size() + 1);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(n >> (8 * i)));
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0);
    if (n & 1) b.push_back(0);
  };
  sub("ICMT", "made elsewhere");
  sub("ISFT", "sox");
  return b;
}

std::vector<WriteCase> cases() {
  return {
      {"wav",
       "-c 2 -b 16",
       {{uint32_t(FourCharCode("LIST")), infoList()}, {uint32_t(FourCharCode("cue ")), Bytes(28, 7)}},
       "LIST"},
      {"aiff",
       "-c 2 -b 16",
       {{uint32_t(FourCharCode("ANNO")), text("note")}, {uint32_t(FourCharCode("APPL")), text("abcdXYZ")}},
       "ANNO"},
      {"caf",
       "-c 2 -b 24",
       {{uint32_t(FourCharCode("info")), Bytes{0, 0, 0, 1, 'k', 0, 'v', 0}},
        {uint32_t(FourCharCode("uuid")), Bytes(21, 3)}},
       "info"},
  };
}

// Adds the chunks to a file sox made; the first one after the audio data,
// where many writers leave their metadata.
void addForeignChunks(const std::string& path, const std::vector<ForeignChunk>& chunks) {
  ContainerChunks c;
  ASSERT_EQ(c.load(path), 0);
  for (const ForeignChunk& f : chunks) ASSERT_EQ(c.set(f.id, c.count(f.id), f.payload), 0);
  ASSERT_EQ(c.save(), 0);
  if (c.kind() == ContainerKind::caf) return;  // a CAF data chunk may run to the end
  // Move the first chunk behind the audio data by hand.
  ASSERT_EQ(c.load(path), 0);
  const ForeignChunk& first = chunks.front();
  ASSERT_EQ(c.remove(first.id, 0), 0);
  ASSERT_EQ(c.save(), 0);
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_TRUE(f);
  std::fseek(f, 0, SEEK_END);
  uint8_t h[8];
  const bool little = c.isLittleEndian();
  for (int i = 0; i < 4; ++i) h[i] = uint8_t(first.id >> (24 - 8 * i));
  const uint32_t n = uint32_t(first.payload.size());
  for (int i = 0; i < 4; ++i) h[4 + i] = uint8_t(little ? n >> (8 * i) : n >> (24 - 8 * i));
  std::fwrite(h, 1, 8, f);
  std::fwrite(first.payload.data(), 1, first.payload.size(), f);
  if (n & 1) std::fputc(0, f);
  const long size = std::ftell(f);
  const uint32_t form = uint32_t(size - 8);
  for (int i = 0; i < 4; ++i) h[i] = uint8_t(little ? form >> (8 * i) : form >> (24 - 8 * i));
  std::fseek(f, 4, SEEK_SET);
  std::fwrite(h, 1, 4, f);
  std::fclose(f);
  ASSERT_EQ(c.load(path), 0);
  ASSERT_EQ(c.chunks().back().id, first.id);
}

std::vector<float> decode(const std::string& p, SF_INFO* info) {
  *info = SF_INFO{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, info);
  if (!f) return {};
  std::vector<float> v(size_t(info->frames * info->channels));
  sf_readf_float(f, v.data(), info->frames);
  sf_close(f);
  return v;
}

float newSample(int64_t frame, uint32_t channel) { return 0.3f * float(std::cos(double(frame) * 0.02 + channel)); }

// Writes frames [from, to) of newSample into the open file.
void writeRange(SndAudioFile& f, int64_t from, int64_t to, bool async) {
  f.seek(from);
  std::vector<float> l(SndAudioFile::kMaxFramesPerCall), r(SndAudioFile::kMaxFramesPerCall);
  const float* ch[2] = {l.data(), r.data()};
  for (int64_t at = from; at < to;) {
    const uint32_t n = uint32_t(std::min<int64_t>(to - at, SndAudioFile::kMaxFramesPerCall));
    for (uint32_t i = 0; i < n; ++i) {
      l[i] = newSample(at + i, 0);
      r[i] = newSample(at + i, 1);
    }
    if (async)
      f.writeAsync(ch, 2, n);
    else
      f.write(ch, 2, n);
    at += n;
  }
}

}  // namespace

// Samples rewritten in the middle and appended past the end, synchronously
// and through the writer thread: the metadata chunks come back byte for byte,
// sndfile-info still lists them, and libsndfile decodes the old and the new
// samples where they belong.
TEST(SndAudioFileChunks, WritingIntoAnExistingFileKeepsItsMetadataChunks) {
  TempDir dir;
  for (const WriteCase& w : cases()) {
    for (const bool async : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (async ? " async" : " sync"));
      const std::string path = dir.file(std::string("foreign") + (async ? "A." : "S.") + w.name);
      ASSERT_EQ(0, RunCommand(std::string("sox -n -r 8000 ") + w.soxArgs + " '" + path + "' synth 0.5 sine 440 2>&1"));
      addForeignChunks(path, w.chunks);
      if (HasFatalFailure()) return;
      SF_INFO info{};
      const std::vector<float> before = decode(path, &info);
      ASSERT_EQ(info.frames, kFileFrames);

      std::unique_ptr<SndAudioFile> f;
      ASSERT_EQ(SndAudioFile::open(path, 3, 0, &f), 0);
      writeRange(*f, 1000, 2000, async);
      writeRange(*f, kFileFrames, kFileFrames + 500, async);
      EXPECT_EQ(f->lengthFrames(), kFileFrames + 500);
      ASSERT_EQ(f->close(), 0);

      ContainerChunks c;
      ASSERT_EQ(c.load(path), 0);
      for (const ForeignChunk& fc : w.chunks) {
        ASSERT_EQ(c.count(fc.id), 1u);
        Bytes got;
        ASSERT_EQ(c.read(fc.id, 0, &got), 0);
        EXPECT_EQ(got, fc.payload);
      }
      std::string out;
      ASSERT_EQ(0, RunCommand("sndfile-info '" + path + "' 2>&1", &out));
      EXPECT_NE(out.find(w.infoName), std::string::npos) << out;

      const std::vector<float> after = decode(path, &info);
      ASSERT_EQ(info.frames, kFileFrames + 500);
      const double step = 2.0 / 32768;
      uint64_t bad = 0;
      for (int64_t i = 0; i < info.frames; ++i) {
        const bool rewritten = (i >= 1000 && i < 2000) || i >= kFileFrames;
        for (uint32_t ch = 0; ch < 2; ++ch) {
          const float want = rewritten ? newSample(i, ch) : before[size_t(i) * 2 + ch];
          bad += std::fabs(after[size_t(i) * 2 + ch] - want) > step;
        }
      }
      EXPECT_EQ(bad, 0u);
    }
  }
}

// A cut through the read-write handle keeps the chunks too; a file opened
// for reading only is never cut.
TEST(SndAudioFileChunks, CuttingKeepsTheChunksAndNeedsWritePermission) {
  TempDir dir;
  const WriteCase w = cases().front();
  const std::string path = dir.file("cut.wav");
  ASSERT_EQ(0, RunCommand(std::string("sox -n -r 8000 ") + w.soxArgs + " '" + path + "' synth 0.5 sine 440 2>&1"));
  addForeignChunks(path, w.chunks);

  std::unique_ptr<SndAudioFile> r;
  ASSERT_EQ(SndAudioFile::open(path, 1, 0, &r), 0);
  try {
    r->setLengthFrames(100);
    ADD_FAILURE() << "a read-only file was cut";
  } catch (const StatusException& e) {
    EXPECT_NE(e.status(), 0);
  }
  ASSERT_EQ(r->close(), 0);
  SF_INFO info{};
  decode(path, &info);
  EXPECT_EQ(info.frames, kFileFrames);

  std::unique_ptr<SndAudioFile> f;
  ASSERT_EQ(SndAudioFile::open(path, 3, 0, &f), 0);
  f->setLengthFrames(1500);
  ASSERT_EQ(f->close(), 0);
  decode(path, &info);
  EXPECT_EQ(info.frames, 1500);
  ContainerChunks c;
  ASSERT_EQ(c.load(path), 0);
  for (const ForeignChunk& fc : w.chunks) {
    Bytes got;
    ASSERT_EQ(c.read(fc.id, 0, &got), 0);
    EXPECT_EQ(got, fc.payload);
  }
}

// A WAVE file's chunks go back into the room they left before the audio
// data ('PAD ' where we left it, 'free' in a CAF file as libsndfile writes
// it): the close writes them there in the same file instead of copying the
// samples into a new one. Python's reader, walking the chunks on its own,
// finds them byte for byte, the container's size and every sample.
TEST(SndAudioFileChunks, ChunksGoBackIntoTheirRoomWithoutCopyingTheSamples) {
  for (const WriteCase& w : cases()) {
    if (std::string(w.name) == "aiff") continue;
    SCOPED_TRACE(w.name);
    TempDir dir;
    const bool caf = std::string(w.name) == "caf";
    const std::string path = dir.file(std::string("inplace.") + w.name);
    ASSERT_EQ(0, RunCommand(std::string("sox -n -r 8000 ") + w.soxArgs + " '" + path + "' synth 0.5 sine 440 2>&1"));
    // An odd-sized chunk too, whose pad byte the room must hold.
    std::vector<ForeignChunk> chunks = w.chunks;
    chunks.push_back({uint32_t(FourCharCode("bext")), Bytes(37, 5)});
    addForeignChunks(path, chunks);
    if (HasFatalFailure()) return;

    std::unique_ptr<SndAudioFile> f;
    ASSERT_EQ(SndAudioFile::open(path, 3, 0, &f), 0);
    writeRange(*f, kFileFrames, kFileFrames + 3000, false);
    struct stat writing {};
    ASSERT_EQ(::stat(path.c_str(), &writing), 0);
    writeRange(*f, kFileFrames + 3000, kFileFrames + 6000, false);
    ASSERT_EQ(f->close(), 0);
    struct stat closed {};
    ASSERT_EQ(::stat(path.c_str(), &closed), 0);
    EXPECT_EQ(closed.st_ino, writing.st_ino) << "the close copied the file";

    std::string expected;
    for (const ForeignChunk& fc : chunks) {
      char id[5] = {char(fc.id >> 24), char(fc.id >> 16), char(fc.id >> 8), char(fc.id), 0};
      expected += std::string(id) + ":";
      for (uint8_t b : fc.payload) expected += std::to_string(b) + ",";
      expected += ";";
    }
    const std::string script = dir.file("walk.py");
    FILE* py = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(py);
    std::fputs(
        "import struct, sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "caf = d[:4] == b'caff'\n"
        "if caf:\n"
        "    p, head, layout = 8, 12, ('desc', 'free', 'peak', 'chan')\n"
        "else:\n"
        "    assert d[:4] == b'RIFF' and d[8:12] == b'WAVE'\n"
        "    assert struct.unpack('<I', d[4:8])[0] == len(d) - 8, 'RIFF size'\n"
        "    p, head, layout = 12, 8, ('fmt ', 'PAD ', 'JUNK', 'fact', 'PEAK')\n"
        "found, frames = {}, None\n"
        "while p < len(d):\n"
        "    cid = d[p:p+4].decode('latin1')\n"
        "    n = struct.unpack('>q', d[p+4:p+12])[0] if caf else struct.unpack('<I', d[p+4:p+8])[0]\n"
        "    if n < 0: n = len(d) - p - head\n"
        "    assert p + head + n <= len(d), 'chunk past the end'\n"
        "    if cid == 'data': frames = (n - 4) // 6 if caf else n // 4\n"
        "    elif cid not in layout: found[cid] = d[p+head:p+head+n]\n"
        "    p += head + n + (0 if caf else n & 1)\n"
        "assert p == len(d), 'walk ends inside the file'\n"
        "print(frames)\n"
        "for cid in sys.argv[2].split(';')[:-1]:\n"
        "    k, v = cid.split(':')\n"
        "    assert found.get(k) == bytes(int(x) for x in v.split(',')[:-1]), k\n",
        py);
    std::fclose(py);
    std::string out;
    ASSERT_EQ(0, RunCommand("python3 '" + script + "' '" + path + "' '" + expected + "' 2>&1", &out)) << out;
    EXPECT_EQ(std::stoll(out), kFileFrames + 6000);

    SF_INFO info{};
    const std::vector<float> after = decode(path, &info);
    ASSERT_EQ(info.frames, kFileFrames + 6000);
    uint64_t bad = 0;
    for (int64_t i = kFileFrames; i < info.frames; ++i)
      for (uint32_t ch = 0; ch < 2; ++ch)
        bad += std::fabs(after[size_t(i) * 2 + ch] - newSample(i, ch)) > (caf ? 2.0 / 8388608 : 2.0 / 32768);
    EXPECT_EQ(bad, 0u);
  }
}
