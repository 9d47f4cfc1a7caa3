#include "dsp/CPAllPassReverb.h"

#include <algorithm>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/NumericRoutines.h"
#include "dsp/ReverbLines.h"

static_assert(CPAllPassReverb::kNumOfLines == 3, "the shared line set-up makes three lines");

CPAllPassReverb::CPAllPassReverb() {
  GeneratePrimes(primes_, kNumOfPrimes);
  SetDecay(0.5f);
}

CPAllPassReverb::~CPAllPassReverb() { Release(); }

OSStatus CPAllPassReverb::SetDecay(float decay) {
  if (!(decay >= 0.0f && decay <= 1.0f)) return kCXErrParam;
  CXLocker lock(*this);
  decay_ = decay;
  SetDiffusion(static_cast<float>(0.45 + double(decay) * (0.55 - 0.45)));
  return 0;
}

OSStatus CPAllPassReverb::SetHFDamping(float cutoff) { return reverblines::SetDamping(dampers_, cutoff); }

OSStatus CPAllPassReverb::SetDiffusion(float gain) { return reverblines::SetDiffusion(diffusers_, gain); }

OSStatus CPAllPassReverb::Initialize(float sampleRate, float shortestMs, float longestMs) {
  Release();
  return BuildGuarded(
      "CPAllPassReverb::Initialize",
      [&] {
        CXLocker lock(*this);
        uint32_t frames[kNumOfLines];
        reverblines::SetUpLines(primes_, kNumOfPrimes, sampleRate, shortestMs, longestMs, frames, lines_, dampers_,
                                diffusers_);
        sampleRate_ = sampleRate;
        const uint32_t L = frames[0];
        fourthLine_ = std::make_unique<CDigitalDelay>();
        OSStatus s = fourthLine_->Initialize(L, L, 0.0, 0.5);
        ThrowIf(s != 0, s);
        fourthDamper_ = std::make_unique<CRCLowPassFilter>();
        s = fourthDamper_->SetFrequency(0.2);
        ThrowIf(s != 0, s);
        fourthDiffuser_ = std::make_unique<CAllPassFilter>();
        s = fourthDiffuser_->Initialize(0.5f, float(reverblines::PrimeAbove(primes_, kNumOfPrimes, L / 2)), float(L));
        ThrowIf(s != 0, s);
        blockLimit_ = 8192;
      },
      [this] { Release(); });
}

OSStatus CPAllPassReverb::SetDelayLinesRange(float shortestMs, float longestMs) {
  try {
    CXLocker lock(*this);
    reverblines::SetLineDelays(primes_, kNumOfPrimes, sampleRate_, shortestMs, longestMs, lines_, diffusers_);
    return 0;
  } catch (const CXException& e) {
    ReportError(" CPAllPassReverb::SetDelayLinesRange FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CPAllPassReverb::SetAllPassDelaysRange(float shortestMs, float longestMs) {
  try {
    CXLocker lock(*this);
    uint32_t frames[kNumOfLines];
    reverblines::LineLengths(primes_, kNumOfPrimes, sampleRate_, shortestMs, longestMs, frames);
    for (uint32_t i = 0; i < kNumOfLines; ++i) {
      ThrowIf(!diffusers_[i], kCXErrNilP);
      const double n = std::min(double(frames[i]), diffusers_[i]->GetRingLength());
      const OSStatus s = diffusers_[i]->SetDelay(n);
      ThrowIf(s != 0, s);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError(" CPAllPassReverb::SetDelayLinesRange FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CPAllPassReverb::ClearHistory() {
  CXLocker lock(*this);
  reverblines::ClearLines(lines_, dampers_, diffusers_);
  for (uint32_t i = 0; i < kNumOfLines; ++i) {
    lineStates_[i] = 0.0f;
    inputGains_[i] = 1.0f;
  }
  if (fourthLine_) fourthLine_->ClearHistory();
  if (fourthDamper_) fourthDamper_->ClearHistory();
  if (fourthDiffuser_) fourthDiffuser_->ClearHistory();
  return 0;
}

OSStatus CPAllPassReverb::Release() {
  CXLocker lock(*this);
  reverblines::ReleaseLines(lines_, dampers_, diffusers_);
  fourthLine_.reset();
  fourthDamper_.reset();
  fourthDiffuser_.reset();
  blockLimit_ = 0;
  return 0;
}

OSStatus CPAllPassReverb::Process(const float* const* in, float* const* out, uint32_t channels, uint32_t frames,
                                  bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    if (channels == 0) return 0;
    ThrowIf(!in[0] || !out[0], kCXErrParam);
    // The audio thread never waits: while the lines are rebuilt, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[0][i] = 0.0f;
      return 0;
    }
    if (frames > blockLimit_) {
      DebugPrint("CPAllPassReverb::Process: %u frames, limited to %u\n", frames, blockLimit_);
      frames = blockLimit_;
    }
    const float decay = decay_;
    for (uint32_t n = 0; n < frames; ++n) {
      const float x = in[0][n];
      float y = accumulate ? out[0][n] : 0.0f;
      for (uint32_t j = 0; j < kNumOfLines; ++j) {
        lineStates_[j] = decay * lineStates_[j] + x;
        const float d = lines_[j]->Tick(lineStates_[j]);
        const float l = static_cast<float>(dampers_[j]->ProcessSample(d));
        const float a = diffusers_[j]->ProcessSample(l);
        lineStates_[j] = a;
        y += outputGains_[j] * a;
      }
      out[0][n] = y;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CPAllPassReverb::Process", e.GetCode());
    return e.GetCode();
  }
}
