// Headerless (raw) files: our headerless file reading and writing 262,144
// stereo frames against libsndfile reading and writing the same bytes as a
// raw file, timed in alternation and printed as the median ratio of the
// pairs; then the bare block coders against a memcpy of the float bytes.
//   brev_bench_HeaderlessCoding [pairs]     (default 31)
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/RawSampleCoders.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"

namespace {

// Compares our raw file reader and writer, then the bare sample coders, with a peer doing
// comparable work, at 16 and 24 bits. Each file test makes two Fixture files with identical bytes,
// one per side, and a scope of its own closes and deletes them before the next test starts. The
// coder tests run in memory on a block of 4096 frames. The exit status is 1 only when a file
// cannot be opened; the ratios do not affect it.
constexpr uint32_t kFrames = 1 << 18;
constexpr uint32_t kBlock = 4096;

// bits 16 little-endian or 24 big-endian, stereo.
struct Fixture {
  int bits;
  std::string path;
  // mkstemp rewrites the X's in place, so the name is first copied to a writable, null-terminated
  // buffer and path is taken from it afterwards. The file holds 262,144 * 2 * 2 = 1,048,576 bytes
  // at 16 bits and 1,572,864 at 24.
  explicit Fixture(int b, const char* tag) : bits(b) {
    std::string name = std::string("/tmp/brev-bench-raw-") + tag + "-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    path = buf.data();
    std::vector<uint8_t> bytes(size_t(kFrames) * 2 * size_t(bits / 8));
    // Multiplication binds before the shift, so each byte is bits 24 to 31 of the product: i = 1
    // gives 158, i = 2 gives 60. With no random seed, both fixtures of a pair get the same
    // contents.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  ~Fixture() { std::remove(path.c_str()); }
  // A width other than 16 is taken as 24-bit big-endian, here and in sfFormat; the two must agree
  // or the sides would decode different samples.
  int32_t order() const { return bits == 16 ? kXAudioFilePrmsLittleEndian : kXAudioFilePrmsBigEndian; }
  int sfFormat() const {
    return SF_FORMAT_RAW | (bits == 16 ? SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE : SF_FORMAT_PCM_24 | SF_ENDIAN_BIG);
  }
};

// A raw file has no header to describe it, so rate, channels and format have to be filled in even
// for reading. Returns null on failure; otherwise the caller closes the handle.
SNDFILE* openSndfile(const Fixture& fx, int mode) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = fx.sfFormat();
  return sf_open(fx.path.c_str(), mode, &info);
}

template <class T>
inline void keep(T v) {
  // The empty asm claims to use the value and touch memory, so the compiler cannot drop the work
  // that produced it.
  asm volatile("" : : "g"(v) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 31;
  printPairHeader("libsndfile's raw read and write of the same file");
  for (int bits : {16, 24}) {
    char name[64];
    // Reading.
    {
      // Declared first in the scope, the fixtures are destroyed last, after our file reference has
      // gone.
      Fixture ours(bits, "ours"), peer(bits, "peer");
      auto prms =
          makeRef<XAudioFilePrms>(2u, ours.bits, 44100.0f, kXBinaryPhysicalFileType, ours.order(), false, nullptr);
      auto url = CfURL::fromFilePath(ours.path);
      auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
      SNDFILE* sf = openSndfile(peer, SFM_READ);
      if (!file || !sf) {
        std::fprintf(stderr, "could not open the %d-bit files\n", bits);
        return 1;
      }
      // Our side works on one buffer per channel and libsndfile on a single interleaved one, so
      // our time includes splitting the channels.
      std::vector<float> l(kFrames), r(kFrames), interleaved(size_t(kFrames) * 2);
      float* bufs[2] = {l.data(), r.data()};
      std::snprintf(name, sizeof name, "HeaderlessRead/%d", bits);
      printPair(name,
                timePairs(
                    [&] {
                      uint32_t got = 0;
                      file->readSync(bufs, 2, kFrames, 0, &got, false);
                      keep(got);
                    },
                    [&] {
                      // Reading advances the position; without the rewind, every call after the
                      // first would find the end of the file and return no frames.
                      sf_seek(sf, 0, SEEK_SET);
                      keep(sf_readf_float(sf, interleaved.data(), kFrames));
                    },
                    pairs, 4),
                bits == 16 ? 0.8 : 0.0);
      sf_close(sf);
    }
    // Writing.
    {
      Fixture ours(bits, "ours"), peer(bits, "peer");
      auto prms =
          makeRef<XAudioFilePrms>(2u, ours.bits, 44100.0f, kXBinaryPhysicalFileType, ours.order(), false, nullptr);
      auto url = CfURL::fromFilePath(ours.path);
      auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 3);
      SNDFILE* sf = openSndfile(peer, SFM_WRITE);
      if (!file || !sf) {
        std::fprintf(stderr, "could not create the %d-bit files\n", bits);
        return 1;
      }
      std::vector<float> l(kFrames), r(kFrames), interleaved(size_t(kFrames) * 2);
      for (uint32_t i = 0; i < kFrames; ++i) {
        // A ramp from -0.5 to 0.499 that repeats every 1000 frames, with the right channel its
        // negative: frame 250 gives -0.25 and 0.25. The values stay inside full scale, so neither
        // side has to clip.
        l[i] = float(i % 1000) / 1000.0f - 0.5f;
        r[i] = -l[i];
        interleaved[2 * size_t(i)] = l[i];
        interleaved[2 * size_t(i) + 1] = r[i];
      }
      const float* bufs[2] = {l.data(), r.data()};
      std::snprintf(name, sizeof name, "HeaderlessWrite/%d", bits);
      printPair(name,
                timePairs(
                    [&] {
                      file->setSourceFileMarker(0);
                      uint32_t written = 0;
                      file->writeSync(bufs, 2, kFrames, &written);
                      keep(written);
                    },
                    [&] {
                      // Going back to frame 0 makes each pass overwrite the same frames instead of
                      // lengthening the file.
                      sf_seek(sf, 0, SEEK_SET);
                      keep(sf_writef_float(sf, interleaved.data(), kFrames));
                    },
                    pairs, 4),
                0.9);
      sf_close(sf);
    }
  }

  std::printf("\n");
  printPairHeader("memcpy of the block's float bytes");
  for (int bits : {16, 24}) {
    const int32_t type = bits == 16 ? kRawSampleType16 : kRawSampleType24;
    const int32_t order = bits == 16 ? kRawByteOrderLittle : kRawByteOrderBig;
    std::vector<uint8_t> raw(size_t(kBlock) * 2 * size_t(bits / 8), 0x35);
    std::vector<float> l(kBlock, 0.3f), r(kBlock, -0.7f), copy(2 * size_t(kBlock));
    float* bufs[2] = {l.data(), r.data()};
    // Copies 2 * 4096 * 4 = 32,768 bytes whatever the sample width, so the 16-bit and 24-bit
    // ratios share one baseline.
    auto memcpyPeer = [&] {
      std::memcpy(copy.data(), l.data(), kBlock * sizeof(float));
      std::memcpy(copy.data() + kBlock, r.data(), kBlock * sizeof(float));
      keep(copy.data());
    };
    char name[64];
    std::snprintf(name, sizeof name, "CodersDecode/%d", bits);
    printPair(name,
              timePairs(
                  [&] {
                    DecodeSamples(raw.data(), 2, kBlock, bufs, 0, type, order, false, 0);
                    keep(l.data());
                  },
                  memcpyPeer, 31, 50),
              0.0);
    std::snprintf(name, sizeof name, "CodersEncode/%d", bits);
    // These are the buffers handed to the decoder above, so the encoder's input is what decoding
    // left there and the order of the two tests matters.
    const float* in[2] = {l.data(), r.data()};
    printPair(name,
              timePairs(
                  [&] {
                    EncodeSamples(in, 2, kBlock, 0, raw.data(), type, order, 0);
                    keep(raw.data());
                  },
                  memcpyPeer, 31, 50),
              0.0);
  }
  return 0;
}
