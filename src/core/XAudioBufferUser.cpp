#include "core/XAudioBufferUser.h"

#include <cstdlib>
#include <cstring>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XMemoryUtilities.h"

XAudioBufferUser::XAudioBufferUser() : XAudioBufferUser(1, 2, 8192) {}

XAudioBufferUser::XAudioBufferUser(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength) {
  allocAudioBuffers(numOfBuffers, numOfChannels, bufferLength);
}

XAudioBufferUser::~XAudioBufferUser() { deallocAudioBuffers(); }

void XAudioBufferUser::allocAudioBuffers(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength) {
  deallocAudioBuffers();
  try {
    ThrowIf(numOfBuffers == 0 || numOfChannels == 0 || bufferLength == 0, kCXErrParam);
    audioBuffers_ = static_cast<float***>(calloc(numOfBuffers, sizeof(float**)));
    ThrowIf(!audioBuffers_, kCXErrMemFull);
    numOfBuffers_ = numOfBuffers;
    numOfChannels_ = numOfChannels;
    bufferLength_ = bufferLength;
    for (uint32_t i = 0; i < numOfBuffers; ++i) {
      XMemoryUtilities::allocateBufferArray(&audioBuffers_[i], numOfChannels, bufferLength);
      bool complete = audioBuffers_[i] != nullptr;
      for (uint32_t c = 0; complete && c < numOfChannels; ++c) complete = audioBuffers_[i][c];
      ThrowIf(!complete, kCXErrMemFull);
    }
  } catch (const CXException& e) {
    deallocAudioBuffers();
    ReportError("XAudioBufferUser allocAudioBuffers", e.GetCode());
  }
}

void XAudioBufferUser::deallocAudioBuffers() {
  if (audioBuffers_) {
    for (uint32_t i = 0; i < numOfBuffers_; ++i)
      XMemoryUtilities::disposeBufferArray(&audioBuffers_[i], numOfChannels_);
    free(audioBuffers_);
    audioBuffers_ = nullptr;
  }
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
  if (!audioBuffers_ || bufferID >= numOfBuffers_) return;
  for (uint32_t c = 0; c < numOfChannels_; ++c)
    memset(audioBuffers_[bufferID][c], 0, static_cast<size_t>(bufferLength_) * sizeof(float));
}

void XAudioBufferUser::cleanAllAudioBuffers() {
  for (uint32_t i = 0; i < numOfBuffers_; ++i) cleanAudioBuffer(i);
}
