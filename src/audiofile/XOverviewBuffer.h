#pragma once
// The in-memory peak overview of a stretch of a file at one zoom: per
// channel a minimum and a maximum buffer (2c and 2c + 1), one value per pixel.
// Zoom code k >= 1: k frames per pixel; -k: k pixels per frame; 0 unset.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/XLockable.h"

class XOverviewBuffer : public XLockable {
public:
  static constexpr uint32_t kDefaultBufferLength = 131072;

  // 2 channels, 131072 values, from 0, zoom code 1.
  XOverviewBuffer() : XOverviewBuffer(2, kDefaultBufferLength, 0, 1) {}
  // `from` is a frame position, kept exact in 64 bits.
  XOverviewBuffer(uint32_t numOfChannels, uint32_t bufferLength, uint64_t from, int32_t framesPerPixelID);

  // Replaces the buffers by 2 x channels zeroed ones (none when a count is 0).
  void initBuffer(uint32_t numOfChannels, uint32_t inBuffersLength);
  // Releases the buffers; counts, from and zoom become 0.
  void disposeBufferArray();
  void emptyBuffers();

  // Copies count values of each of the 2 x channels sources to `offset`;
  // numOfValidPixels = offset + count. -50 or 'nilP', reported under
  // "fillMinMaxBuffer".
  int32_t fillMinMaxBuffer(const float* const* source, uint32_t numOfChannels, uint32_t numOfFrames, uint32_t offset);
  // Copies count values from `offset` out of each of the 2 x channels
  // buffers. -50 or 'nilP', reported under "fillBuffers".
  int32_t readMinMaxBuffer(float* const* destination, uint32_t numOfChannels, uint32_t numOfFrames, uint32_t offset);

  float numOfFramesPerPixel() const noexcept { return framesPerPixelIDToNumFramesPerPixel(framesPerPixelID_); }
  void setNumOfFramesPerPixel(float v) noexcept { framesPerPixelID_ = numOfFramesPerPixelToFramesPerPixelID(v); }
  uint64_t numOfValidFrames() const noexcept;
  uint64_t firstPixel() const noexcept;

  float* const* bufferArray() const noexcept { return bufferArray_; }
  uint32_t bufferLength() const noexcept { return bufferLength_; }
  uint64_t from() const noexcept { return from_; }
  void setFrom(uint64_t v) noexcept { from_ = v; }
  uint64_t numOfValidPixels() const noexcept { return numOfValidPixels_; }
  void setNumOfValidPixels(uint64_t v) noexcept { numOfValidPixels_ = v; }
  int32_t framesPerPixelID() const noexcept { return framesPerPixelID_; }
  void setFramesPerPixelID(int32_t v) noexcept { framesPerPixelID_ = v; }
  uint32_t numOfBuffers() const noexcept { return numOfBuffers_; }
  uint32_t numOfChannels() const noexcept { return numOfBuffers_ / 2; }

  static int32_t numOfFramesPerPixelToFramesPerPixelID(float x) noexcept;
  static float framesPerPixelIDToNumFramesPerPixel(int32_t k) noexcept;
  // Aligned down to 1024 frames at 1024 frames per pixel or more, to 32 at
  // 32 or more; unchanged below; 0 for zoom 0.
  static uint64_t quantizeFromValue(uint64_t frame, float framesPerPixel) noexcept;

protected:
  ~XOverviewBuffer() override;

private:
  void releaseBuffers() noexcept;

  struct FreeFloats {
    void operator()(float* p) const noexcept { std::free(p); }
  };
  // All buffers in one calloc'd block: large blocks come as untouched zero
  // pages, which a view seldom fills whole.
  std::unique_ptr<float, FreeFloats> storage_;
  float** bufferArray_ = nullptr;
  uint32_t numOfBuffers_ = 0;
  uint32_t bufferLength_ = 0;
  uint64_t from_ = 0;
  int32_t framesPerPixelID_ = 0;
  uint64_t numOfValidPixels_ = 0;
};
