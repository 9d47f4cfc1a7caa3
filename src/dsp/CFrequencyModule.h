/*
 * Filter and product spectra are held per channel, while the FFT, the work spectrum and the time
 * buffer are shared, which is why the channels are processed one after another.
 */
#pragma once
// One impulse-response block per channel, convolved by overlap-save.

#include <memory>

#include "dsp/CConvolverModule.h"
#include "dsp/CRealFFT.h"

class CFrequencyModule : public CConvolverModule {
public:
  CFrequencyModule(uint16_t channels, uint32_t blockSize, float gain);
  ~CFrequencyModule() override;

  OSStatus Initialization() override;
  // k is ignored, because the module holds a single block.
  void SetFilterBlock(uint32_t k, const float* const* buffers, uint32_t offset) override;
  void ProcessBlock(const float* const* in, float* const* out, uint32_t inOffset, uint32_t outOffset,
                    bool accumulate) override;
  void ClearHistory() override;
  void ReleaseBuffers() override;

private:
  struct Channel {
    AlignedFloats filterRe, filterIm, outRe, outIm;
  };
  std::unique_ptr<Channel[]> ch_;
  CRealFFT fft_;
  AlignedFloats workRe_, workIm_;
  AlignedFloats time_;  // 2B samples
};
