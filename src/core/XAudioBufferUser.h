#pragma once
// A fixed set of equally shaped buffer arrays handed out by identifier, so
// that sources and effects allocate nothing on the real-time thread. The
// holder owns the buffers; borrowers must not free them.

#include <cstdint>
#include <memory>

#include "platform/corefoundation/CfRef.h"

class XAudioBufferUser : public CfObject {
public:
  // One array of 2 x 8192 frames.
  XAudioBufferUser();
  XAudioBufferUser(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength);
  ~XAudioBufferUser() override;

  // Frees the present buffers first; a zero argument is reported (-50) and
  // leaves the holder empty.
  void allocAudioBuffers(uint32_t numOfBuffers, uint32_t numOfChannels, uint32_t bufferLength);
  void deallocAudioBuffers();

  // Null (reported) for an identifier out of range.
  float** audioBuffersByID(uint32_t bufferID) const;
  void cleanAudioBuffer(uint32_t bufferID);
  void cleanAllAudioBuffers();

  uint32_t numOfBuffers() const { return numOfBuffers_; }
  uint32_t numOfChannels() const { return numOfChannels_; }
  uint32_t bufferLength() const { return bufferLength_; }

private:
  // All samples in one block, zeroed when made so that its pages are in
  // before the real-time thread writes them; the tables point into it.
  std::unique_ptr<float[]> samples_;
  std::unique_ptr<float*[]> channels_;
  std::unique_ptr<float**[]> audioBuffers_;
  uint32_t numOfBuffers_ = 0;
  uint32_t numOfChannels_ = 0;
  uint32_t bufferLength_ = 0;
};
