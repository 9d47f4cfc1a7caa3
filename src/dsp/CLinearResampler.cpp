/*
 * Interpolates linearly between neighbouring input frames, in two modes with separate phases and
 * histories. In the block mode Process calls Resample, which derives the step from the two frame
 * counts and walks a position from the kept frame, through the block, to a hold on its last frame.
 * In the step mode the caller gives the step, asks FramesToReadByStep how many inputs to fetch,
 * then passes them to ResampleByStep with the same step and output count. Initialize must come
 * first, as interpolation covers only channels that have history.
 */
#include "dsp/CLinearResampler.h"

#include <algorithm>
#include <cmath>

#include "core/DebugSinks.h"
#include "core/ReportError.h"

OSStatus CLinearResampler::Initialize(uint32_t channels) {
  try {
    ThrowIf(channels == 0, kCXErrParam);
    // Both arrays exist before either member changes, so a failed allocation leaves the former
    // state whole.
    std::unique_ptr<float[]> h(new float[channels]());
    std::unique_ptr<float[]> h2(new float[2 * size_t(channels)]());
    history_ = std::move(h);
    stepHistory_ = std::move(h2);
    historyChannels_ = channels;
    phase_ = 0.0;
    // Index 2 is in[0] of the coming block, so the first output does not come from the zeroed
    // history.
    stepPhase_ = 2.0;
    return 0;
  } catch (const CXException& e) {
    ReportError("CLinearResampler::Initialize", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("CLinearResampler::Initialize", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus CLinearResampler::ClearHistory() {
  CXLocker lock(*this);
  phase_ = 0.0;
  for (uint32_t c = 0; c < historyChannels_; ++c) history_[c] = 0.0f;
  ResetStep();
  return 0;
}

void CLinearResampler::ResetStep() {
  stepPhase_ = 2.0;
  for (uint32_t c = 0; c < 2 * historyChannels_; ++c) stepHistory_[c] = 0.0f;
}

uint32_t CLinearResampler::FramesToReadByStep(uint32_t outFrames, double step) const {
  if (outFrames == 0 || !(step > 0.0)) return 0;
  // The last output at s needs the frames s and s + 1 of the sequence that
  // starts two frames before the block.
  const double last = stepPhase_ + double(outFrames - 1) * step;
  // Index k + 1 is in[k - 1], so reaching it takes k inputs. With phase 2, step 1.5 and 4 outputs
  // the last position is 6.5: 6 inputs, up to in[5].
  return last < 0.0 ? 0 : static_cast<uint32_t>(std::floor(last));
}

uint32_t CLinearResampler::ResampleByStep(const float* const* in, uint16_t channels, uint32_t nIn, float* const* out,
                                          uint32_t nOut, double step) {
  if (nOut == 0 || !(step > 0.0)) return 0;
  uint32_t nc = std::min<uint32_t>(channels, historyChannels_);
  if (!in || !out) nc = 0;
  const double p0 = stepPhase_;
  // The sequence is h0, h1, in[0] ... in[nIn - 1]; its last index is nIn + 1.
  const double lastIndex = double(nIn) + 1.0;
  for (uint32_t c = 0; c < nc; ++c) {
    const float h0 = stepHistory_[2 * c], h1 = stepHistory_[2 * c + 1];
    const float* x = in[c];
    auto at = [&](uint64_t k) -> float { return k == 0 ? h0 : k == 1 ? h1 : x[k - 2]; };
    float* y = out[c];
    for (uint32_t i = 0; i < nOut; ++i) {
      const double s = p0 + double(i) * step;
      if (s >= lastIndex) {
        // With no input lastIndex is 1, so h1 is held and x is never read.
        y[i] = at(uint64_t(lastIndex));
        continue;
      }
      const auto k = static_cast<uint64_t>(s);
      const double f = s - double(k);
      const float a = at(k), b = at(k + 1);
      y[i] = static_cast<float>(double(a) + (double(b) - double(a)) * f);
    }
    if (nIn >= 2) {
      stepHistory_[2 * c] = x[nIn - 2];
      stepHistory_[2 * c + 1] = x[nIn - 1];
    } else if (nIn == 1) {
      stepHistory_[2 * c] = h1;
      stepHistory_[2 * c + 1] = x[0];
    }
  }
  // Rebases the position onto the two frames just kept. At phase 2 and step 0.5, one output takes
  // 2 inputs and leaves 0.5, halfway between those two, so a single kept frame would not do.
  // Surplus input could put the result before the kept frames; it then becomes 0, the older one.
  const double next = p0 + double(nOut) * step - double(nIn);
  stepPhase_ = next > 0.0 ? next : 0.0;
  return nOut;
}

namespace {
inline void Put(float* out, uint32_t i, double value, bool accumulate) {
  out[i] = accumulate ? static_cast<float>(double(out[i]) + value) : static_cast<float>(value);
}

// Outputs from i on while the position stays before the block's last frame;
// answers the next output. One frame's position and fraction serve every
// channel; N channels (N > 0) keep their pointers in registers.
template <bool Add, uint32_t N>
uint32_t interpolateFrames(const float* const* in, float* const* out, uint32_t nc, uint32_t i, uint32_t nOut,
                           double& pos, double step, double last) {
  constexpr uint32_t kSlots = N > 0 ? N : 1;
  const float* x[kSlots];
  float* y[kSlots];
  if constexpr (N > 0)
    for (uint32_t c = 0; c < N; ++c) {
      x[c] = in[c];
      y[c] = out[c];
    }
  double p = pos;
  for (; p < last && i < nOut; ++i, p += step) {
    // pos must not be negative on entry, and p < last keeps k + 1 inside the block: 4 input frames
    // give last = 3, so p = 2.67 reads frames 2 and 3.
    const uint32_t k = static_cast<uint32_t>(p);
    const double f = p - double(k);
    for (uint32_t c = 0; c < (N > 0 ? N : nc); ++c) {
      const float* xc = N > 0 ? x[c] : in[c];
      float* yc = N > 0 ? y[c] : out[c];
      const double v = double(xc[k]) + double(xc[k + 1] - xc[k]) * f;
      yc[i] = Add ? static_cast<float>(double(yc[i]) + v) : static_cast<float>(v);
    }
  }
  pos = p;
  return i;
}

template <bool Add>
uint32_t interpolateRun(const float* const* in, float* const* out, uint32_t nc, uint32_t i, uint32_t nOut, double& pos,
                        double step, double last) {
  if (nc == 2) return interpolateFrames<Add, 2>(in, out, nc, i, nOut, pos, step, last);
  if (nc == 1) return interpolateFrames<Add, 1>(in, out, nc, i, nOut, pos, step, last);
  return interpolateFrames<Add, 0>(in, out, nc, i, nOut, pos, step, last);
}

}  // namespace

uint32_t CLinearResampler::Resample(const float* const* in, uint16_t channels, uint32_t nIn, float* const* out,
                                    uint32_t nOut, bool accumulate) {
  if (nIn == 0 || nOut == 0) return 0;
  if (nIn == nOut) {
    if (in != out && in && out) {
      for (uint32_t c = 0; c < channels; ++c) {
        if (in[c] == out[c]) continue;
        if (accumulate)
          for (uint32_t i = 0; i < nIn; ++i) out[c][i] += in[c][i];
        else
          for (uint32_t i = 0; i < nIn; ++i) out[c][i] = in[c][i];
      }
    }
    // The next block starts on its own first frame and needs no history_, which this path does not
    // update.
    phase_ = 0.0;
    return nIn;
  }

  uint32_t nc = channels;
  if (historyChannels_ < nc) {
    DebugPrint("WARNING: Limiting inNumOfChannels in CLinearResampler::Process");
    nc = historyChannels_;
  }
  if (nc > 0 && (!in || !out)) nc = 0;

  double pos = phase_;
  const double step = double(nIn) / double(nOut);
  const double last = double(nIn - 1);
  uint32_t i = 0;

  // A position between -1 and 0 lies between the former block's last frame and in[c][0]; pos + 1
  // weights the latter, so -0.5 gives the midpoint.
  for (; pos < 0.0 && i < nOut; ++i, pos += step) {
    for (uint32_t c = 0; c < nc; ++c) {
      const float h = history_[c];
      const float d = in[c][0] - h;
      Put(out[c], i, double(h) + double(d) * (pos + 1.0), accumulate);
    }
  }
  // The position at the block's last frame has no frame after it.
  if (accumulate)
    i = interpolateRun<true>(in, out, nc, i, nOut, pos, step, last);
  else
    i = interpolateRun<false>(in, out, nc, i, nOut, pos, step, last);
  for (; pos <= last && i < nOut; ++i, pos += step)
    for (uint32_t c = 0; c < nc; ++c) Put(out[c], i, double(in[c][nIn - 1]), accumulate);
  if (i < nOut) {
    // The input ran out: hold the block's last frame (the bound guards rounding).
    uint32_t k = pos > 0.0 ? static_cast<uint32_t>(pos) : 0;
    if (k > nIn - 1) k = nIn - 1;
    // pos stays put during the hold, so the next block resumes from it. From phase 0, 2 inputs to
    // 4 outputs use positions 0, 0.5 and 1, hold the fourth at 1.5 and leave phase_ = -0.5; the
    // next such block runs -0.5, 0, 0.5, 1 with no hold.
    for (uint32_t j = i; j < nOut; ++j)
      for (uint32_t c = 0; c < nc; ++c) Put(out[c], j, double(in[c][k]), accumulate);
    i = nOut;
  }
  for (uint32_t c = 0; c < nc; ++c) history_[c] = in[c][nIn - 1];
  phase_ = pos - double(nIn);
  return i;
}

OSStatus CLinearResampler::Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                                   uint32_t outFrames, uint32_t& framesProduced, bool accumulate, void*) {
  const uint32_t n = Resample(in, channels, inFrames, out, outFrames, accumulate);
  framesProduced = n;
  // Resample as defined above answers at most outFrames, so this can only catch an override;
  // framesProduced already holds the count when the error returns.
  if (n > outFrames) {
    DebugPrint("\nOUT OF BOUDARIES ERROR in CLinearResampler::Process()");
    return kDSPErrTooManyFrames;
  }
  return 0;
}

OSStatus CLinearResampler::Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                   uint32_t& framesProduced, bool accumulate, void* prms) {
  return ProcessOneChannel(in, inFrames, out, outFrames, framesProduced, accumulate, prms);
}
