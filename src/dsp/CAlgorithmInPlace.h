#pragma once
// Blocks that turn n input frames into n output frames, in place or from one
// buffer to another. Accumulate adds the result to the output.

#include "dsp/CDSP.h"

class CAlgorithmInPlace : public CDSP {
public:
  ~CAlgorithmInPlace() override = default;

  virtual OSStatus Process(const float* const* in, float* const* out, uint32_t channels, uint32_t frames,
                           bool accumulate, void* prms);
  // Equal channel counts forward to the form above.
  virtual OSStatus Process(const float* const* in, float* const* out, uint32_t inChannels, uint32_t outChannels,
                           uint32_t frames, bool accumulate, void* prms);
  // The input and output may be the same buffer.
  virtual OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) = 0;
  virtual OSStatus ProcessInPlace(float* buffer, uint32_t frames, void* prms);
  // Reserved; answers 2394 in every class.
  virtual OSStatus ProcessReserved(float* buffer, uint32_t frames, void* prms);
  // Wraps the buffers as one-channel arrays for the buffer-array Process.
  virtual OSStatus ProcessOneChannel(const float* in, float* out, uint32_t frames, bool accumulate, void* prms);
};
