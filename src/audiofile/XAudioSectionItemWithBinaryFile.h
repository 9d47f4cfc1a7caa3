#pragma once
// A section over headerless sample data. It keeps its parameter record but
// has no source to read from, so it holds no frames and its reads answer 2394.

#include "audiofile/XAudioFileDataCoder.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioSectionItem.h"

class XAudioSectionItemWithBinaryFile : public XAudioSectionItem {
public:
  XAudioSectionItemWithBinaryFile(const CfURL* url, uint64_t offset, uint64_t length,
                                  const XAudioFilePrms* audioFilePrms, uint64_t from);

  const Ref<XAudioFilePrms>& audioFilePrms() const noexcept { return audioFilePrms_; }
  const Ref<XAudioFileDataCoder>& audioFileDataCoder() const noexcept { return audioFileDataCoder_; }

  Ref<XAudioSectionItem> copyWithZone() const override;

protected:
  ~XAudioSectionItemWithBinaryFile() override = default;

private:
  Ref<XAudioFilePrms> audioFilePrms_;
  Ref<XAudioFileDataCoder> audioFileDataCoder_;
};
