#pragma once
// What the accessory view of an export panel lets the user choose: the
// destination file type, its format (channels, sample rate, bit depth) and
// the processing options of the export. The view itself is built by the
// GUI over this object; a value of 0 keeps the source's own.

#include <cstdint>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfRef.h"

class XAudioFileExportPrms;

class XExportAudioFileCustomViewController : public CfObject {
public:
  XExportAudioFileCustomViewController();

  uint32_t audioFileTypeID() const noexcept { return audioFileTypeID_; }
  void setAudioFileTypeID(uint32_t type) noexcept { audioFileTypeID_ = type; }
  uint32_t numOfChannels() const noexcept { return numOfChannels_; }
  void setNumOfChannels(uint32_t n) noexcept { numOfChannels_ = n; }
  uint32_t sampleRate() const noexcept { return sampleRate_; }
  void setSampleRate(uint32_t rate) noexcept { sampleRate_ = rate; }
  // Negative for floating point.
  int32_t bitDepth() const noexcept { return bitDepth_; }
  void setBitDepth(int32_t bits) noexcept { bitDepth_ = bits; }

  // The processing options, as the export reads them (a copy).
  Ref<XAudioFileExportPrms> outputPrms() const;
  void setOutputPrms(const Ref<XAudioFileExportPrms>& prms);

  // The type the export writes for a source of the given type.
  uint32_t destAudioFileTypeID(uint32_t sourceType) const noexcept;
  // The description of a destination of that type for a source of that
  // format.
  void fillDestASBD(uint32_t destType, uint32_t sourceChannels, double sourceRate, int32_t sourceBits,
                    AudioStreamBasicDescription* asbd) const;

protected:
  ~XExportAudioFileCustomViewController() override;

private:
  uint32_t audioFileTypeID_ = 0;
  uint32_t numOfChannels_ = 0;
  uint32_t sampleRate_ = 0;
  int32_t bitDepth_ = 0;
  Ref<XAudioFileExportPrms> outputPrms_;
};
