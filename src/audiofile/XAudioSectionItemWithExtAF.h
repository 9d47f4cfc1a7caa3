#pragma once
// A section over a platform audio file. Sections of the same source share
// one read-only open file, so a long edit session does not run out of file
// descriptors; the file closes with the last section that uses it.

#include "audiofile/XAudioSectionItem.h"
#include "audiofile/XExtAFPhysicalFile.h"

class XAudioSectionItemWithExtAF : public XAudioSectionItem {
public:
  explicit XAudioSectionItemWithExtAF(const CfURL* url);
  XAudioSectionItemWithExtAF(const CfURL* url, uint64_t offset, uint64_t length, uint64_t from);
  // Shares the other section's open file.
  XAudioSectionItemWithExtAF(const Ref<XExtAFPhysicalFile>& file, OSStatus openStatus, uint64_t offset, uint64_t length,
                             uint64_t from);

  // The shared read-only file for a source, opened when first needed; nil
  // (and *status set) when it cannot be opened.
  static Ref<XExtAFPhysicalFile> sharedSourceFile(const CfURL* url, OSStatus* status);

  uint64_t maxLength() const override;
  Ref<XPhysicalAudioFile> audioSectionPhysicalAudioFile() const override;
  const Ref<XExtAFPhysicalFile>& extAFPhysicalFile() const noexcept { return extAFPhysicalFile_; }
  XExtAFPhysicalFile* platformFile() const noexcept override { return extAFPhysicalFile_.get(); }
  OSStatus openStatus() const override { return openStatus_; }

  Ref<XAudioSectionItem> copyWithZone() const override;

  OSStatus readSync(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn, uint64_t offset,
                    uint32_t* numOfFramesOut, bool accumulate) override;
  OSStatus readSync(XAudioFileBuffers* request) override;

protected:
  ~XAudioSectionItemWithExtAF() override = default;

private:
  void open(const CfURL* url);

  Ref<XExtAFPhysicalFile> extAFPhysicalFile_;
  OSStatus openStatus_ = 0;
};
