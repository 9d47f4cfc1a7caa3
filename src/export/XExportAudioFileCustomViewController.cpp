#include "export/XExportAudioFileCustomViewController.h"

#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"

XExportAudioFileCustomViewController::XExportAudioFileCustomViewController()
    : outputPrms_(makeRef<XAudioFileExportPrms>()) {}

XExportAudioFileCustomViewController::~XExportAudioFileCustomViewController() = default;

Ref<XAudioFileExportPrms> XExportAudioFileCustomViewController::outputPrms() const { return outputPrms_->copy(); }

void XExportAudioFileCustomViewController::setOutputPrms(const Ref<XAudioFileExportPrms>& prms) {
  outputPrms_ = prms ? prms->copy() : makeRef<XAudioFileExportPrms>();
}

uint32_t XExportAudioFileCustomViewController::destAudioFileTypeID(uint32_t sourceType) const noexcept {
  return audioFileTypeID_ != 0 ? audioFileTypeID_ : sourceType;
}

void XExportAudioFileCustomViewController::fillDestASBD(uint32_t destType, uint32_t sourceChannels,
                                                        double sourceRate, int32_t sourceBits,
                                                        AudioStreamBasicDescription* asbd) const {
  XFileUtilities::fillASBD(destType, numOfChannels_ != 0 ? numOfChannels_ : sourceChannels,
                           sampleRate_ != 0 ? sampleRate_ : uint32_t(sourceRate),
                           bitDepth_ != 0 ? bitDepth_ : (sourceBits != 0 ? sourceBits : 16), asbd);
}
