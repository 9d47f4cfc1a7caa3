#pragma once
// Decodes headerless sample data for one parameter record and keeps one
// dither generator per channel for writing.

#include <cstdint>
#include <memory>
#include <vector>

#include "audiofile/XAudioFilePrms.h"
#include "core/XLockable.h"
#include "audiofile/CDither.h"

class XAudioFileDataCoder : public XLockable {
public:
  // Type code 0: decodes nothing until a record is set.
  XAudioFileDataCoder();
  explicit XAudioFileDataCoder(const Ref<XAudioFilePrms>& audioFilePrms);

  // Under the lock: keeps a weak reference, takes the type code from the
  // record's bit depth and rebuilds the generators when the channel count or
  // the depth changed.
  void setAudioFilePrms(const Ref<XAudioFilePrms>& audioFilePrms);
  Ref<XAudioFilePrms> audioFilePrms() const { return audioFilePrms_.lock(); }

  void allocDither(uint64_t numOfChannels, uint64_t bitsPerSample);
  void deallocDither();

  // Frames decoded from dataBuffer (dataBufferLength bytes, the first frame
  // at dataOffset) into the buffers from frame `offset` on. Failures are
  // reported under "XAudioFileDataCoder readData" and give 0.
  uint32_t readData(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfRequestedFrames, uint32_t offset,
                    const void* dataBuffer, uint64_t dataBufferLength, uint64_t dataOffset, bool accumulate);
  // Writing through the coder does nothing: the file paths encode directly.
  uint32_t writeData(const float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames, uint32_t offset,
                     void* dataBuffer, uint64_t dataOffset, bool addDither);

  int32_t encodingCode() const noexcept { return encodingCode_; }
  void setEncodingCode(int32_t v) noexcept { encodingCode_ = v; }
  int32_t bitCode() const noexcept { return bitCode_; }
  void setBitCode(int32_t v) noexcept { bitCode_ = v; }
  uint64_t ditherNumOfChannels() const noexcept { return ditherNumOfChannels_; }
  uint64_t ditherBitsPerSample() const noexcept { return ditherBitsPerSample_; }
  const std::vector<std::unique_ptr<CDither>>& dither() const noexcept { return dither_; }

protected:
  ~XAudioFileDataCoder() override;

private:
  std::vector<std::unique_ptr<CDither>> dither_;
  uint64_t ditherNumOfChannels_ = 0;
  uint64_t ditherBitsPerSample_ = 0;
  int32_t encodingCode_ = 0;
  int32_t bitCode_ = 0;
  WeakRef<XAudioFilePrms> audioFilePrms_;
};
