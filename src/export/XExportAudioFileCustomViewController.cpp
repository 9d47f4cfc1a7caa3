#include "export/XExportAudioFileCustomViewController.h"

#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"

XExportAudioFileCustomViewController::XExportAudioFileCustomViewController()
    : outputPrms_(makeRef<XAudioFileExportPrms>()) {}

XExportAudioFileCustomViewController::~XExportAudioFileCustomViewController() = default;

namespace {

// A copy carries neither processor nor name: they are set on it here.
Ref<XAudioFileExportPrms> fullCopy(const XAudioFileExportPrms& prms) {
  Ref<XAudioFileExportPrms> c = prms.copy();
  c->setIoProcessor(prms.ioProcessor());
  c->setDestAudioFileName(prms.destAudioFileName());
  return c;
}

}  // namespace

Ref<XAudioFileExportPrms> XExportAudioFileCustomViewController::outputPrms() const { return fullCopy(*outputPrms_); }

void XExportAudioFileCustomViewController::setOutputPrms(const Ref<XAudioFileExportPrms>& prms) {
  outputPrms_ = prms ? fullCopy(*prms) : makeRef<XAudioFileExportPrms>();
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
