#pragma once
// One block of non-interleaved float samples with the I/O request on it.
// The lock guards allocation, release and reset; the request fields are plain
// values set by the requester before hand-over and by the reader after.

#include <atomic>
#include <cstdint>

#include "core/XLockable.h"

class XAudioFileBuffers : public XLockable {
public:
  static constexpr uint32_t kDefaultBufferSize = 4096;

  explicit XAudioFileBuffers(uint32_t numOfChannels) : XAudioFileBuffers(numOfChannels, kDefaultBufferSize) {}
  // Owned, zeroed buffers.
  XAudioFileBuffers(uint32_t numOfChannels, uint32_t bufferSize);
  // Adopts the caller's buffers; they outlive this object.
  XAudioFileBuffers(float** bufferArray, uint32_t numOfChannels, uint32_t bufferSize);

  // Releases the current buffers, then allocates zeroed owned ones (none
  // when either count is 0) and resets. Allocation failure leaves none.
  void allocBufferArray(uint32_t numOfChannels, uint32_t bufferSize);
  void deallocBufferArray();
  void setBufferArray(float** bufferArray, uint32_t numOfChannels, uint32_t bufferSize);
  // Zeroes the buffers and the request counters; accumulate and ioOffset stay.
  void reset();
  // Zeroes the buffers only, without the lock.
  void cleanBufferArray();

  float** bufferArray() const noexcept { return bufferArray_; }
  uint32_t bufferSize() const noexcept { return bufferSize_; }
  void setBufferSize(uint32_t v) noexcept { bufferSize_ = v; }
  uint32_t numOfChannels() const noexcept { return numOfChannels_; }
  void setNumOfChannels(uint32_t v) noexcept { numOfChannels_ = v; }
  bool mustDeallocateBuffers() const noexcept { return mustDeallocateBuffers_; }
  void setMustDeallocateBuffers(bool v) noexcept { mustDeallocateBuffers_ = v; }

  uint64_t ioMarker() const noexcept { return ioMarker_; }
  void setIoMarker(uint64_t v) noexcept { ioMarker_ = v; }
  uint64_t ioOffset() const noexcept { return ioOffset_; }
  void setIoOffset(uint64_t v) noexcept { ioOffset_ = v; }
  uint32_t ioReqCount() const noexcept { return ioReqCount_; }
  void setIoReqCount(uint32_t v) noexcept { ioReqCount_ = v; }
  uint32_t ioActCount() const noexcept { return ioActCount_.load(std::memory_order_acquire); }
  void setIoActCount(uint32_t v) noexcept { ioActCount_.store(v, std::memory_order_release); }
  bool ioBusy() const noexcept { return ioBusy_.load(std::memory_order_acquire); }
  void setIoBusy(bool v) noexcept { ioBusy_.store(v, std::memory_order_release); }
  bool accumulate() const noexcept { return accumulate_; }
  void setAccumulate(bool v) noexcept { accumulate_ = v; }

protected:
  ~XAudioFileBuffers() override;

private:
  void releaseBuffers() noexcept;
  void zeroBuffers() noexcept;

  float** bufferArray_ = nullptr;
  uint32_t bufferSize_ = 0;
  uint32_t numOfChannels_ = 0;
  bool mustDeallocateBuffers_ = false;
  uint64_t ioMarker_ = 0;
  uint64_t ioOffset_ = 0;
  uint32_t ioReqCount_ = 0;
  // Set by the reader, possibly on another thread.
  std::atomic<uint32_t> ioActCount_{0};
  std::atomic<bool> ioBusy_{false};
  bool accumulate_ = false;
};
