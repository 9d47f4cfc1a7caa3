#pragma once
// Interface of the header objects of the older file format: the record a
// header fills, the position of the first sample frame and the header kind.
// The base reads and writes nothing.

#include <cstdint>

#include "audiofile/XAudioFilePrms.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

inline constexpr uint32_t kXAudioFileHeaderTypeBinary = 0x42494e20u;  // 'BIN '

class XAudioFileHeader : public CfObject {
public:
  // Type 'BIN ', a new default record, sound start 0, default length 0.
  XAudioFileHeader();

  virtual OSStatus loadHeader();
  virtual OSStatus saveHeader();
  // Nothing is written; 0.
  virtual OSStatus saveAppChunk(const CfRef& chunk);
  virtual bool isOrgAudioFileHeaderCompatible() const { return false; }
  virtual bool isOrgAppSpecificChunkCompatible() const { return false; }
  virtual bool isSaveSupported() const { return false; }

  uint32_t audioFileHeaderType() const noexcept { return audioFileHeaderType_; }
  Ref<XAudioFilePrms> audioFilePrms() const { return audioFilePrms_; }
  void setAudioFilePrms(const Ref<XAudioFilePrms>& prms) { audioFilePrms_ = prms; }
  uint64_t soundStartMarker() const noexcept { return soundStartMarker_; }
  void setSoundStartMarker(uint64_t v) noexcept { soundStartMarker_ = v; }
  uint64_t audioFileHeaderDefLength() const noexcept { return audioFileHeaderDefLength_; }

protected:
  ~XAudioFileHeader() override;

private:
  uint32_t audioFileHeaderType_ = kXAudioFileHeaderTypeBinary;
  Ref<XAudioFilePrms> audioFilePrms_;
  uint64_t soundStartMarker_ = 0;
  uint64_t audioFileHeaderDefLength_ = 0;
};
