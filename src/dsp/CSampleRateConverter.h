#pragma once
// Converts between two sample rates in the ratio L/M with a polyphase FIR: a
// Kaiser-windowed sinc split into L strips, one dot product per output frame
// and channel, several outputs at a time. Rates that share only a small
// divisor (44100 and 32663 Hz) would need a kernel too long to hold: there
// the sinc is tabulated at up to kInterpolatedPhases steps of an input frame
// and each output's strip is interpolated between the two nearest, the
// phases still advancing exactly by M/L.
// Push mode (Process) or pull mode (Give, from a source); the filter delay is
// compensated, so output 0 corresponds to input 0, and after SetEndOfInput
// the tail runs until the output reaches the end of the input.

#include <cstdint>
#include <memory>

#include "dsp/CAlgorithmNotInPlace.h"
#include "dsp/CBlockCircularBuffer.h"
#include "dsp/CSampleGiver.h"

class CSampleRateConverter : public CAlgorithmNotInPlace, public CSampleGiver {
public:
  struct PhaseEntry {
    const float* strip;
    uint32_t advance;
    uint32_t tailLimit;
  };

  // Longest kernel held whole; longer designs are interpolated.
  static constexpr uint32_t kMaxKernelLength = 1u << 22;
  static constexpr uint32_t kInterpolatedPhases = 2048;

  // The caller owns the result; none on failure.
  static CSampleRateConverter* MakeConverter(uint16_t channels, uint32_t L, uint32_t M, uint32_t inputRate,
                                             CSampleGiver* source, float attenuation, float width);
  // The K = 2N + 1 taps a design asks for; 0 when it yields no kernel or one
  // longer than kMaxKernelLength.
  static uint32_t KaiserSincKernelLength(uint32_t L, uint32_t rate, float attenuation, float width);
  // N of a design of 2N + 1 taps; 0 when it yields no kernel.
  static uint64_t KaiserSincHalfLength(uint32_t L, uint32_t rate, float attenuation, float width);
  // Designs K = 2N + 1 taps summing to L.
  static OSStatus DesignKaiserSincKernel(uint32_t L, uint32_t M, uint32_t rate, float attenuation, float width,
                                         std::unique_ptr<float[]>& kernel, uint32_t& length);
  static float KaiserWindowValue(float x, float N, float beta, float i0Beta);
  static float BesselI0(float y);

  CSampleRateConverter() = default;
  ~CSampleRateConverter() override;

  using CAlgorithmNotInPlace::Process;
  OSStatus ClearHistory() override;
  uint32_t GetLatency() override;
  OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out, uint32_t outFrames,
                   uint32_t& framesProduced, bool accumulate, void* prms) override;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& framesProduced,
                   bool accumulate, void* prms) override;

  virtual OSStatus Initialization(uint16_t channels, uint32_t L, uint32_t M, const float* kernel, uint32_t kernelLength,
                                  CSampleGiver* source);
  // The design of MakeConverter with interpolated strips, for any kernel length.
  OSStatus InitializationInterpolated(uint16_t channels, uint32_t L, uint32_t M, uint32_t rate, float attenuation,
                                      float width, CSampleGiver* source);
  bool IsInterpolated() const { return interpolated_; }
  virtual uint32_t GetLeftoverInputFrames() const { return leftover_; }
  virtual void SetEndOfInput();
  OSStatus Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                uint32_t offset) override;
  uint32_t NumOfRequiredFrames(uint32_t outputFrames) override;
  virtual void ReleaseBuffers();

  uint32_t GetKernelLength() const { return kernelLength_; }
  uint32_t GetNumOfPhases() const { return phases_; }
  uint32_t GetStripLength() const { return stripLength_; }
  uint32_t GetStartNeed() const { return startNeed_; }
  const PhaseEntry* GetPhaseTable() const { return phaseTable_.get(); }
  const CBlockCircularBuffer* GetBuffer() const { return buffer_.get(); }

private:
  // Outputs whose windows are known but not yet computed: computed together,
  // before any load that may move the windows and before Run returns.
  static constexpr uint32_t kBatch = 8;
  void ComputePending(float* const* out, bool accumulate);
  // Releases the buffers, runs the set-up and reports what it throws.
  template <class Body>
  OSStatus InitializationGuarded(Body body);
  // The phase table, the cumulative advances and the pending pointers for
  // strips of S taps whose first kernel index is C mod L.
  void SetUpPhases(uint16_t channels, uint32_t L, uint32_t M, uint64_t C, uint32_t S, CSampleGiver* source);
  OSStatus Run(const float* const* in, uint32_t inFrames, float* const* out, uint32_t outFrames, uint32_t offset,
               bool accumulate, uint32_t& produced, uint32_t& consumed);

  uint16_t channels_ = 0;
  uint32_t kernelLength_ = 0;
  uint32_t phases_ = 0;
  uint32_t stripLength_ = 0;
  uint32_t startNeed_ = 0;
  std::unique_ptr<CBlockCircularBuffer> buffer_;
  AlignedFloats coefficients_;
  std::unique_ptr<PhaseEntry[]> phaseTable_;
  std::unique_ptr<uint32_t[]> cumulative_;
  const float* pendingStrip_[kBatch] = {};
  const float* pendingStereo_[kBatch] = {};  // the interleaved windows of two channels
  uint32_t pendingIndex_[kBatch] = {};
  std::unique_ptr<const float*[]> pendingWindow_;  // channel c, output i at c * kBatch + i
  uint32_t pending_ = 0;
  bool wide_ = false;  // two channels through the 8-wide stereo routine
  // For it, phases 8j ... 8j + 7 interleaved four taps at a time, so that a
  // group of eight outputs reads one run of coefficients.
  AlignedFloats groupCoefficients_;
  uint32_t pendingPhase_ = 0;  // phase of the first pending output
  // Interpolated strips: phase p lies at tabulated strip interpAt_[p] plus
  // interpFraction_[p] of the way to the next; the strips of the pending
  // outputs are made in interpStrips_.
  bool interpolated_ = false;
  uint32_t interpPhases_ = 0;
  std::unique_ptr<uint32_t[]> interpAt_;
  std::unique_ptr<float[]> interpFraction_;
  AlignedFloats interpStrips_;
  int32_t need_ = 0;
  int32_t phase_ = 0;
  uint32_t leftover_ = 0;
};
