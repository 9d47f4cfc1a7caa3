// The declicker: detection of clicks on the prediction residual and their
// repair by autoregressive interpolation, block by block; and the repair of
// one short gap without analysis.

#include <algorithm>
#include <cstring>
#include <vector>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSelection.h"
#include "core/ReportError.h"
#include "dsp/CLPCContext.h"
#include "dsp/LPCNoiseGenerator.h"
#include "dsp/VectorRoutines.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XDeclicker.h"
#include "editing/XDeclickerAudioSelection.h"
#include "editing/XProcessorBlocks.h"
#include "editing/XProcessorRun.h"

namespace {

using File = XAudioFileProcessor::File;

// Working storage of one run: per channel P history samples, then the block,
// then room for the reads past the window's end.
struct DeclickWork {
  uint32_t P = 0;
  uint32_t length = 0;  // samples per channel
  std::vector<std::vector<float>> channels;
  std::vector<float*> at;
  Ref<XAudioFileBuffers> io;

  DeclickWork(uint32_t numOfChannels, uint32_t order, uint32_t samples)
      : P(order), length(samples), channels(numOfChannels, std::vector<float>(samples, 0.0f)), at(numOfChannels) {
    // The buffers are built on the pointer table `at`, so read and write choose their position by
    // repointing its entries before each transfer.
    io = makeRef<XAudioFileBuffers>(at.data(), numOfChannels, samples);
    io->setAccumulate(false);
  }

  // Reads n frames at `frame` into position `pos` of every channel; frames
  // the file does not deliver are zeros. Answers the frames read.
  uint32_t read(const File& in, uint64_t frame, uint32_t pos, uint32_t n) {
    for (size_t c = 0; c < channels.size(); ++c)
      std::fill(channels[c].begin() + pos, channels[c].begin() + pos + n, 0.0f);
    if (n == 0) return 0;
    for (size_t c = 0; c < channels.size(); ++c) at[c] = channels[c].data() + pos;
    io->setIoMarker(frame);
    bool ended = false;
    const uint32_t got = XProcessorRun::read(in, io.get(), n, &ended);
    // Clears again behind the delivered frames, so a short read leaves zeros there whatever the
    // transfer did to that part.
    for (size_t c = 0; c < channels.size(); ++c)
      std::fill(channels[c].begin() + pos + got, channels[c].begin() + pos + n, 0.0f);
    return got;
  }

  // The P frames before `start` into positions 0 to P - 1; zeros before the file.
  void readHistory(const File& in, uint64_t start) {
    // With start = 10 and P = 32, frames 0 to 9 land in positions 22 to 31 and positions 0 to 21
    // stay zero, so the history always ends right before the block.
    const uint32_t have = uint32_t(std::min<uint64_t>(start, P));
    for (auto& ch : channels) std::fill(ch.begin(), ch.begin() + P, 0.0f);
    if (have > 0) read(in, start - have, P - have, have);
  }

  // Writes all channels, including those a channel selection left unrepaired, so they pass through
  // unchanged.
  void write(const File& out, uint32_t pos, uint32_t n) {
    for (size_t c = 0; c < channels.size(); ++c) at[c] = channels[c].data() + pos;
    XProcessorRun::write(out, io.get(), n);
  }
};

// The estimate the vector unit calls for.
int estimate(CLPCContext& lpc, const float* x, uint32_t n, uint32_t minOrder) {
  // Callers take any non-zero answer as failure. Detection passes 1 as the lowest order, repair
  // passes P.
  return HasVectorUnit() ? lpc.BurgEstimateVector(x, n, minOrder) : lpc.BurgEstimate(x, n, minOrder);
}

// The gap perturbation draws from the generator seeded with 0, after the
// values the context's noise table of `tableLength` took from it.
LPCNoiseGenerator perturbation(uint32_t tableLength) {
  LPCNoiseGenerator g(0);
  for (uint32_t k = 0; k < tableLength; ++k) g.Next();
  return g;
}

// Repair cycles on a gap: perturb, re-estimate with the full order, interpolate.
void repairGap(CLPCContext& lpc, LPCNoiseGenerator& noise, float* window, uint32_t N, uint32_t P, uint32_t segmentStart,
               uint32_t segmentLength, const std::vector<uint32_t>& gaps, uint32_t cycles) {
  // Gap positions count from the segment's start, while the estimate below runs over the whole
  // window.
  float* segment = window + segmentStart;
  for (uint32_t k = 0; k < cycles; ++k) {
    for (uint32_t g : gaps) segment[g] += noise.Noise(0.005f);
    // The estimate sees the gap as the previous cycle filled it, so each cycle starts from the
    // last interpolation. The noise generator is shared by all calls of a run, so the order of
    // channels and blocks affects the exact output.
    if (estimate(lpc, window, N, P) != 0) return;
    lpc.InterpolateSamples(segment, segmentLength, gaps.data(), uint32_t(gaps.size()));
  }
}

// Analyses one channel's window of P history samples and B block samples. A smoothed residual
// bounds the suspicious regions, the raw residual confirms them as clicks, and the confirmed ones
// are recorded and repaired in place. The scratch vectors are reused from call to call.
struct Detector {
  XDeclicker& d;
  CLPCContext& lpc;
  LPCNoiseGenerator& noise;
  uint32_t P, B, N, MA;
  std::vector<float> ma, sorted;
  // First and last position of each click, both inclusive, counted from the window's start and so
  // never below P.
  std::vector<std::pair<uint32_t, uint32_t>> regions;
  std::vector<uint32_t> gaps;

