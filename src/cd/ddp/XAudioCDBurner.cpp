#include "cd/ddp/XAudioCDBurner.h"

#include "core/CXException.h"
#include "core/ReportError.h"

bool XAudioCDBurner::burn(const CfURL*, const XAudioCDTextRecord*, const std::vector<Ref<XAudioCDTrack>>*, QWidget*,
                          Ref<XError>* error) {
  ReportError("burn", kCXErrUnimplemented);
  if (error) *error = XError::make(kCXErrUnimplemented, "Sorry, audio CDs cannot be burned yet.");
  return false;
}
