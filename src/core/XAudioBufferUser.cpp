/*
 * Allocates all samples as one block and builds two pointer tables over it, so that a sample is
 * reached by buffer, channel and frame. Allocation starts by freeing what was there; a failure is
 * reported and leaves the holder empty with its counts at 0. Lookup and clearing check the
 * identifier against those counts.
 */
#include "core/XAudioBufferUser.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/CXException.h"
#include "core/ReportError.h"

XAudioBufferUser::XAudioBufferUser() : XAudioBufferUser(1, 2, 8192) {}

XAudioBufferUser::XAudioBufferUser(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength) {
  allocAudioBuffers(numOfBuffers, numOfChannels, bufferLength);
}

XAudioBufferUser::~XAudioBufferUser() { deallocAudioBuffers(); }

void XAudioBufferUser::allocAudioBuffers(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength) {
  deallocAudioBuffers();
  try {
    ThrowIf(numOfBuffers == 0 || numOfChannels == 0 || bufferLength == 0, kCXErrParam);
    const size_t arrays = size_t(numOfBuffers) * numOfChannels;
    // Dividing keeps the check itself from overflowing; past it, the block's size in bytes fits in
    // size_t.
    ThrowIf(arrays > SIZE_MAX / sizeof(float) / bufferLength, kCXErrParam);
    // Value-initialised: written through, unlike calloc's fresh pages.
    samples_.reset(new float[arrays * bufferLength]());
    channels_.reset(new float*[arrays]);
    audioBuffers_.reset(new float**[numOfBuffers]);
    // Channel c of buffer i is entry i * numOfChannels + c: with 2 channels of 8192, buffer 1
    // starts at entry 2, sample 16384.
    for (size_t k = 0; k < arrays; ++k) channels_[k] = samples_.get() + k * bufferLength;
    for (uint32_t i = 0; i < numOfBuffers; ++i) audioBuffers_[i] = channels_.get() + size_t(i) * numOfChannels;
    // The counts are set last, once the three allocations have succeeded.
    numOfBuffers_ = numOfBuffers;
    numOfChannels_ = numOfChannels;
    bufferLength_ = bufferLength;
  } catch (const CXException& e) {
    deallocAudioBuffers();
    ReportError("XAudioBufferUser allocAudioBuffers", e.GetCode());
  } catch (const std::bad_alloc&) {
    deallocAudioBuffers();
    ReportError("XAudioBufferUser allocAudioBuffers", kCXErrMemFull);
  }
}

void XAudioBufferUser::deallocAudioBuffers() {
  audioBuffers_.reset();
  channels_.reset();
  samples_.reset();
  numOfBuffers_ = numOfChannels_ = bufferLength_ = 0;
}

float** XAudioBufferUser::audioBuffersByID(uint32_t bufferID) const {
  if (!audioBuffers_ || bufferID >= numOfBuffers_) {
    ReportError("XAudioBufferUser audioBuffersByID", kCXErrParam);
    return nullptr;
  }
  return audioBuffers_[bufferID];
}

void XAudioBufferUser::cleanAudioBuffer(uint32_t bufferID) {
  // An identifier out of range is ignored without a report, unlike in audioBuffersByID.
  if (!audioBuffers_ || bufferID >= numOfBuffers_) return;
  for (uint32_t c = 0; c < numOfChannels_; ++c)
    memset(audioBuffers_[bufferID][c], 0, static_cast<size_t>(bufferLength_) * sizeof(float));
}

void XAudioBufferUser::cleanAllAudioBuffers() {
  for (uint32_t i = 0; i < numOfBuffers_; ++i) cleanAudioBuffer(i);
}
