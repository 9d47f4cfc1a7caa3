#pragma once
// Partitioned convolution whose blocks start small and double up to a
// maximum: the latency is the smallest block while the long tail runs in
// large, cheap blocks.

#include <memory>

#include "dsp/AlignedFloats.h"
#include "dsp/CConvolverModule.h"
#include "dsp/CPartitionedConvolver.h"

class CNotUniformConvolver : public CPartitionedConvolver {
public:
  CNotUniformConvolver() = default;
  ~CNotUniformConvolver() override;

  using CPartitionedConvolver::Initialization;
  OSStatus Initialization(uint16_t channels) override;
  virtual OSStatus InitializationDefault(uint16_t channels, uint32_t minBlock, uint32_t maxBlock, float gain);
  virtual OSStatus Initialization(uint16_t channels, uint32_t minBlock, uint32_t maxBlock, const float* const* response,
                                  uint32_t length, float gain, CSampleGiver* source, uint32_t sampleRate);
  virtual uint32_t GetLeftoverInputFrames() const { return leftover_; }
  virtual void SetEndOfInput() { inputEnded_ = true; }

  OSStatus ClearHistory() override;
  uint32_t GetLatency() override { return minBlock_; }
  void ReleaseBuffers() override;
  OSStatus SetImpulseResponse(const float* const* response, uint32_t length) override;

  OSStatus Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out, uint32_t outFrames,
                   uint32_t& framesProduced, bool accumulate, void* prms) override;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& framesProduced,
                   bool accumulate, void* prms) override;
  OSStatus Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                uint32_t offset) override;

  uint32_t GetNumOfModules() const { return numOfModules_; }
  const CConvolverModule* GetModule(uint32_t i) const { return i < numOfModules_ ? modules_[i].get() : nullptr; }

protected:
  OSStatus ProcessNextBlock(const float* const* in, uint32_t inFrames, uint32_t& consumed) override;
  OSStatus Fetch(const float* const* in, uint32_t inFrames, uint32_t& consumed) override;
  uint32_t AvailableOutput() const override { return availEnd_ - outRead_; }
  const float* OutputAt(uint16_t c) const override { return output_[c].get() + outRead_; }
  void ConsumeOutput(uint32_t n) override { outRead_ += n; }
  uint16_t StreamChannels() const override { return channels_; }

private:
  OSStatus LoadResponse(const float* const* response, uint32_t length);

  uint16_t channels_ = 0;
  uint32_t minBlock_ = 0;
  uint32_t maxBlock_ = 0;
  uint32_t minWindow_ = 0;  // 2 * minBlock
  uint32_t maxWindow_ = 0;  // 2 * maxBlock
  uint32_t latency_ = 0;
  uint32_t maxOutput_ = 0;
  uint32_t numOfModules_ = 0;
  std::unique_ptr<std::unique_ptr<CConvolverModule>[]> modules_;
  std::unique_ptr<uint32_t[]> moduleOffsets_;  // response offset of each module
  std::unique_ptr<AlignedFloats[]> window_;
  std::unique_ptr<AlignedFloats[]> output_;
  std::unique_ptr<float*[]> windowPointers_;
  std::unique_ptr<float*[]> outputPointers_;
  CSampleGiver* source_ = nullptr;
  uint32_t fill_ = 0;
  uint32_t fillTarget_ = 0;
  uint32_t outRead_ = 0;
  uint32_t availEnd_ = 0;
  uint32_t written_ = 0;
  bool inputEnded_ = false;
  uint32_t leftover_ = 0;
  bool finished_ = false;
  bool stepDone_ = true;  // the window up to fill was convolved
  uint32_t padded_ = 0;
};
