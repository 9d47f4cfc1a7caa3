// Damaged containers made by byte surgery on small files from sox and
// libsndfile: each opens without the bad metadata (its samples those of the
// good file) or answers the damage's status, through the platform file and
// through the physical file alike, and no open takes more than a few
// seconds. libsndfile itself is never pointed at a damaged file here: some
// of these make its own parser loop.

#include "audiofile/XExtAFPhysicalFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

using brevtest::RunCommand;
using brevtest::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened comes back as an empty vector, so a missing input shows up later,
// in the walk or the comparison.
Bytes slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void spit(const std::string& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Fails the whole run when an open hangs: a stuck parser cannot be
// interrupted, so the program ends with the case's name.
class Watchdog {
public:
  // The thread starts inside the initialiser list and at once uses the mutex, the condition
  // variable, the flag and the name. It works because thread_ is declared last, so all of those
  // are constructed by then.
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
  // Setting the flag under the lock closes the gap between the waiter's check of done_ and its
  // going to sleep; otherwise the notification could be lost and a quick open would still wait out
  // the 5 s. The join keeps the members alive until watch() has returned.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before the first wait, so an open that ends before this thread gets
    // going returns at once, and a spurious wakeup does not count as the end.
    if (!cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) {
      std::fprintf(stderr, "Watchdog: opening \"%s\" took more than 5 s\n", what_.c_str());
      std::fflush(stderr);
      // _Exit runs no destructors and no exit handlers, which could block on the thread that is
      // still stuck in the parser. It need not flush streams either, hence the explicit fflush
      // before it.
      std::_Exit(3);
    }
  }
  std::string what_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Chunk surgery on a walked container. Offsets are of chunk headers.
struct Layout {
  bool little = true;
  // A header is a 4-byte ID followed by the size, so the size field takes headerSize - 4 bytes: 4
  // in the RIFF and FORM families, 8 in CAF.
  size_t headerSize = 8;  // 12 for CAF
  // RIFF and FORM files begin with an ID, a size and a form type, 12 bytes in all; CAF has only 8
  // bytes before its first chunk.
  size_t first = 12;      // the first chunk header
};
// Needs at least 4 bytes. Whatever is neither FORM nor caff, so both RIFF and RF64, keeps the
// little-endian defaults.
Layout layoutOf(const Bytes& b) {
  Layout l;
  if (std::memcmp(b.data(), "FORM", 4) == 0) l.little = false;
  if (std::memcmp(b.data(), "caff", 4) == 0) {
    l.little = false;
    l.headerSize = 12;
    l.first = 8;
  }
  return l;
}
// Reads n bytes, at most 8, as an unsigned number; the caller guarantees that they lie inside b.
// The bytes 01 02 give 0x0201 when little and 0x0102 when big.
uint64_t getN(const Bytes& b, size_t at, int n, bool little) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(b[at + size_t(i)]) << (8 * (little ? i : n - 1 - i));
  return v;
}
// The inverse of getN: overwrites n bytes in place, drops the higher bits of v and never grows the
// vector.
void putN(Bytes& b, size_t at, uint64_t v, int n, bool little) {
  for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (little ? i : n - 1 - i)));
}
// Header offset of the first chunk with the ID (the top level only).
size_t findChunk(const Bytes& b, const char* id) {
  const Layout l = layoutOf(b);
  size_t pos = l.first;
  while (pos + l.headerSize <= b.size()) {
    const uint64_t size = getN(b, pos + 4, int(l.headerSize - 4), l.little);
    if (std::memcmp(b.data() + pos, id, 4) == 0) return pos;
    // In RF64 the 32-bit size of the data chunk can be a mere marker, with the real one in ds64,
    // so the walk cannot step over it. The ID is compared first, so "data" itself is still found.
    if (l.headerSize == 8 && std::memcmp(b.data(), "RF64", 4) == 0 && std::memcmp(b.data() + pos, "data", 4) == 0)
      break;
    // Chunks with 8-byte headers are padded to an even length: size 5 moves on by 8 + 5 + 1 = 14
    // bytes. CAF chunks have no pad.
    pos += l.headerSize + size + (l.headerSize == 8 ? (size & 1) : 0);
  }
  // This marks the test as failed but does not stop it. The 0 returned is no chunk's offset, since
  // the first chunk is at 8 or 12.
  ADD_FAILURE() << "no chunk " << id;
  return 0;
}
// The declared size is independent of the body, which is what lets a case lie about it. No pad
// byte is added either: a caller that wants one puts it in the body.
Bytes chunk(const Layout& l, const char* id, uint64_t declared, const Bytes& body) {
  Bytes c(id, id + 4);
  c.resize(l.headerSize);
  putN(c, 4, declared, int(l.headerSize - 4), l.little);
  c.insert(c.end(), body.begin(), body.end());
  return c;
}
// The form's size at bytes 4..7 made right again (RIFF and FORM).
void fixForm(Bytes& b) {
  // Other containers are left alone: RF64 keeps its real size in ds64, and a CAF header has no
  // total size.
  if (std::memcmp(b.data(), "RIFF", 4) == 0) putN(b, 4, b.size() - 8, 4, true);
  if (std::memcmp(b.data(), "FORM", 4) == 0) putN(b, 4, b.size() - 8, 4, false);
}
// Takes the file by value, so the good bytes stay intact for the next case. Offsets found earlier
// hold in the result only for chunks ahead of the insertion point.
Bytes insertBefore(Bytes b, const char* before, const Bytes& what) {
  const size_t at = findChunk(b, before);
  b.insert(b.begin() + std::ptrdiff_t(at), what.begin(), what.end());
  fixForm(b);
  return b;
}
Bytes appended(Bytes b, const Bytes& what) {
  b.insert(b.end(), what.begin(), what.end());
  fixForm(b);
  return b;
}
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// An 80-bit extended float's bytes.
Bytes extended(double v) {
  // Big-endian: 2 bytes of sign and exponent, then a 64-bit mantissa with an explicit leading 1.
  // Zero stays all zero bytes. Finite values must not be negative, as the sign bit is not handled.
  Bytes e(10, 0);
  if (std::isnan(v)) {
    // An exponent of all ones marks both special values; the bit below the mantissa's leading 1 is
    // set for NaN and clear for infinity.
    e[0] = 0x7F;
    e[1] = 0xFF;
    e[2] = 0xC0;
  } else if (std::isinf(v)) {
    e[0] = 0x7F;
    e[1] = 0xFF;
    e[2] = 0x80;
  } else if (v != 0) {
    int exp = 0;
    const double m = std::frexp(v, &exp);  // v = m * 2^exp, 0.5 <= m < 1
    // For 8000, frexp gives 0.9765625 * 2^13, so the exponent field is 13 - 1 + 16383 = 0x400B and
    // the mantissa is 0xFA00000000000000. The -1 is there because the format's mantissa lies in
    // [1, 2), not [0.5, 1).
    putN(e, 0, uint64_t(exp - 1 + 16383), 2, false);
    putN(e, 2, uint64_t(std::ldexp(m, 64)), 8, false);
  }
  return e;
}

