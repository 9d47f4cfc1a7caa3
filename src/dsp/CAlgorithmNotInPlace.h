#pragma once
// Blocks whose output frame count differs from their input frame count
// (sample-rate converters, convolvers).

#include "dsp/CDSP.h"

class CAlgorithmNotInPlace : public CDSP {
public:
  ~CAlgorithmNotInPlace() override = default;

  virtual OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                           uint32_t outFrames, uint32_t& framesProduced, bool accumulate, void* prms);
  virtual OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& framesProduced,
                           bool accumulate, void* prms) = 0;
  // Reserved; answers 2394.
  virtual OSStatus ProcessReserved(const float* in, uint32_t inFrames, float* out, uint32_t outFrames);
  // Wraps the buffers as one-channel arrays for the buffer-array Process.
  virtual OSStatus ProcessOneChannel(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                     uint32_t& framesProduced, bool accumulate, void* prms);
  // Buffer arrays of at most one channel, handed to the single-buffer Process.
  virtual OSStatus ProcessSingleChannelArray(const float* const* in, uint16_t channels, uint32_t inFrames,
                                             float* const* out, uint32_t outFrames, uint32_t& framesProduced,
                                             bool accumulate, void* prms);
};
