/*
 * Feeds the first input channel through two chains of all-pass stages in series, chainA_ for the
 * first output and chainB_ for the second; their delays drift apart from stage to stage, so the
 * two outputs differ. Initialize builds the stages under the lock, and Process holds that lock for
 * the whole block because ProcessSample takes none. blockLimit_ ties the two together: it is
 * nonzero only once every stage in use exists.
 */
#include "dsp/CAllPassReverb.h"

#include <cmath>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/NumericRoutines.h"
#include "dsp/ReverbLines.h"

CAllPassReverb::CAllPassReverb() { GeneratePrimes(primes_, kNumOfPrimes); }

CAllPassReverb::~CAllPassReverb() { Release(); }

OSStatus CAllPassReverb::Initialize(float sampleRate) {
  Release();
  return BuildGuarded(
      " CAllPassReverb::Initialize FAILED",
      [&] {
        CXLocker lock(*this);
        ThrowIf(!(sampleRate > 0.0f), kCXErrAsrt);
        ThrowIf(!std::isfinite(sampleRate), kCXErrParam);
        sampleRate_ = sampleRate;
        const uint32_t stages = uint32_t(2 * numOfStagePairs_);
        int32_t msA = 100, msB = 100;
        uint32_t framesA[kNumOfStages], framesB[kNumOfStages];
        for (uint32_t k = 0; k < stages; ++k) {
          // Both chains start at 100 ms and shrink, B a little faster. Truncation to whole
          // milliseconds gives A 100, 91, 83 and B 100, 89, 79.
          if (k > 0) {
            msA = static_cast<int32_t>(float(msA) * 0.91700405f);
            msB = static_cast<int32_t>(double(float(msB) * 0.91700405f) * 0.98);
          }
          // Milliseconds become frames, 100 ms at 44100 Hz being 4410, and then a prime from the
          // table. Prime lengths keep the echoes of different stages from falling on the same
          // frames.
          framesA[k] = reverblines::PrimeAbove(primes_, kNumOfPrimes, double(msA) * sampleRate / 1000.0);
          framesB[k] = reverblines::PrimeAbove(primes_, kNumOfPrimes, double(msB) * sampleRate / 1000.0);
        }
        for (uint32_t k = 0; k < stages; ++k) {
          const struct {
            std::unique_ptr<CAllPassDelay>& stage;
            uint32_t frames, longest;
          } both[2] = {{chainA_[k], framesA[k], framesA[0]}, {chainB_[k], framesB[k], framesB[0]}};
          for (const auto& s : both) {
            // Gain for a 60 dB fall in 2 seconds: a 100 ms stage gets 10^-0.15, about 0.71, and
            // shorter stages get gains nearer 1.
            const double gain = std::pow(10.0, -3.0 * double(s.frames) / (2.0 * double(sampleRate)));
            s.stage = std::make_unique<CAllPassDelay>();
            const OSStatus status = s.stage->Initialize(static_cast<float>(gain), float(s.frames), float(s.longest));
            ThrowIf(status != 0, status);
          }
        }
        // Set last, so a build that throws midway leaves the 0 stored by the Release above.
        blockLimit_ = 8192;
      },
      [this] { Release(); });
}

// Same law as in Initialize with the given seconds in place of 2. It changes existing stages only,
// and Initialize returns to the 2 second gains, so call this again after each rebuild. Zero is
// refused because it is the divisor.
OSStatus CAllPassReverb::SetDecay(float seconds) {
  if (seconds == 0.0f) return kCXErrParam;
  for (auto* chain : {chainA_, chainB_})
    for (uint32_t k = 0; k < kNumOfStages; ++k)
      if (chain[k])
        chain[k]->SetGain(
            static_cast<float>(std::pow(10.0, -3.0 * chain[k]->GetDelay() / (double(sampleRate_) * seconds))));
  return 0;
}

OSStatus CAllPassReverb::ClearHistory() {
  CXLocker lock(*this);
  for (auto* chain : {chainA_, chainB_})
    for (uint32_t k = 0; k < kNumOfStages; ++k)
      if (chain[k]) chain[k]->ClearHistory();
  return 0;
}

OSStatus CAllPassReverb::Release() {
  CXLocker lock(*this);
  for (uint32_t k = 0; k < kNumOfStages; ++k) {
    chainA_[k].reset();
    chainB_[k].reset();
  }
  blockLimit_ = 0;
  return 0;
}

// The accumulate flag is ignored: the output is overwritten with the reverberated signal alone.
// Outputs past the second are not written.
OSStatus CAllPassReverb::Process(const float* const* in, float* const* out, uint32_t channels, uint32_t frames, bool,
                                 void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    if (channels == 0) return 0;
    ThrowIf(!in[0] || !out[0] || (channels > 1 && !out[1]), kCXErrParam);
    // The audio thread never waits: while the chains are rebuilt, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      for (uint32_t c = 0; c < channels && c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i) out[c][i] = 0.0f;
      return 0;
    }
    // Before a successful Initialize the limit is 0, so the loop below does not run and the null
    // stages are never reached.
    if (frames > blockLimit_) {
      DebugPrint("CAllPassReverb::Process: %u frames, limited to %u\n", frames, blockLimit_);
      frames = blockLimit_;
    }
    const uint32_t stages = uint32_t(2 * numOfStagePairs_);
    for (uint32_t n = 0; n < frames; ++n) {
      // Copied before either output is written, so an output may share the input buffer and chain
      // B still gets the dry sample.
      const float x = in[0][n];
      float a = x;
      for (uint32_t k = 0; k < stages; ++k) a = chainA_[k]->ProcessSample(a);
      if (channels > 1) {
        float b = x;
        for (uint32_t k = 0; k < stages; ++k) b = chainB_[k]->ProcessSample(b);
        out[1][n] = b;
      }
      out[0][n] = a;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CAllPassReverb::Process", e.GetCode());
    return e.GetCode();
  }
}
