#pragma once
// One CD track of a layout: its start (index-1 point) and the pause before
// it as frame positions on the layout's timeline, marked by a start marker
// (type 6) and a pause marker (type 7), its pre-emphasis and copy flags and
// its own CD-Text record.
//
// What is built so far is what the DDP image and the burner read of a
// track; the timeline's editing of tracks comes with the layout's tracks.

#include <cstdint>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioMarker.h"

class XAudioCDTrack : public CfObject {
public:
  static constexpr int32_t kStartMarkerType = 6;
  static constexpr int32_t kPauseMarkerType = 7;

  // init:cdTrackPreGap:audioCDTextRecord: with a copy of the record (null:
  // of the settings' default track record); the pause is kept no longer than
  // the start.
  XAudioCDTrack(uint64_t cdTrackStart, uint64_t cdTrackPreGap, const XAudioCDTextRecord* audioCDTextRecord);

  uint64_t uniqueID() const noexcept { return uniqueID_; }
  uint64_t cdTrackStart() const noexcept { return startMarker_->position(); }
  // Ignored when the pause is locked and the start lies below it; otherwise
  // shortens the pause to the start when it is longer.
  void setCdTrackStart(uint64_t v);
  uint64_t cdTrackPause() const noexcept { return cdTrackPause_; }
  uint64_t cdTrackPreGap() const noexcept { return cdTrackPause_; }
  bool cdTrackPauseLocked() const noexcept { return cdTrackPauseLocked_; }
  void setCdTrackPauseLocked(bool v) noexcept { cdTrackPauseLocked_ = v; }
  bool preEmphasis() const noexcept { return preEmphasis_; }
  void setPreEmphasis(bool v) noexcept { preEmphasis_ = v; }
  bool copyProtection() const noexcept { return copyProtection_; }
  void setCopyProtection(bool v) noexcept { copyProtection_ = v; }
  // 0 "MAN".
  int32_t preGapMode() const noexcept { return preGapMode_; }
  const Ref<XAudioCDTextRecord>& audioCDTextRecord() const noexcept { return audioCDTextRecord_; }
  const Ref<XAudioMarker>& startMarker() const noexcept { return startMarker_; }
  const Ref<XAudioMarker>& pauseMarker() const noexcept { return pauseMarker_; }

private:
  uint64_t uniqueID_;
  uint64_t cdTrackPause_ = 0;
  bool cdTrackPauseLocked_ = false;
  bool preEmphasis_ = false;
  bool copyProtection_ = false;
  int32_t preGapMode_ = 0;
  Ref<XAudioCDTextRecord> audioCDTextRecord_;
  Ref<XAudioMarker> startMarker_;
  Ref<XAudioMarker> pauseMarker_;
};