  Detector(XDeclicker& declicker, CLPCContext& context, LPCNoiseGenerator& generator)
      : d(declicker),
        lpc(context),
        noise(generator),
        P(declicker.maxOrder()),
        B(declicker.blockFrames()),
        N(B + P),
        MA(declicker.maNumSamples()),
        ma(B),
        sorted(B) {
    regions.reserve(B);
    gaps.reserve(B);
  }

  // Finds and repairs the clicks of one channel's window; answers the block
  // frames that are final.
  uint32_t run(float* w, uint32_t channel, uint64_t blockStart) {
    if (estimate(lpc, w, N, 1) != 0) return B;
    // The P samples before the block serve as the predictor's past, so e[j] belongs to w[P + j].
    lpc.ResidualPowerVector(w + P, B);
    const float* e = lpc.GetResidual();
    // Written as a negation so that a NaN maximum also leaves the block as it is.
    if (!(lpc.GetResidualMaximum() > 1e-14f)) return B;
    const uint32_t h = MA / 2;
    for (uint32_t j = 0; j < B; ++j) {
      // The averaging span is cut at the block's edges and divided by what is left of it. With MA
      // = 5, j = 10 averages entries 8 to 12, and j = 0 only entries 0 to 2.
      const uint32_t lo = j > h ? j - h : 0;
      const uint32_t hi = std::min(j + MA - h, B);
      double sum = 0.0;
      if (hi > lo) {
        const double len = double(hi - lo);
        for (uint32_t k = lo; k < hi; ++k) sum += double(e[k]) / len;
      }
      ma[j] = float(sum);
    }
    const float perc = d.noiseFloorPerc();
    // The noise floor is the k-th smallest average: a share of 0.5 with B = 1024 gives k = 512,
    // and a share of 1 is held at 1023. The selection runs on a copy because the scan below needs
    // `ma` in time order.
    const uint32_t k = std::min(uint32_t(perc * float(B)), B - 1);
    std::copy(ma.begin(), ma.end(), sorted.begin());
    std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
    const float floor = sorted[k];
    // A smaller share raises the threshold: a floor of 0.001 with a share of 0.5 and a level of 2
    // gives Z = 0.008.
    const float Z = floor / (perc * perc) * d.thresholdLevel1();
    const float C = d.thresholdLevel2() * Z;

    regions.clear();
    bool inRun = false, click = false;
    uint32_t runStart = 0;
    for (uint32_t j = 0; j < B; ++j) {
      if (!inRun) {
        if (ma[j] > Z) {
          inRun = true;
          runStart = j;
          click = false;
        }
        continue;
      }
      if (e[j] > C) click = true;
      int64_t end = -1;
      // The block's last sample closes an open run and belongs to it. Otherwise the run ends one
      // sample before the average falls back: above Z from 100 to 104, it closes at j = 105 with
      // end 104.
      if (j == B - 1)
        end = j;
      else if (!(ma[j] > Z))
        end = int64_t(j) - 1;
      if (end >= 0) {
        if (click) regions.emplace_back(runStart + P, uint32_t(end) + P);
        inRun = false;
      }
    }
    uint32_t V = B;
    // A click that reaches the block's end is analysed again at the start of
    // the next block, unless it already starts the block (nothing would move).
    if (!regions.empty() && regions.back().second == N - 1 && regions.back().first > P) {
      // With B = 1024, a click over block frames 1000 to 1023 gives V = 1000, and the next block
      // begins on the click. V is never 0 here, so the caller always advances.
      V = regions.back().first - P;
      regions.pop_back();
    }
    if (regions.empty()) return V;
    for (const auto& r : regions) {
      Ref<XDeclickerAudioSelection> s =
          makeRef<XDeclickerAudioSelection>(int32_t(channel), blockStart + (r.first - P), 0);
      s->setEnd(blockStart + (r.second - P));
      s->setOn(true);
      d.addClick(channel, s);
    }
    const uint32_t first = regions.front().first;
    const uint32_t last = regions.back().second;
    // The segment is P samples before the first click, everything up to the last one, and up to P
    // samples after it within the final frames. With P = 32 and V = 1024, a click at 132 to 141
    // gives start 100, length 74 and gap positions 32 to 41.
    const uint32_t segmentStart = first - P;
    const int64_t room = int64_t(V) + P - 1 - int64_t(last);
    const uint32_t extra = uint32_t(std::clamp<int64_t>(room, 0, P));
    const uint32_t segmentLength = last + P + 1 + extra - first;
    gaps.clear();
    for (const auto& r : regions)
      for (uint32_t i = r.first; i <= r.second; ++i) gaps.push_back(i - segmentStart);
    repairGap(lpc, noise, w, N, P, segmentStart, segmentLength, gaps, d.estimateAndMaximizeCycleLength());
    return V;
  }
};

}  // namespace

