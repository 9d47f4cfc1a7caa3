#pragma once
// A section over an audio file held in memory. Copies share the file, which
// goes with the last section that uses it.

#include "audiofile/XAudioSectionItem.h"
#include "audiofile/XMemoryPhysicalAudioFile.h"

class XAudioSectionItemWithMemory : public XAudioSectionItem {
public:
  XAudioSectionItemWithMemory(const Ref<XMemoryPhysicalAudioFile>& file, uint64_t offset, uint64_t length,
                              uint64_t from);

  uint64_t maxLength() const override;
  Ref<XPhysicalAudioFile> audioSectionPhysicalAudioFile() const override { return file_; }
  Ref<XAudioSectionItem> copyWithZone() const override;

  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus readSync(XAudioFileBuffers* request) override;

protected:
  ~XAudioSectionItemWithMemory() override = default;

private:
  Ref<XMemoryPhysicalAudioFile> file_;
};
