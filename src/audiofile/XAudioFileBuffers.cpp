/*
 * Manages one float buffer per channel, either allocated here or lent by the caller.
 * mustDeallocateBuffers_ records which, and releaseBuffers frees memory only when it is set.
 * Replacing the array always releases the old one first, while its channel count is still known.
 */
#include "audiofile/XAudioFileBuffers.h"

#include <algorithm>
#include <new>

XAudioFileBuffers::XAudioFileBuffers(uint32_t numOfChannels, uint32_t bufferSize) {
  allocBufferArray(numOfChannels, bufferSize);
}

XAudioFileBuffers::XAudioFileBuffers(float** bufferArray, uint32_t numOfChannels, uint32_t bufferSize) {
  setBufferArray(bufferArray, numOfChannels, bufferSize);
}

XAudioFileBuffers::~XAudioFileBuffers() { releaseBuffers(); }

// Leaves the channel count and size untouched, so callers set them afterwards.
void XAudioFileBuffers::releaseBuffers() noexcept {
  if (mustDeallocateBuffers_ && bufferArray_) {
    for (uint32_t c = 0; c < numOfChannels_; ++c) delete[] bufferArray_[c];
    delete[] bufferArray_;
  }
  bufferArray_ = nullptr;
  mustDeallocateBuffers_ = false;
}

void XAudioFileBuffers::zeroBuffers() noexcept {
  if (!bufferArray_) return;
  for (uint32_t c = 0; c < numOfChannels_; ++c)
    if (bufferArray_[c]) std::fill_n(bufferArray_[c], bufferSize_, 0.0f);
}

void XAudioFileBuffers::allocBufferArray(uint32_t numOfChannels, uint32_t bufferSize) {
  deallocBufferArray();
  {
    XLockGuard g(*this);
    bufferSize_ = bufferSize;
    numOfChannels_ = numOfChannels;
    // With zero channels or a zero size the array stays null, though the requested numbers are
    // kept.
    if (numOfChannels && bufferSize) {
      float** array = nullptr;
      uint32_t made = 0;
      try {
        array = new float*[numOfChannels]();
        for (; made < numOfChannels; ++made) array[made] = new float[bufferSize]();
        bufferArray_ = array;
        mustDeallocateBuffers_ = true;
      } catch (const std::bad_alloc&) {
        if (array) {
          // Only finished channels are freed: if the third allocation fails, made is 2 and buffers
          // 0 and 1 go. The exception stops here, and a null array with zero counts tells the
          // caller.
          for (uint32_t c = 0; c < made; ++c) delete[] array[c];
          delete[] array;
        }
        bufferArray_ = nullptr;
        numOfChannels_ = 0;
        bufferSize_ = 0;
      }
    }
  }
  reset();
}

void XAudioFileBuffers::deallocBufferArray() {
  XLockGuard g(*this);
  releaseBuffers();
  numOfChannels_ = 0;
  bufferSize_ = 0;
}

void XAudioFileBuffers::setBufferArray(float** bufferArray, uint32_t numOfChannels, uint32_t bufferSize) {
  XLockGuard g(*this);
  releaseBuffers();
  bufferArray_ = bufferArray;
  numOfChannels_ = numOfChannels;
  bufferSize_ = bufferSize;
  // A lent array is never deleted here; the caller keeps ownership and must keep it alive while it
  // is in use.
  mustDeallocateBuffers_ = false;
}

void XAudioFileBuffers::reset() {
  XLockGuard g(*this);
  zeroBuffers();
  ioReqCount_ = 0;
  ioMarker_ = 0;
  setIoActCount(0);
  setIoBusy(false);
}

void XAudioFileBuffers::cleanBufferArray() { zeroBuffers(); }
