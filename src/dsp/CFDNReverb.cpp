/*
 * Turns a mono signal into a reverberation tail by recirculating it through three delay lines.
 * Each sample, the previous outputs of the lines are mixed by the matrix, joined by the input,
 * delayed, damped and diffused, and then become both the output and the next feedback. Setup and
 * teardown hold the object's lock while the audio path only tries it. A block limit of zero marks
 * a network that is not built.
 */
#include "dsp/CFDNReverb.h"

#include <algorithm>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/NumericRoutines.h"
#include "dsp/ReverbLines.h"

static_assert(CFDNReverb::kNumOfLines == 3, "the shared line set-up makes three lines");

CFDNReverb::CFDNReverb() {
  GeneratePrimes(primes_, kNumOfPrimes);
  SetDecay(0.5f);
}

CFDNReverb::~CFDNReverb() { Release(); }

OSStatus CFDNReverb::SetDecay(float decay) {
  // Written as a negated range test so that NaN is refused as well.
  if (!(decay >= 0.0f && decay <= 1.0f)) return kCXErrParam;
  {
    CXLocker lock(*this);
    // The rows have unit length, 4/9 + 4/9 + 1/9 = 1, and are mutually orthogonal, for example ab
    // + aa + ab = -2/9 + 4/9 - 2/9 = 0. The mixing therefore keeps energy constant, and decay
    // alone sets the loss per pass.
    const double a = 2.0 / 3.0, b = -1.0 / 3.0;
    const double m[kNumOfLines][kNumOfLines] = {{a, a, b}, {b, a, a}, {a, b, a}};
    for (uint32_t i = 0; i < kNumOfLines; ++i)
      for (uint32_t k = 0; k < kNumOfLines; ++k) matrix_[i][k] = static_cast<float>(double(decay) * m[i][k]);
  }
  // Diffusion follows decay from 0.55 to 0.65, so a decay of 0.5 gives 0.60. This replaces a gain
  // set earlier through SetDiffusion.
  SetDiffusion(static_cast<float>(0.55 + double(decay) * (0.65 - 0.55)));
  return 0;
}

OSStatus CFDNReverb::SetHFDamping(float cutoff) { return reverblines::SetDamping(dampers_, cutoff); }

OSStatus CFDNReverb::SetDiffusion(float gain) { return reverblines::SetDiffusion(diffusers_, gain); }

OSStatus CFDNReverb::Initialize(float sampleRate, float shortestMs, float longestMs) {
  Release();
  return BuildGuarded(
      "CFDNReverb::Initialize FAILED",
      [&] {
        CXLocker lock(*this);
        uint32_t frames[kNumOfLines];
        reverblines::SetUpLines(primes_, kNumOfPrimes, sampleRate, shortestMs, longestMs, frames, lines_, dampers_,
                                diffusers_);
        sampleRate_ = sampleRate;
        // Set last: if the build throws earlier, the limit stays at the zero left by Release, and
        // Process then touches none of the line pointers.
        blockLimit_ = 8192;
      },
      [this] { Release(); });
}

OSStatus CFDNReverb::SetDelayLinesRange(float shortestMs, float longestMs) {
  try {
    CXLocker lock(*this);
    reverblines::SetLineDelays(primes_, kNumOfPrimes, sampleRate_, shortestMs, longestMs, lines_, diffusers_);
    return 0;
  } catch (const CXException& e) {
    ReportError(" CPAllPassReverb::SetDelayLinesRange", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CFDNReverb::ClearHistory() {
  CXLocker lock(*this);
  reverblines::ClearLines(lines_, dampers_, diffusers_);
  for (float& o : lineOutputs_) o = 0.0f;
  return 0;
}

OSStatus CFDNReverb::Release() {
  CXLocker lock(*this);
  reverblines::ReleaseLines(lines_, dampers_, diffusers_);
  blockLimit_ = 0;
  return 0;
}

OSStatus CFDNReverb::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    // The audio thread never waits: while the network is rebuilt, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
      return 0;
    }
    if (frames > blockLimit_) {
      DebugPrint("CFDNReverb::Process: %u frames, limited to %u\n", frames, blockLimit_);
      frames = blockLimit_;
    }
    float* o = lineOutputs_;
    for (uint32_t n = 0; n < frames; ++n) {
      const float x = in[n];
      // The new outputs wait here until all three lines have run, so that every line is fed from
      // the previous sample's outputs and the order of the lines does not matter.
      float a[kNumOfLines];
      for (uint32_t i = 0; i < kNumOfLines; ++i) {
        const float v = inputGains_[i] * x + matrix_[i][0] * o[0] + matrix_[i][1] * o[1] + matrix_[i][2] * o[2];
        const float d = lines_[i]->Tick(v);
        const float l = static_cast<float>(dampers_[i]->ProcessSample(d));
        a[i] = diffusers_[i]->ProcessSample(l);
      }
      float y = accumulate ? out[n] : 0.0f;
      for (uint32_t i = 0; i < kNumOfLines; ++i) {
        // The output gains sum to zero, 0.25 - 0.5 + 0.25, so whatever the three lines have in
        // common cancels.
        y += outputGains_[i] * a[i];
        o[i] = a[i];
      }
      out[n] = y;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CFDNReverb::Process", e.GetCode());
    return e.GetCode();
  }
}
