#pragma once
// Input store of the sample-rate converter: per channel a sliding window of W
// samples plus the input loaded ahead of it, kept in four copies shifted by
// one sample each so that every window starts on a 16-byte boundary. With two
// channels the four copies are also kept interleaved in groups of four frames,
// [left 4 | right 4], so that one 8-wide load serves both channels.

#include <cstdint>

#include "dsp/AlignedFloats.h"
#include "dsp/CSampleGiver.h"

class CBlockCircularBuffer {
public:
  CBlockCircularBuffer() = default;
  virtual ~CBlockCircularBuffer();
  CBlockCircularBuffer(const CBlockCircularBuffer&) = delete;
  CBlockCircularBuffer& operator=(const CBlockCircularBuffer&) = delete;

  virtual OSStatus Initialization(uint16_t channels, uint32_t windowLength, CSampleGiver* source);
  // Moves the window start by n frames, loading what is missing.
  virtual OSStatus Advance(uint32_t n, uint32_t& advanced, uint32_t tailLimit, const float* const* in,
                           uint32_t inFrames, uint32_t& consumed);
  // Loads as many frames as fit.
  virtual OSStatus Fetch(uint32_t n, uint32_t& advanced, const float* const* in, uint32_t inFrames, uint32_t& consumed);
  virtual void SetEndOfSource() { ended_ = true; }
  virtual const float* GetWindow(uint16_t channel) const;
  // Two channels only (else null): the window as S / 4 groups of eight floats,
  // the first on a 32-byte boundary.
  const float* GetStereoWindow() const {
    return stereo_[0] ? stereo_[alignment_] + size_t((read_ + alignment_) >> 2) * 8 : nullptr;
  }
  // Advance by n frames that are loaded already, before the end of the source:
  // the common step, without a call. False (and nothing done) otherwise.
  bool AdvanceWithin(uint32_t n) {
    if (ended_ || n > fill_ - read_) return false;
    read_ += n;
    alignment_ = (4u - (read_ & 3u)) & 3u;
    return true;
  }
  virtual uint32_t GetAvailableFrames() const { return fill_ - read_; }
  virtual void Clear();
  // Clear with every copy zeroed: a fresh all-zero history.
  void ClearContents();
  virtual void ReleaseBuffers();
  virtual void UpdateAlignment() { alignment_ = (4u - (read_ & 3u)) & 3u; }

  uint16_t GetNumOfChannels() const { return channels_; }
  uint32_t GetWindowLength() const { return window_; }
  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetReadPosition() const { return read_; }
  uint32_t GetFillPosition() const { return fill_; }
  uint32_t GetAlignment() const { return alignment_; }
  uint32_t GetZerosAppended() const { return zerosAppended_; }
  bool IsEnded() const { return ended_; }

private:
  uint16_t channels_ = 0;
  uint32_t window_ = 0;
  CSampleGiver* source_ = nullptr;
  uint32_t capacity_ = 0;
  // copies_[k][c]: channel c shifted by k samples.
  std::unique_ptr<AlignedFloats[]> copies_[4];
  std::unique_ptr<float*[]> copy0Pointers_;  // channel pointers of copy 0 for a source
  AlignedFloats stereoStore_[4];
  float* stereo_[4] = {};  // copy k, 32-byte aligned inside its store
  size_t stereoFloats_ = 0;
  // Rewrites the interleaved copies of copy-0 positions from ... from + count - 1.
  void Interleave(uint32_t from, uint32_t count);
  bool ended_ = false;
  uint32_t zerosAppended_ = 0;
  uint32_t read_ = 0;
  uint32_t fill_ = 0;
  uint32_t alignment_ = 0;
};
