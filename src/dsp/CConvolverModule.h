#pragma once
// Arithmetic of fast convolution for the partitioned convolvers: spectra of
// impulse-response blocks per channel; a window of 2B input samples becomes B
// output samples by overlap-save with a real FFT of size 2B.

#include <cstdint>

#include "core/CXException.h"

class CConvolverModule {
public:
  CConvolverModule(uint16_t channels, uint32_t blockSize, uint32_t numOfBlocks, float gain);
  virtual ~CConvolverModule() = default;
  CConvolverModule(const CConvolverModule&) = delete;
  CConvolverModule& operator=(const CConvolverModule&) = delete;

  virtual OSStatus Initialization() = 0;
  // Loads B response samples buffers[c][offset ...] as the spectrum of block k.
  virtual void SetFilterBlock(uint32_t k, const float* const* buffers, uint32_t offset) = 0;
  // 2B input samples from in[c][inOffset] on give B output samples at out[c][outOffset].
  virtual void ProcessBlock(const float* const* in, float* const* out, uint32_t inOffset, uint32_t outOffset,
                            bool accumulate) = 0;
  virtual uint32_t GetNumOfBlocks() const { return numOfBlocks_; }
  virtual uint32_t GetBlockSize() const { return blockSize_; }
  virtual uint32_t GetFFTSize() const { return fftSize_; }
  virtual uint32_t GetOutputLength() const { return outputLength_; }
  virtual void ClearHistory() = 0;
  virtual void ReleaseBuffers() = 0;

  float GetScale() const { return scale_; }
  uint32_t GetLog2FFTSize() const { return log2FFTSize_; }

protected:
  // The scale of the packed transforms (CRealFFT): gain * 0.25 / (2B).
  void ComputeScale();

  uint32_t channels_;
  int32_t numOfBlocks_;
  int32_t blockSize_;
  int32_t fftSize_;
  int32_t outputLength_;
  float gain_;
  float scale_ = 0.0f;
  int32_t halfBlock_;       // complex pairs when packing B real samples
  int32_t spectrumLength_;  // B: length of the split arrays of a 2B-point transform
  int32_t log2FFTSize_;
};
