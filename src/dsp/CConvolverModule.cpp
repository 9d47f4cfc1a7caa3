/*
 * Derives the transform sizes and output scale that concrete convolvers share from the block size
 * and gain.
 */
#include "dsp/CConvolverModule.h"

namespace {
// Bits needed to hold v. For a power of two B this is log2(2B): 512 gives 10.
int32_t BitCount(uint32_t v) {
  int32_t n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}
}  // namespace

CConvolverModule::CConvolverModule(uint16_t channels, uint32_t blockSize, uint32_t numOfBlocks, float gain)
    : channels_(channels),
      numOfBlocks_(int32_t(numOfBlocks)),
      blockSize_(int32_t(blockSize)),
      fftSize_(int32_t(2 * blockSize)),
      outputLength_(int32_t(blockSize)),
      gain_(gain),
      halfBlock_(int32_t(blockSize / 2)),
      spectrumLength_(int32_t(blockSize)),
      log2FFTSize_(BitCount(blockSize)) {}

// A gain of 1 with B = 512 gives 0.25 / 1024.
void CConvolverModule::ComputeScale() { scale_ = float(double(gain_) * 0.25 / double(fftSize_)); }
