#include "cd/layout/XAudioCDTrack.h"

#include <algorithm>

#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"

XAudioCDTrack::XAudioCDTrack(uint64_t cdTrackStart, uint64_t cdTrackPreGap,
                             const XAudioCDTextRecord* audioCDTextRecord)
    : uniqueID_(XUtilities::requestUniqueID()), cdTrackPause_(std::min(cdTrackPreGap, cdTrackStart)) {
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  if (audioCDTextRecord)
    audioCDTextRecord_ = audioCDTextRecord->copy();
  else
    audioCDTextRecord_ = settings ? settings->defaultCDTrackCDTextRecord() : makeRef<XAudioCDTextRecord>();
  if (settings) {
    preEmphasis_ = settings->audioCDPE_On();
    copyProtection_ = settings->audioCDCP_On();
  }
  const Ref<CfString>& title = audioCDTextRecord_->cdTextTitle();
  pauseMarker_ = makeRef<XAudioMarker>(cdTrackStart - cdTrackPause_, title, -1, kPauseMarkerType);
  startMarker_ = makeRef<XAudioMarker>(cdTrackStart, title, -1, kStartMarkerType);
}

void XAudioCDTrack::setCdTrackStart(uint64_t v) {
  if (cdTrackPauseLocked_ && v < cdTrackPause_) return;
  startMarker_->setPosition(v);
  cdTrackPause_ = std::min(cdTrackPause_, v);
  pauseMarker_->setPosition(v - cdTrackPause_);
}
