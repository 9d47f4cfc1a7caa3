// A whole-file sample-rate converter on CSampleRateConverter, for timing the
// converter as a process beside sox:
//   brev_bench_ResampleFileTool in.wav out.wav outRate [quality 0-3, default 3]
// Reads any file libsndfile reads, writes a 32-bit float WAV.

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "dsp/CSampleRateConverter.h"

namespace {

// Both tables are indexed by the quality argument, so they must keep four entries each in the same
// order. A width is a fraction of the output rate: quality 3 at 48000 gives 0.0113378689 * 48000,
// about 544.2.
const float kAttenuation[] = {50.0f, 60.0f, 70.0f, 90.0f};
const float kWidth[] = {0.0340136066f, 0.0226757377f, 0.0113378689f, 0.0113378689f};

constexpr uint32_t kOutBlock = 8192;

int Fail(const char* what, SNDFILE* f) {
  std::fprintf(stderr, "%s: %s\n", what, sf_strerror(f));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s in out outRate [quality]\n", argv[0]);
    return 2;
  }
  const long outRateArg = std::strtol(argv[3], nullptr, 10);
  // Out-of-range numbers are clamped, so 7 becomes 3; text that is not a number reads as 0, the
  // lowest quality.
  const int quality = argc > 4 ? std::clamp(std::atoi(argv[4]), 0, 3) : 3;
  if (outRateArg <= 0) return 2;
  SF_INFO inInfo{};
  SNDFILE* in = sf_open(argv[1], SFM_READ, &inInfo);
  // No handle exists after a failed open; with a null one sf_strerror reports the library's last
  // open error.
  if (!in) return Fail(argv[1], nullptr);
  const uint32_t inRate = uint32_t(inInfo.samplerate), outRate = uint32_t(outRateArg);
  const uint16_t ch = uint16_t(inInfo.channels);
  SF_INFO outInfo{};
  outInfo.samplerate = int(outRate);
  outInfo.channels = ch;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
  if (!out) return Fail(argv[2], nullptr);

  // Reduces the rates to the smallest whole ratio: 44100 to 48000 has a gcd of 300, so L is 160
  // and M is 147.
  const uint32_t g = std::gcd(inRate, outRate);
  const uint32_t L = outRate / g, M = inRate / g;
  std::unique_ptr<CSampleRateConverter> src(CSampleRateConverter::MakeConverter(
      ch, L, M, inRate, nullptr, kAttenuation[quality], float(outRate) * kWidth[quality]));
  if (!src) return 1;

  // What one output block can ask for, the start need included.
  const uint32_t inBlock = uint32_t(uint64_t(M) * kOutBlock / L) + 2 + src->GetStartNeed();
  // Serves both directions, interleaved input and then interleaved output, hence the larger of the
  // two block sizes.
  std::vector<float> inter(size_t(std::max(inBlock, kOutBlock)) * ch);
  std::vector<std::vector<float>> inCh(ch, std::vector<float>(inBlock));
  std::vector<std::vector<float>> outCh(ch, std::vector<float>(kOutBlock));
  std::vector<const float*> ip(ch);
  std::vector<float*> op(ch);
  for (uint16_t c = 0; c < ch; ++c) op[c] = outCh[c].data();

  uint32_t held = 0;  // input frames read but not yet taken by the converter
  bool ended = false;
  for (;;) {
    // The cap at inBlock also bounds held plus the frames read below, so the channel buffers
    // cannot overrun.
    const uint32_t want = std::min(src->NumOfRequiredFrames(kOutBlock), inBlock);
    if (!ended && held < want) {
      const sf_count_t ask = sf_count_t(want - held);
      const sf_count_t got = std::max<sf_count_t>(sf_readf_float(in, inter.data(), ask), 0);
      if (ch == 2)
        for (sf_count_t i = 0; i < got; ++i) {
          inCh[0][held + size_t(i)] = inter[2 * size_t(i)];
          inCh[1][held + size_t(i)] = inter[2 * size_t(i) + 1];
        }
      else
        for (sf_count_t i = 0; i < got; ++i)
          for (uint16_t c = 0; c < ch; ++c) inCh[c][held + size_t(i)] = inter[size_t(i) * ch + c];
      held += uint32_t(got);
      // A short read, or a failed one counted as 0 frames, marks the end. If the file ends exactly
      // on a request, the next read that is needed returns 0 and marks it.
      if (got < ask) {
        ended = true;
        src->SetEndOfInput();
      }
    }
    const uint32_t give = std::min(held, want);
    for (uint16_t c = 0; c < ch; ++c) ip[c] = inCh[c].data();
    uint32_t produced = 0;
    const OSStatus st = src->Process(ip.data(), ch, give, op.data(), kOutBlock, produced, false, nullptr);
    if (st != 0 && st != -10890 && st != -39) {
      std::fprintf(stderr, "conversion failed: %d\n", int(st));
      return 1;
    }
    // Frames the converter left over stay held and move to the front, ahead of the next read: 7528
    // given with 8 left means 7520 taken.
    const uint32_t taken = give - src->GetLeftoverInputFrames();
    if (taken < held)
      for (uint16_t c = 0; c < ch; ++c) std::copy(inCh[c].begin() + taken, inCh[c].begin() + held, inCh[c].begin());
    held -= taken;
    if (ch == 2)
      for (uint32_t i = 0; i < produced; ++i) {
        inter[2 * size_t(i)] = outCh[0][i];
        inter[2 * size_t(i) + 1] = outCh[1][i];
      }
    else
      for (uint32_t i = 0; i < produced; ++i)
        for (uint16_t c = 0; c < ch; ++c) inter[size_t(i) * ch + c] = outCh[c][i];
    if (sf_writef_float(out, inter.data(), produced) != sf_count_t(produced)) return Fail(argv[2], out);
    // A full block after the end may have more output behind it, so the loop goes on, even with no
    // input to give, until a block comes up short.
    if (ended && produced < kOutBlock) break;
  }
  sf_close(in);
  if (sf_close(out) != 0) return 1;
  return 0;
}
