/*
 * Declares a streaming convolver that owns its module and sample buffers and plugs into a base
 * class through protected hooks. Input gathers in window_, and finished frames wait in output_
 * until ConsumeOutput has moved past them. The public calls work only after the Initialization
 * overload that takes a response has succeeded; before that, module_ is null and they return an
 * error.
 */
#pragma once
// Partitioned convolution with equal blocks of a power-of-two size N; the
// latency is N frames.

#include <memory>

#include "dsp/AlignedFloats.h"
#include "dsp/CFrequencyMultiBlockModule.h"
#include "dsp/CPartitionedConvolver.h"

class CUniformConvolver : public CPartitionedConvolver {
public:
  CUniformConvolver() = default;
  ~CUniformConvolver() override;

  using CPartitionedConvolver::Initialization;
  OSStatus Initialization(uint16_t channels) override;
  virtual OSStatus InitializationDefault(uint16_t channels, uint32_t blockSize, float gain);
  virtual OSStatus Initialization(uint16_t channels, uint32_t blockSize, const float* const* response, uint32_t length,
                                  CSampleGiver* source, float gain, uint32_t sampleRate);
  virtual uint32_t GetLeftoverInputFrames() const { return leftover_; }
  // Takes effect with the next block that is processed, which then becomes the last.
  virtual void SetEndOfInput() { inputEnded_ = true; }

  OSStatus ClearHistory() override;
  uint32_t GetLatency() override { return blockSize_; }
  void ReleaseBuffers() override;
  OSStatus SetImpulseResponse(const float* const* response, uint32_t length) override;

  OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out, uint32_t outFrames,
                   uint32_t& framesProduced, bool accumulate, void* prms) override;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& framesProduced,
                   bool accumulate, void* prms) override;
  OSStatus Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                uint32_t offset) override;

  uint32_t GetNumOfBlocks() const { return numOfBlocks_; }
  // Null before a successful setup and after ReleaseBuffers; the object keeps ownership.
  const CFrequencyMultiBlockModule* GetModule() const { return module_.get(); }

protected:
  OSStatus ProcessNextBlock(const float* const* in, uint32_t inFrames, uint32_t& consumed) override;
  OSStatus Fetch(const float* const* in, uint32_t inFrames, uint32_t& consumed) override;
  uint32_t AvailableOutput() const override { return outEnd_ - outRead_; }
  const float* OutputAt(uint16_t c) const override { return output_[c].get() + outRead_; }
  // Does no bounds check: n must not exceed AvailableOutput(), or the unsigned difference there
  // wraps round.
  void ConsumeOutput(uint32_t n) override { outRead_ += n; }
  uint16_t StreamChannels() const override { return channels_; }

private:
  OSStatus LoadResponse(const float* const* response, uint32_t length);

  uint16_t channels_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t numOfBlocks_ = 0;
  // Twice blockSize_: N frames of overlap followed by N new ones.
  uint32_t windowLength_ = 0;
  uint32_t outputLength_ = 0;
  // Doubles as the test for a usable object.
  std::unique_ptr<CFrequencyMultiBlockModule> module_;
  std::unique_ptr<AlignedFloats[]> window_;
  std::unique_ptr<AlignedFloats[]> output_;
  // Plain row pointers into window_, for interfaces that take float**; they are valid only as long
  // as window_ is.
  std::unique_ptr<float*[]> windowPointers_;
  std::unique_ptr<float*[]> outputPointers_;
  // Not owned: it is never deleted here, so the caller keeps it alive while streaming.
  CSampleGiver* source_ = nullptr;
  // Frames of window_ that hold data, from N after a slide up to 2N when ready to convolve.
  uint32_t fill_ = 0;
  uint32_t outRead_ = 0;
  // End of the readable part of output_; outRead_ must stay at or below it.
  uint32_t outEnd_ = 0;
  bool inputEnded_ = false;
  uint32_t leftover_ = 0;
  bool finished_ = false;
  bool windowProcessed_ = true;  // a full window moves on only once it was convolved
  uint32_t padded_ = 0;
};
