#pragma once
// Wrapper of one in-place processing block; its messages run under the
// wrapper's own lock. Subclasses own the block and answer it.

#include "dsp/CAlgorithmInPlace.h"
#include "dsp/XDSP.h"

class XAlgorithmInPlace : public XDSP {
public:
  XAlgorithmInPlace() = default;

  virtual CAlgorithmInPlace* cAlgorithmInPlace() { return nullptr; }
  virtual OSStatus cleanProcessorHistory();
  // Answers the frames processed (0 without a block); the block's status is dropped.
  virtual uint32_t process(const float* in, float* out, uint32_t numOfFrames, bool accumulate, void* prms);
  virtual uint32_t processInPlace(float* buffer, uint32_t numOfFrames, bool accumulate, void* prms);
  // Buffer arrays: the base processes nothing.
  virtual uint32_t process(const float* const* in, float* const* out, uint32_t numOfChannels, uint32_t numOfFrames,
                           bool accumulate, void* prms);
  virtual uint32_t process(const float* const* in, float* const* out, uint32_t numOfChannelsIn,
                           uint32_t numOfChannelsOut, uint32_t numOfFrames, bool accumulate, void* prms);

protected:
  ~XAlgorithmInPlace() override = default;
};