uint64_t XAudioFileProcessor::doAnalizeAndRepair(XDeclicker* declicker, File out) {
  XProcessorRun run;
  try {
    ThrowIf(!declicker || !out.given(), kCXErrNilP);
    Ref<XAudioFile> file = declicker->audioFile();
    // `in` stores a raw pointer, so the Ref above must live as long as it does.
    const File in(file.get());
    ThrowIf(!in.given(), kCXErrNilP);
    const uint32_t channels = in.numOfChannels();
    Ref<XAudioSelection> sel = declicker->audioSelection();
    const XProcessorRange r = XProcessorRange::of(in, sel.get());
    r.checkCode(channels);
    // Leaves before the destination is opened, so an empty range does not touch it.
    if (r.length == 0) return 0;
    const uint32_t P = declicker->maxOrder();
    const uint32_t B = declicker->blockFrames();
    ThrowIf(B == 0, kCXErrAsrt);
    const uint32_t N = B + P;
    const int64_t numOfBlocks = int64_t(r.length / B);

    CLPCContext lpc;
    OSStatus s = lpc.Initialization(P, N, 0.001f);
    ThrowIf(s != 0, s);
    // A run repeats bit for bit: its own generator, seeded with 0.
    LPCNoiseGenerator noise = perturbation(N);
    Detector detector(*declicker, lpc, noise);
    DeclickWork work(channels, P, B + 2 * P);

    run.start(numOfBlocks, "Processing Declicker...");
    // The history comes from before the selection, so its first frames are predicted from real
    // audio where the file has any.
    work.readHistory(in, r.start);
    XProcessorBlocks::begin(out);

    uint64_t at = r.start;
    uint64_t p = 0;
    uint64_t written = 0;
    for (;;) {
      const uint32_t want = p + B < r.length ? B : uint32_t(r.length - p);
      const uint32_t got = work.read(in, at, P, want);
      const bool full = p + B < r.length && got == want;
      // The detector needs B frames, so a short last block is filled up with the frames that
      // follow it, or zeros past the file's end. They serve as context and are not written.
      if (!full && got < B) work.read(in, at + got, P + got, B - got);
      uint32_t held = 0;
      for (uint32_t c = 0; c < channels; ++c) {
        if (r.code >= 0 && uint32_t(r.code) != c) continue;
        const uint32_t V = detector.run(work.channels[c].data(), c, at);
        // All channels advance together, so the one with the fewest final frames decides how many
        // are written.
        held = std::max(held, B - V);
      }
      const uint32_t n = full ? B - held : std::min(B - held, got);
      if (n > 0) {
        work.write(out, P, n);
        written += n;
        run.update(std::min<int64_t>(int64_t(written / B), numOfBlocks));
        at += n;
        p += n;
        // The history is taken from the repaired samples, while the frames held back are read
        // again from the file. The two ranges overlap when n is below P, hence memmove.
        for (auto& ch : work.channels) std::memmove(ch.data(), ch.data() + n, P * sizeof(float));
      }
      // The last frames can need another pass: with B = 1024, got = 300 and held = 800, only 224
      // are written and 76 remain.
      if (!(full || n < got)) break;
    }
    s = out.endWriting(written);
    ThrowIf(s != 0, s);
    return written;
  } catch (const CXException& e) {
    ReportError("CXAudioFile::DoDeclicker() failed", e.GetCode());
    return 0;
  }
}