// libsndfile's floats of a good file, interleaved.
std::vector<float> decodeGood(const std::string& p, SF_INFO* info) {
  *info = SF_INFO{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, info);
  EXPECT_TRUE(f) << p;
  if (!f) return {};
  std::vector<float> v(size_t(info->frames * info->channels));
  sf_readf_float(f, v.data(), info->frames);
  sf_close(f);
  return v;
}

// Writes 2000 stereo frames at 8000 Hz, the same shape as the sox files, so the frame counts in
// the cases hold for every format.
void writeWithLibsndfile(const std::string& p, int format) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f) << sf_strerror(nullptr);
  std::vector<short> v(2000 * 2);
  // A repeatable pattern from -16384 to 16383, in which a shifted or swapped sample is easily
  // noticed: sample 1 is 7919 - 16384 = -8465.
  for (size_t i = 0; i < v.size(); ++i) v[i] = short((i * 7919) & 0x7FFF) - 16384;
  sf_writef_short(f, v.data(), 2000);
  sf_close(f);
}

// ext does two jobs: it is the damaged file's suffix and the key of the good file whose samples
// and length are expected.
struct Case {
  std::string what;
  std::string ext;
  Bytes file;
  OSStatus status;      // 0: it opens
  int64_t frames = -1;  // when it opens: -1 all of the good file's, else this many (cut short)
};

}  // namespace

