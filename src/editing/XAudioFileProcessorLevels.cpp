// Normalisation, the normalisation factor and the statistics of a selection.

#include <cmath>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XAudioSelection.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XProcessorBlocks.h"
#include "editing/XProcessorRun.h"

namespace {

using File = XAudioFileProcessor::File;
constexpr uint32_t kBlock = XAudioFileProcessor::kBlockFrames;

// One pass over the range: the largest magnitude of the processed channels.
double findPeak(const File& in, XAudioFileBuffers* b, const XProcessorRange& r, XProcessorRun& run) {
  // The seeds sit at the wrong ends so that the first block read replaces them. Even samples all
  // below -1.0 come out right: hi stays at -1.0, but lo goes further down and wins in the final
  // comparison. If no block is delivered, the result is 1.0, so an empty range does not count as
  // silent.
  float hi = -1.0f;
  float lo = 1.0f;
  XProcessorBlocks::run(in, nullptr, b, nullptr, r.start, r.length, run, [&](uint32_t got, uint64_t) {
    for (uint32_t c = 0; c < b->numOfChannels(); ++c) {
      // A negative code measures all channels together; otherwise the code is the index of the
      // single channel to measure. The gain pass in normalizeTo selects channels by the same test,
      // and the two must stay in step.
      if (r.code >= 0 && uint32_t(r.code) != c) continue;
      float mn = 0, mx = 0;
      XNumericalUtilities::bufferMinMax(b->bufferArray()[c], got, &mn, &mx);
      hi = XNumericalUtilities::maxFloat(hi, mx);
      lo = XNumericalUtilities::minFloat(lo, mn);
    }
  });
  // With hi at 0.25 and lo at -0.5 the answer is 0.5.
  return std::max(std::fabs(double(hi)), std::fabs(double(lo)));
}

}  // namespace

OSStatus XAudioFileProcessor::normalize(File in, File out, const XAudioSelection* selection) {
  return normalizeTo(in, out, selection, 1.0);
}

// Reads the range twice: findPeak measures it, then a second pass scales and writes it. One gain
// is used for all processed channels, which keeps their balance. With a peak of 0.25 and newPeak
// 0.5 the gain is 2.0.
OSStatus XAudioFileProcessor::normalizeTo(File in, File out, const XAudioSelection* selection, double newPeak) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t channels = in.numOfChannels();
    ThrowIf(channels != out.numOfChannels(), kCXErrParam);
    const XProcessorRange r = XProcessorRange::of(in, selection);
    r.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    // The block count is taken over twice the length because both passes report to the same run.
    run.start(int64_t((2 * r.length) / kBlock) + 1, "Normalizing...");
    const double peak = findPeak(in, b.get(), r, run);
    // A zero peak would make the gain a division by zero. Leaving here, before begin(out), also
    // means a silent selection never starts the destination.
    ThrowIf(peak == 0.0, kSilentSelection);
    const float gain = float(newPeak / peak);
    XProcessorBlocks::begin(out);
    // The same buffers serve as input and output, so the gain is applied in place between read and
    // write. Channels not selected by the code pass through unchanged and are still written.
    const uint64_t written =
        XProcessorBlocks::run(in, &out, b.get(), b.get(), r.start, r.length, run, [&](uint32_t got, uint64_t) {
          for (uint32_t c = 0; c < channels; ++c)
            if (r.code < 0 || uint32_t(r.code) == c)
              XNumericalUtilities::applyGainToMonoBuffer(b->bufferArray()[c], got, gain);
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor normalizeTo", e.GetCode());
    return e.GetCode();
  }
}

// Answers the factor that would bring the peak to 1.0, so a peak of 0.5 gives 2.0. There is no
// status to return: silence answers 0.0, and other failures answer 1.0, which leaves the level
// alone if used as a gain.
float XAudioFileProcessor::normFactor(File file, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!file.given() || !selection, kCXErrParam);
    const uint32_t channels = file.numOfChannels();
    const XProcessorRange r = XProcessorRange::of(file, selection);
    r.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    run.start(int64_t(r.length / kBlock) + 1, "Processing...");
    const double peak = findPeak(file, b.get(), r, run);
    ThrowIf(peak == 0.0, kSilentSelection);
    return float(1.0 / peak);
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor normFactor", e.GetCode());
    return e.GetCode() == kSilentSelection ? 0.0f : 1.0f;
  }
}

OSStatus XAudioFileProcessor::statistics(File file, const XAudioSelection* selection, XAudioFileStatistcs* prms) {
  XProcessorRun run;
  try {
    ThrowIf(!file.given() || !selection || !prms, kCXErrParam);
    const uint32_t channels = file.numOfChannels();
    const XProcessorRange r = XProcessorRange::of(file, selection);
    r.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    run.start(int64_t(r.length / kBlock) + 1, "Computing Statistics...");
    const uint32_t first = r.code >= 0 ? uint32_t(r.code) : 0;
    const uint32_t last = r.code >= 0 ? uint32_t(r.code) + 1 : channels;
    float hi = -1.0f, lo = 1.0f;
    uint64_t hiAt = 0, loAt = 0;
    double squares = 0.0;
    uint64_t clips = 0;
    // A clip run is a run within one channel: each channel remembers whether
    // its previous sample was clipped.
    std::vector<char> previousClipped(channels, 0);
    XProcessorBlocks::run(file, nullptr, b.get(), nullptr, r.start, r.length, run, [&](uint32_t got, uint64_t at) {
      // Peak positions are kept relative to the start of the range; r.start is added back when the
      // result is stored.
      const uint64_t base = at - r.start;
      for (uint32_t c = first; c < last; ++c) {
        const float* p = b->bufferArray()[c];
        double sq = 0.0;
        char prev = previousClipped[c];
        for (uint32_t i = 0; i < got; ++i) {
          const float s = p[i];
          if (s > hi) {
            hi = s;
            // Only a strictly greater sample moves the peak, so within one channel the earliest
            // occurrence is kept.
            hiAt = base + i;
          } else if (s == hi && base + i < hiAt) {
            // Channels are scanned one after another within a block, so a later channel may hold
            // the same peak at an earlier frame. If channel 0 reaches 0.8 at frame 300 and channel
            // 1 at frame 120, the position moves back to 120.
            hiAt = base + i;
          }
          if (s < lo) {
            lo = s;
            loAt = base + i;
          } else if (s == lo && base + i < loAt) {
            loAt = base + i;
          }
          sq += double(s) * double(s);
          const char clipped = std::fabs(s) >= 1.0f;
          // Counts a clipped sample only when the one before it was clipped too: a lone clipped
          // sample adds nothing, three in a row add two. The flag is carried to the next block, so
          // a run across a block boundary is counted in full.
          if (clipped && prev) ++clips;
          prev = clipped;
        }
        previousClipped[c] = prev;
        squares += sq;
      }
    });
    // The number of samples measured, over all channels included. It is zero for an empty range,
    // hence the length tests before the divisions below.
    const double n = double(r.length) * double(last - first);
    // Equal magnitudes report the maximum; the minimum is chosen only when strictly larger, and it
    // keeps its negative sign.
    const bool minWins = std::fabs(lo) > std::fabs(hi);
    prms->setFirstPeakValue(minWins ? lo : hi);
    prms->setFirstPeakValuePosition(r.start + (minWins ? loAt : hiAt));
    prms->setRms(r.length == 0 ? 0.0 : std::sqrt(squares / n));
    prms->setNumOfClips(clips);
    prms->setClipsRatio(r.length == 0 ? 0.0 : double(clips) / n);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor statistics", e.GetCode());
    return e.GetCode();
  }
}
