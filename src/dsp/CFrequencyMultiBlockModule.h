#pragma once
// A uniformly partitioned response of several blocks per channel, with a
// frequency-domain delay line of partial sums: block j of the response
// reaches the output j calls after the input window that excites it.

#include <memory>

#include "dsp/CConvolverModule.h"
#include "dsp/CRealFFT.h"

class CFrequencyMultiBlockModule : public CConvolverModule {
public:
  CFrequencyMultiBlockModule(uint16_t channels, uint32_t blockSize, uint32_t numOfBlocks, float gain);
  ~CFrequencyMultiBlockModule() override;

  OSStatus Initialization() override;
  void SetFilterBlock(uint32_t k, const float* const* buffers, uint32_t offset) override;
  void ProcessBlock(const float* const* in, float* const* out, uint32_t inOffset, uint32_t outOffset,
                    bool accumulate) override;
  void ClearHistory() override;
  void ReleaseBuffers() override;

  int32_t GetRingIndex() const { return ring_; }

private:
  struct Spectrum {
    AlignedFloats re, im;
  };
  struct Channel {
    std::unique_ptr<Spectrum[]> filters;
    std::unique_ptr<Spectrum[]> sums;
  };
  std::unique_ptr<Channel[]> ch_;
  CRealFFT fft_;
  int32_t ring_ = 0;
  AlignedFloats workRe_, workIm_;
  AlignedFloats time_;
};