class DamagedContainers : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string wav = dir_.file("good.wav"), aiff = dir_.file("good.aiff"), aifc = dir_.file("good.aifc");
    // 0.25 s at 8000 Hz is 2000 frames. The channels carry different tones, so swapped channels
    // would fail the comparison.
    ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 2 -b 16 " + wav + " synth 0.25 sine 440 sine 660 vol 0.5"));
    ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 2 -b 16 " + aiff + " synth 0.25 sine 440 sine 660 vol 0.5"));
    ASSERT_EQ(0, RunCommand("sox -n -r 8000 -c 2 -b 16 " + aifc + " synth 0.25 sine 440 sine 660 vol 0.5"));
    writeWithLibsndfile(dir_.file("good.rf64"), SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    writeWithLibsndfile(dir_.file("good.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    for (const char* ext : {"wav", "aiff", "aifc", "rf64", "caf"}) {
      const std::string p = dir_.file(std::string("good.") + ext);
      good_[ext] = slurp(p);
      SF_INFO info{};
      samples_[ext] = decodeGood(p, &info);
      frames_[ext] = info.frames;
      // The cases count on this length: at 4 bytes a frame, cutting 4000 bytes must leave exactly
      // 1000 frames.
      ASSERT_EQ(2000, info.frames) << ext;
    }
  }

  std::vector<Case> cases() {
    std::vector<Case> c;
    const Bytes& wav = good_["wav"];
    const Layout riff = layoutOf(wav);
    const size_t fmt = findChunk(wav, "fmt ");
    const size_t data = findChunk(wav, "data");

    // The case of the report: an adtl sub-chunk whose size is near 2^32.
    Bytes adtl = text("adtl");
    // The size is chosen to wrap: padded to even it is 0xFFFFFFF8, and with the 8-byte header
    // 2^32, which is 0 in 32 bits. A parser adding in 32 bits would stay on this sub-chunk for
    // ever.
    const Bytes sub = chunk(riff, "zzzz", 0xFFFFFFF7u, text("abcd"));
    adtl.insert(adtl.end(), sub.begin(), sub.end());
    // A well-formed label (cue 1, "abc") follows the bad sub-chunk. The enclosing LIST declares
    // its true size, 4 + 12 + 16 = 32, so the damage is confined to its inside.
    const Bytes labl = chunk(riff, "labl", 8, Bytes{1, 0, 0, 0, 'a', 'b', 'c', 0});
    adtl.insert(adtl.end(), labl.begin(), labl.end());
    c.push_back({"adtl sub-chunk of 0xFFFFFFF7 bytes", "wav",
                 insertBefore(wav, "data", chunk(riff, "LIST", adtl.size(), adtl)), 0});
    c.push_back({"the same after the samples", "wav", appended(wav, chunk(riff, "LIST", adtl.size(), adtl)), 0});
    // Here the top-level size itself is wrong, so the data chunk cannot be reached by walking and
    // an error is expected instead of a skipped chunk.
    c.push_back({"LIST chunk larger than the file", "wav",
                 insertBefore(wav, "data", chunk(riff, "LIST", 0x7FFFFFF0u, text("INFOIART"))),
                 kAudioFileInvalidFileError});
    c.push_back({"LIST larger than the file, after the samples", "wav",
                 appended(wav, chunk(riff, "LIST", 1u << 20, text("INFO"))), kAudioFileInvalidFileError});
    // An odd size whose padding wraps to 0 in 32 bits.
    c.push_back({"chunk of 0xFFFFFFFF bytes", "wav", insertBefore(wav, "data", chunk(riff, "junq", 0xFFFFFFFFu, {})),
                 kAudioFileInvalidFileError});
    {
      Bytes many;
      const Bytes zero = chunk(riff, "zero", 0, {});
      for (int i = 0; i < 100000; ++i) many.insert(many.end(), zero.begin(), zero.end());
      c.push_back(
          {"zero-size chunk 100,000 times", "wav", insertBefore(wav, "data", many), kAudioFileInvalidFileError});
      // Keeps the first 5000 whole headers. The two cases pin a limit on the number of chunks from
      // both sides: 100,000 must be refused, 5,000 must still open.
      many.resize(zero.size() * 5000);
      c.push_back({"zero-size chunk 5,000 times", "wav", insertBefore(wav, "data", many), 0});
    }
    c.push_back({"truncated header", "wav", Bytes(wav.begin(), wav.begin() + 10), kAudioFileInvalidFileError});
    // The 18 bytes after the form header cannot hold even a minimal fmt chunk of 8 + 16.
    c.push_back({"header without chunks", "wav", Bytes(wav.begin(), wav.begin() + 30), kAudioFileInvalidFileError});
    c.push_back({"data chunk past the end", "wav", Bytes(wav.begin(), wav.end() - 4000), 0, 1000});
    // 3999 bytes of samples remain: 999 whole frames and 3 bytes over, which must not count as a
    // frame.
    c.push_back({"data chunk cut inside a frame", "wav", Bytes(wav.begin(), wav.end() - 4001), 0, 999});
    {
      Bytes b = wav;
      putN(b, fmt + 4, 12, 4, true);
      // The removed bytes are the last 4 of the basic 16, block align and bits per sample. Erasing
      // them along with the smaller size keeps the following chunks in line, so the short fmt is
      // the only damage.
      b.erase(b.begin() + std::ptrdiff_t(fmt + 8 + 12), b.begin() + std::ptrdiff_t(fmt + 8 + 16));
      fixForm(b);
      c.push_back({"fmt chunk too short", "wav", b, kAudioFileInvalidFileError});
    }
    {
      Bytes b = wav;
      // Within the fmt body, which starts 8 bytes after the header, the format tag is at 0, the
      // channel count at 2 and the rate at 4.
      putN(b, fmt + 8 + 4, 0, 4, true);
      c.push_back({"WAVE rate 0", "wav", b, kAudioFileInvalidFileError});
      b = wav;
      putN(b, fmt + 8 + 2, 0, 2, true);
      c.push_back({"no channels", "wav", b, kAudioFileInvalidFileError});
      b = wav;
      putN(b, fmt + 8, 0x1234, 2, true);
      // libsndfile calls a format tag it does not know a malformed format chunk.
      c.push_back({"unknown format tag", "wav", b, kAudioFileInvalidFileError});
      b = wav;
      std::memcpy(b.data() + data, "dada", 4);
      c.push_back({"no data chunk", "wav", b, kAudioFileInvalidFileError});
      b = wav;
      // fixForm is deliberately not called here, as it would undo the damage. The whole length is
      // still expected.
      putN(b, 4, 0, 4, true);
      c.push_back({"RIFF size 0 (never fixed)", "wav", b, 0});
    }
    c.push_back({"odd chunk with its pad byte", "wav",
                 insertBefore(wav, "data", chunk(riff, "odd ", 3, Bytes{1, 2, 3, 0})), 0});
    // With no pad the data header starts 11 bytes after this chunk's, where the padding rule would
    // look at 12. The reader has to find it at the odd place and still deliver every sample.
    c.push_back({"odd chunk without its pad byte", "wav",
                 insertBefore(wav, "data", chunk(riff, "odd ", 3, Bytes{1, 2, 3})), 0});
    c.push_back({"garbage after the form", "wav",
                 [&] {
                   Bytes b(wav.begin(), wav.begin() + 12);
                   for (int i = 0; i < 64; ++i) b.push_back(uint8_t(i * 37 + 11));
                   // The form size is made right, so only the 64 bytes standing where chunks
                   // should be are at fault.
                   fixForm(b);
                   return b;
                 }(),
                 kAudioFileInvalidFileError});

    // RF64.
    const Bytes& rf = good_["rf64"];
    const size_t ds64 = findChunk(rf, "ds64");
    {
      Bytes b = rf;
      // The ds64 body starts with three 64-bit values: form size, data size and sample count. 2^63
      // turns negative in a signed 64-bit integer; the file must still open at full length.
      for (int k = 0; k < 3; ++k) putN(b, ds64 + 8 + size_t(8 * k), uint64_t(1) << 63, 8, true);
      c.push_back({"ds64 sizes of 2^63", "rf64", b, 0});
      b = rf;
      // The table's entry count follows those three values, at 24. Entries are 12 bytes each, so
      // this many would need about 3 GB.
      putN(b, ds64 + 8 + 24, 0x10000000u, 4, true);
      c.push_back({"ds64 table past its chunk", "rf64", b, kAudioFileInvalidFileError});
      b = rf;
      std::memcpy(b.data() + ds64, "JUNK", 4);
      c.push_back({"RF64 without ds64", "rf64", b, kAudioFileInvalidFileError});
    }

    // AIFF and AIFC: the rate is an 80-bit extended float.
    for (const char* ext : {"aiff", "aifc"}) {
      const Bytes& a = good_[ext];
      const Layout form = layoutOf(a);
      const size_t comm = findChunk(a, "COMM");
      for (double rate :
           {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.25}) {
        Bytes b = a;
        const Bytes e = extended(rate);
        // In the COMM body the rate comes after channels (2 bytes), frames (4) and sample size
        // (2), hence the second 8. A rate of 0.25 is finite and positive, yet is to be refused as
        // well.
        std::copy(e.begin(), e.end(), b.begin() + std::ptrdiff_t(comm + 8 + 8));
        c.push_back({std::string(ext) + " COMM rate " + std::to_string(rate), ext, b, kAudioFileInvalidFileError});
      }
      {
        Bytes b = a;
        const Bytes e = extended(8000.0);
        // Checks extended() against the rate that sox wrote, so that the refusals above are due to
        // the rates and not to a faulty encoding.
        EXPECT_EQ(0, std::memcmp(e.data(), a.data() + comm + 16, 10)) << "the extended encoder is wrong";
        const uint64_t size = getN(a, comm + 4, 4, false);
        putN(b, comm + 4, 16, 4, false);
        // 16 bytes leave only 8 of the rate's 10. In AIFC the compression type and name go too,
        // and the end is rounded up to take the pad byte along.
        b.erase(b.begin() + std::ptrdiff_t(comm + 8 + 16), b.begin() + std::ptrdiff_t(comm + 8 + size + (size & 1)));
        fixForm(b);
        c.push_back({std::string(ext) + " COMM too short", ext, b, kAudioFileInvalidFileError});
      }
      c.push_back({std::string(ext) + " SSND past the end", ext, Bytes(a.begin(), a.end() - 4000), 0, 1000});
      c.push_back({std::string(ext) + " chunk near 2^32", ext,
                   insertBefore(a, "SSND", chunk(form, "MARK", 0xFFFFFFF7u, Bytes{0, 0})), kAudioFileInvalidFileError});
      // The length 6 takes in the string's terminating zero, which serves as the pad byte of the
      // 5-byte chunk.
      c.push_back({std::string(ext) + " odd metadata chunk", ext,
                   insertBefore(a, "SSND", chunk(form, "NAME", 5, text(std::string("hello", 6)))), 0});
    }

    // CAF: 64-bit sizes, the rate a double.
    const Bytes& caf = good_["caf"];
    const Layout cl = layoutOf(caf);
    const size_t desc = findChunk(caf, "desc");
    for (double rate :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -8000.0}) {
      Bytes b = caf;
      uint64_t bits;
      std::memcpy(&bits, &rate, 8);
      // The rate is the first field of desc, right after the 12-byte header, and is stored
      // big-endian, so its bits go through putN.
      putN(b, desc + 12, bits, 8, false);
      c.push_back({"CAF desc rate " + std::to_string(rate), "caf", b, kAudioFileInvalidFileError});
    }
    {
      Bytes b = caf;
      // The channel count is at 24 in the desc body, after the 8-byte rate and four 4-byte fields.
      putN(b, desc + 12 + 24, 0, 4, false);
      c.push_back({"CAF without channels", "caf", b, kAudioFileInvalidFileError});
      const size_t cdata = findChunk(caf, "data");
      b = caf;
      // In CAF a data size of -1 means that the samples run to the end of the file, so this one is
      // valid.
      putN(b, cdata + 4, ~uint64_t(0), 8, false);
      c.push_back({"CAF data size -1 (to the end)", "caf", b, 0});
      b = caf;
      // An oversized data chunk is cut to what the file holds, here all 2000 frames, whereas the
      // same size on an info chunk below is an error.
      putN(b, cdata + 4, uint64_t(1) << 62, 8, false);
      c.push_back({"CAF data past the end", "caf", b, 0});
    }
    const Bytes caf_info = chunk(cl, "info", uint64_t(1) << 62, Bytes{0, 0, 0, 0});
    c.push_back({"CAF chunk of 2^62 bytes", "caf", insertBefore(caf, "data", caf_info), kAudioFileInvalidFileError});
    c.push_back({"CAF chunk of negative size", "caf", insertBefore(caf, "data", chunk(cl, "info", uint64_t(-5), {})),
                 kAudioFileInvalidFileError});
    c.push_back({"CAF free chunk", "caf", insertBefore(caf, "data", chunk(cl, "free", 6, Bytes(6, 0))), 0});
    return c;
  }

  TempDir dir_;
  std::map<std::string, Bytes> good_;
  // Interleaved: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
  std::map<std::string, std::vector<float>> samples_;
  std::map<std::string, int64_t> frames_;
};

