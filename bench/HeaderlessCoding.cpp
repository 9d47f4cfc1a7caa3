// Headerless sample decode and encode in frames per second (items
// processed): our coders and headerless file against libsndfile reading and
// writing the same bytes as raw data.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audiofile/RawSampleCoders.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"

namespace {

constexpr uint32_t kFrames = 1 << 18;
constexpr uint32_t kBlock = 4096;

// bits 16 little-endian or 24 big-endian, stereo.
struct Fixture {
  int bits;
  std::string path;
  explicit Fixture(int b) : bits(b) {
    char name[] = "/tmp/brev-bench-rawXXXXXX";
    int fd = mkstemp(name);
    path = name;
    std::vector<uint8_t> bytes(size_t(kFrames) * 2 * size_t(bits / 8));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
    FILE* f = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  ~Fixture() { std::remove(path.c_str()); }
  int32_t order() const { return bits == 16 ? kXAudioFilePrmsLittleEndian : kXAudioFilePrmsBigEndian; }
  int sfFormat() const {
    return SF_FORMAT_RAW | (bits == 16 ? SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE : SF_FORMAT_PCM_24 | SF_ENDIAN_BIG);
  }
};

void BM_CodersDecode(benchmark::State& state) {
  const int bits = int(state.range(0));
  const int32_t type = bits == 16 ? kRawSampleType16 : kRawSampleType24;
  const int32_t order = bits == 16 ? kRawByteOrderLittle : kRawByteOrderBig;
  std::vector<uint8_t> raw(size_t(kBlock) * 2 * size_t(bits / 8), 0x35);
  std::vector<float> l(kBlock), r(kBlock);
  float* bufs[2] = {l.data(), r.data()};
  for (auto _ : state) {
    DecodeSamples(raw.data(), 2, kBlock, bufs, 0, type, order, false, 0);
    benchmark::DoNotOptimize(l.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_CodersEncode(benchmark::State& state) {
  const int bits = int(state.range(0));
  const int32_t type = bits == 16 ? kRawSampleType16 : kRawSampleType24;
  const int32_t order = bits == 16 ? kRawByteOrderLittle : kRawByteOrderBig;
  std::vector<uint8_t> raw(size_t(kBlock) * 2 * size_t(bits / 8));
  std::vector<float> l(kBlock, 0.3f), r(kBlock, -0.7f);
  const float* bufs[2] = {l.data(), r.data()};
  for (auto _ : state) {
    EncodeSamples(bufs, 2, kBlock, 0, raw.data(), type, order, 0);
    benchmark::DoNotOptimize(raw.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_HeaderlessFileRead(benchmark::State& state) {
  Fixture fx(int(state.range(0)));
  auto prms = makeRef<XAudioFilePrms>(2u, fx.bits, 44100.0f, kXBinaryPhysicalFileType, fx.order(), false, nullptr);
  auto url = CfURL::fromFilePath(fx.path);
  auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 1);
  std::vector<float> l(kFrames), r(kFrames);
  float* bufs[2] = {l.data(), r.data()};
  for (auto _ : state) {
    uint32_t got = 0;
    file->readSync(bufs, 2, kFrames, 0, &got, false);
    benchmark::DoNotOptimize(got);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_SndfileRawRead(benchmark::State& state) {
  Fixture fx(int(state.range(0)));
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = fx.sfFormat();
  SNDFILE* sf = sf_open(fx.path.c_str(), SFM_READ, &info);
  if (!sf) {
    state.SkipWithError("libsndfile could not open the raw file");
    return;
  }
  std::vector<float> interleaved(size_t(kFrames) * 2);
  for (auto _ : state) {
    sf_seek(sf, 0, SEEK_SET);
    sf_count_t got = sf_readf_float(sf, interleaved.data(), kFrames);
    benchmark::DoNotOptimize(got);
  }
  sf_close(sf);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_HeaderlessFileWrite(benchmark::State& state) {
  Fixture fx(int(state.range(0)));
  auto prms = makeRef<XAudioFilePrms>(2u, fx.bits, 44100.0f, kXBinaryPhysicalFileType, fx.order(), false, nullptr);
  auto url = CfURL::fromFilePath(fx.path);
  auto file = XBinaryPhysicalFile::physicalFileByURL(url.get(), prms.get(), 3);
  std::vector<float> l(kFrames, 0.3f), r(kFrames, -0.7f);
  const float* bufs[2] = {l.data(), r.data()};
  for (auto _ : state) {
    file->setSourceFileMarker(0);
    uint32_t written = 0;
    file->writeSync(bufs, 2, kFrames, &written);
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_SndfileRawWrite(benchmark::State& state) {
  Fixture fx(int(state.range(0)));
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = fx.sfFormat();
  SNDFILE* sf = sf_open(fx.path.c_str(), SFM_WRITE, &info);
  if (!sf) {
    state.SkipWithError("libsndfile could not create the raw file");
    return;
  }
  std::vector<float> interleaved(size_t(kFrames) * 2, 0.3f);
  for (auto _ : state) {
    sf_seek(sf, 0, SEEK_SET);
    sf_count_t done = sf_writef_float(sf, interleaved.data(), kFrames);
    benchmark::DoNotOptimize(done);
  }
  sf_close(sf);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

}  // namespace

BENCHMARK(BM_CodersDecode)->Arg(16)->Arg(24);
BENCHMARK(BM_CodersEncode)->Arg(16)->Arg(24);
BENCHMARK(BM_HeaderlessFileRead)->Arg(16)->Arg(24);
BENCHMARK(BM_SndfileRawRead)->Arg(16)->Arg(24);
BENCHMARK(BM_HeaderlessFileWrite)->Arg(16)->Arg(24);
BENCHMARK(BM_SndfileRawWrite)->Arg(16)->Arg(24);

BENCHMARK_MAIN();