uint64_t XAudioFileProcessor::doRepair(XDeclicker* declicker, File out) {
  XProcessorRun run;
  try {
    ThrowIf(!declicker || !out.given(), kCXErrNilP);
    Ref<XAudioSelection> sel = declicker->audioSelection();
    if (!sel || sel->length() == 0) return 0;
    Ref<XAudioFile> file = declicker->audioFile();
    const File in(file.get());
    ThrowIf(!in.given(), kCXErrNilP);
    const uint32_t channels = in.numOfChannels();
    const int32_t code = sel->channelCode();
    // A throwaway range, built only to have the channel code checked.
    XProcessorRange{0, 0, code}.checkCode(channels);
    const uint64_t s0 = sel->start();
    const uint32_t L = uint32_t(sel->length());
    const uint32_t P = declicker->maxOrder();
    const uint32_t B = declicker->blockFrames();
    uint32_t W = 0, rs = 0;
    uint64_t windowStart = s0;
    if (uint64_t(L) + P <= B) {
      W = B;
      // Centres the gap in the block: B = 1024, P = 32 and L = 92 give half = 450, so a gap at
      // frame 10000 has its window start at 9550 and rs = 482. At frame 100, the window starts at
      // 0 and rs = 132.
      const uint32_t half = (B - L - P) / 2;
      // Near the file's start the window begins at frame 0 and the gap
      // stays where it is.
      const uint32_t before = uint32_t(std::min<uint64_t>(s0, half));
      windowStart = s0 - before;
      rs = P + before;
    } else {
      // A gap too long for the block gets a window of its own, starting at the gap, with at least
      // P frames behind it and rounded up to a multiple of 4: L = 1001 and P = 32 give 1036.
      W = (L + P + 3) / 4 * 4;
      rs = P;
    }
    const uint32_t re = rs + L;
    const uint32_t N = P + W;

    CLPCContext lpc;
    OSStatus s = lpc.Initialization(P, N, 0.001f);
    ThrowIf(s != 0, s);
    LPCNoiseGenerator noise = perturbation(N);
    DeclickWork work(channels, P, 2 * P + W);
    work.readHistory(in, windowStart);
    XProcessorBlocks::begin(out);
    run.start(int64_t(L), "Processing Declicker...");
    work.read(in, windowStart, P, W);
    std::vector<uint32_t> gaps(L);
    for (uint32_t i = 0; i < L; ++i) gaps[i] = P + i;
    // P known samples, the gap, then P known samples; both window layouts leave at least P behind
    // the gap.
    const uint32_t segmentLength = P + L + std::min(N - re, P);
    for (uint32_t c = 0; c < channels; ++c) {
      if (code >= 0 && uint32_t(code) != c) continue;
      repairGap(lpc, noise, work.channels[c].data(), N, P, rs - P, segmentLength, gaps,
                declicker->estimateAndMaximizeCycleLength());
    }
    // Only the gap's L frames go out, not the context around them.
    work.write(out, rs, L);
    run.update(int64_t(L));
    s = out.endWriting(L);
    ThrowIf(s != 0, s);
    return L;
  } catch (const CXException& e) {
    ReportError("CXAudioFile::DoRepair() failed", e.GetCode());
    return 0;
  }
}