TEST_F(DamagedContainers, EachOpensWithoutTheBadMetadataOrAnswersItsError) {
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string p = dir_.file("damaged" + std::to_string(n++) + "." + c.ext);
    spit(p, c.file);
    const int64_t frames = c.frames < 0 ? frames_[c.ext] : c.frames;

    // The platform file.
    {
      SystemLogCapture log;
      std::unique_ptr<SndAudioFile> f;
      OSStatus s;
      {
        // The inner block ends the watch as soon as open returns, so the reads below do not count
        // towards the 5 s.
        Watchdog dog(c.what);
        s = SndAudioFile::open(p, 1, 0, &f);
      }
      const auto lines = log.lines();
      // Statuses are compared as text so that a failure prints readable codes, with the last log
      // line as a hint.
      EXPECT_EQ(FourCharText(c.status), FourCharText(s)) << (lines.empty() ? "" : lines.back());
      if (s) {
        // The log says what is wrong.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines.back().find("err:'" + FourCharText(s) + "'")) << lines.back();
        EXPECT_EQ(std::string::npos, lines.back().find(" - : ")) << "no reason: " << lines.back();
      } else {
        ASSERT_TRUE(f);
        EXPECT_EQ(frames, f->lengthFrames());
        std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
        float* ch[2] = {l.data(), r.data()};
        int64_t at = 0;
        while (at < frames) {
          float* now[2] = {ch[0] + at, ch[1] + at};
          // A read is capped at maxFramesPerRead, and k comes back as the number of frames
          // delivered. Stopping at 0 turns a file that ends early into a failed count below
          // instead of an endless loop.
          uint32_t k = uint32_t(std::min<int64_t>(frames - at, f->maxFramesPerRead()));
          f->read(now, 2, &k);
          if (k == 0) break;
          at += k;
        }
        ASSERT_EQ(frames, at);
        const std::vector<float>& want = samples_[c.ext];
        for (int64_t i = 0; i < frames; ++i) {
          // Exact equality is meant: the damage may cost metadata but must not alter a single
          // decoded sample.
          ASSERT_EQ(want[size_t(2 * i)], l[size_t(i)]) << i;
          ASSERT_EQ(want[size_t(2 * i + 1)], r[size_t(i)]) << i;
        }
      }
    }

    // The physical file, metadata decoders included.
    {
      SystemLogCapture log;
      Ref<XExtAFPhysicalFile> f = makeRef<XExtAFPhysicalFile>();
      int32_t perm = 1;
      OSStatus s;
      {
        Watchdog dog(c.what + " (physical file)");
        s = f->prepare(CfURL::fromFilePath(p).get(), &perm);
      }
      EXPECT_EQ(FourCharText(c.status), FourCharText(s));
      if (!s) {
        EXPECT_EQ(uint64_t(frames), f->audioFileLength());
      }
      // Called after a failed prepare as well, so disposing of a file that never opened is
      // exercised too.
      f->dispose();
    }
  }
}

