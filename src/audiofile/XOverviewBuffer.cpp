/*
 * Allocates, fills and reads the minimum and maximum peak arrays of a waveform view, and converts
 * between frames, pixels and zoom codes. The arrays are rows of one zeroed block, reached through
 * a separate table of row pointers. Allocation and copying run under the object's lock; the
 * conversions and small accessors take none. A fill records how far the valid pixels reach, and
 * numOfValidFrames scales that by the zoom.
 */
#include "audiofile/XOverviewBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/CXException.h"
#include "core/ReportError.h"

XOverviewBuffer::XOverviewBuffer(uint32_t numOfChannels, uint32_t bufferLength, uint64_t from, int32_t framesPerPixelID)
    : from_(from), framesPerPixelID_(framesPerPixelID) {
  initBuffer(numOfChannels, bufferLength);
}

XOverviewBuffer::~XOverviewBuffer() { releaseBuffers(); }

// Takes no lock: initBuffer and disposeBufferArray call it with the lock held. The row pointers
// point into storage_ and own nothing, so only the table is deleted here.
void XOverviewBuffer::releaseBuffers() noexcept {
  delete[] bufferArray_;
  bufferArray_ = nullptr;
  storage_.reset();
  numOfBuffers_ = 0;
  bufferLength_ = 0;
}

void XOverviewBuffer::initBuffer(uint32_t numOfChannels, uint32_t inBuffersLength) {
  // Keeps from and the zoom, unlike disposeBufferArray.
  XLockGuard g(*this);
  releaseBuffers();
  // The old buffers are already gone, so a refused size leaves the object with none. The upper
  // bound keeps the doubling below from wrapping.
  if (!numOfChannels || !inBuffersLength || numOfChannels > UINT32_MAX / 2) return;
  uint32_t n = numOfChannels * 2;
  float** array = nullptr;
  try {
    // The local owner frees the block if allocating the row table throws; members change only
    // after both allocations succeed.
    std::unique_ptr<float, FreeFloats> storage(
        static_cast<float*>(std::calloc(size_t(n) * inBuffersLength, sizeof(float))));
    if (!storage) return;
    array = new float*[n];
    // With 2 channels of length 100, row 3, the maximum of channel 1, starts at value 300.
    for (uint32_t i = 0; i < n; ++i) array[i] = storage.get() + size_t(i) * inBuffersLength;
    storage_ = std::move(storage);
  } catch (const std::bad_alloc&) {
    return;
  }
  bufferArray_ = array;
  numOfBuffers_ = n;
  bufferLength_ = inBuffersLength;
}

void XOverviewBuffer::disposeBufferArray() {
  XLockGuard g(*this);
  releaseBuffers();
  from_ = 0;
  framesPerPixelID_ = 0;
}

void XOverviewBuffer::emptyBuffers() {
  XLockGuard g(*this);
  if (!bufferArray_) return;
  for (uint32_t i = 0; i < numOfBuffers_; ++i) std::fill_n(bufferArray_[i], bufferLength_, 0.0f);
}

int32_t XOverviewBuffer::fillMinMaxBuffer(const float* const* source, uint32_t numOfChannels, uint32_t numOfFrames,
                                          uint32_t offset) {
  try {
    XLockGuard g(*this);
    ThrowIf(!source, kCXErrParam);
    ThrowIf(!bufferArray_, kCXErrNilP);
    ThrowIf(numOfChannels > this->numOfChannels(), kCXErrParam);
    // The sum is taken in 64 bits, so a large offset cannot wrap past the check.
    ThrowIf(uint64_t(offset) + numOfFrames > bufferLength_, kCXErrParam);
    // Checks every pointer before the first copy, so a rejected call leaves the buffers as they
    // were.
    for (uint32_t i = 0; i < numOfChannels * 2; ++i) ThrowIf(!source[i], kCXErrParam);
    for (uint32_t i = 0; i < numOfChannels * 2; ++i)
      std::memcpy(bufferArray_[i] + offset, source[i], size_t(numOfFrames) * sizeof(float));
    // The end of the latest fill, not the furthest one: 100 values at 0, then 50 at 20, leave 70.
    numOfValidPixels_ = uint64_t(offset) + numOfFrames;
    return 0;
  } catch (const CXException& e) {
    ReportError("fillMinMaxBuffer", e.GetCode());
    return e.GetCode();
  }
}

int32_t XOverviewBuffer::readMinMaxBuffer(float* const* destination, uint32_t numOfChannels, uint32_t numOfFrames,
                                          uint32_t offset) {
  try {
    XLockGuard g(*this);
    ThrowIf(!destination, kCXErrParam);
    ThrowIf(!bufferArray_, kCXErrNilP);
    ThrowIf(numOfChannels > this->numOfChannels(), kCXErrParam);
    ThrowIf(uint64_t(offset) + numOfFrames > bufferLength_, kCXErrParam);
    for (uint32_t i = 0; i < numOfChannels * 2; ++i) ThrowIf(!destination[i], kCXErrParam);
    for (uint32_t i = 0; i < numOfChannels * 2; ++i)
      std::memcpy(destination[i], bufferArray_[i] + offset, size_t(numOfFrames) * sizeof(float));
    return 0;
  } catch (const CXException& e) {
    ReportError("fillBuffers", e.GetCode());
    return e.GetCode();
  }
}

// Computed in double: 32-bit float products lose whole frames past 2^24.
uint64_t XOverviewBuffer::numOfValidFrames() const noexcept {
  double v = double(numOfValidPixels_) * double(numOfFramesPerPixel());
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

uint64_t XOverviewBuffer::firstPixel() const noexcept {
  double fpp = numOfFramesPerPixel();
  if (fpp <= 0) return 0;
  // Integer division keeps large positions exact. Below one frame per pixel the result grows
  // instead: frame 10 at code -4 is pixel 40.
  if (framesPerPixelID_ >= 1) return from_ / static_cast<uint64_t>(framesPerPixelID_);
  return static_cast<uint64_t>(double(from_) / fpp);
}

int32_t XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(float x) noexcept {
  if (!std::isfinite(x)) return 0;
  if (x >= 1) return x >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(x);
  if (x == 0) return 0;
  // The cast below truncates toward zero: 0.25 gives -4, and 0.3 gives -3.
  double k = -1.0 / double(x);
  if (k <= -2147483647.0) return INT32_MIN + 1;
  if (k >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(k);
}

float XOverviewBuffer::framesPerPixelIDToNumFramesPerPixel(int32_t k) noexcept {
  return k < 0 ? static_cast<float>(-1.0 / double(k)) : static_cast<float>(k);
}

uint64_t XOverviewBuffer::quantizeFromValue(uint64_t frame, float framesPerPixel) noexcept {
  if (framesPerPixel == 0) return 0;
  if (framesPerPixel >= 1024) return frame - frame % 1024;
  // Frame 5000 becomes 4992 here, and 4096 in the 1024 case.
  if (framesPerPixel >= 32) return frame - frame % 32;
  return frame;
}