// A file that libsndfile reads through the view can still be written in
// place: the in-place edit keeps its metadata and its other samples.
TEST_F(DamagedContainers, ADamagedMetadataChunkDoesNotStopWritingInPlace) {
  const Bytes& wav = good_["wav"];
  const Layout riff = layoutOf(wav);
  Bytes adtl = text("adtl");
  const Bytes sub = chunk(riff, "zzzz", 0xFFFFFFF7u, text("abcd"));
  adtl.insert(adtl.end(), sub.begin(), sub.end());
  const std::string p = dir_.file("edit.wav");
  spit(p, insertBefore(wav, "data", chunk(riff, "LIST", adtl.size(), adtl)));
  std::unique_ptr<SndAudioFile> f;
  {
    Watchdog dog("edit.wav");
    // Mode 3 opens for reading and writing, where the other opens pass 1 for reading only.
    ASSERT_EQ(0, SndAudioFile::open(p, 3, 0, &f));
  }
  // 0.5 and -0.5 are exact in 16-bit PCM (16384 / 32768), so the values read back can be compared
  // without a tolerance.
  std::vector<float> l(100, 0.5f), r(100, -0.5f);
  const float* ch[2] = {l.data(), r.data()};
  f->seek(10);
  f->write(ch, 2, 100);
  // The file has to be closed before its bytes are read back from disk, and a failure while
  // finishing the edit shows up here.
  ASSERT_EQ(0, f->close());
  const Bytes after = slurp(p);
  // The LIST chunk is back, byte for byte.
  const size_t list = findChunk(after, "LIST");
  // Keeps the comparison below inside the file, and expects something to follow the LIST body, as
  // the data chunk did.
  ASSERT_LT(list + 8 + adtl.size(), after.size());
  EXPECT_EQ(0, std::memcmp(after.data() + list + 8, adtl.data(), adtl.size()));
  std::unique_ptr<SndAudioFile> g;
  ASSERT_EQ(0, SndAudioFile::open(p, 1, 0, &g));
  EXPECT_EQ(2000, g->lengthFrames());
  std::vector<float> gl(200), gr(200);
  float* gch[2] = {gl.data(), gr.data()};
  uint32_t k = 200;
  g->read(gch, 2, &k);
  ASSERT_EQ(200u, k);
  for (int i = 0; i < 200; ++i) {
    // The write covered frames 10 to 109. Reading 200 frames also checks the 10 before and the 90
    // after it, which must still be the good file's.
    const bool written = i >= 10 && i < 110;
    EXPECT_EQ(written ? 0.5f : samples_["wav"][size_t(2 * i)], gl[size_t(i)]) << i;
  }
}
