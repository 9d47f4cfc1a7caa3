#pragma once
// One CD track of a layout: its start (index-1 point) and the pause before
// it as frame positions on the layout's timeline, marked by a start marker
// (type 6) and a pause marker (type 7), its pause lock, pregap mode,
// pre-emphasis and copy flags and its own CD-Text record, whose changes it
// passes to its listener (the layout).
//
// Threads: the main thread. The two markers are made once and live as
// long as the track.

#include <cstdint>
#include <string>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioMarker.h"

class CfDictionary;
class XAudioCDTrack;
class XError;

class XAudioCDTrackListener {
public:
  virtual void XAudioCDTrackCdTextRecordWillChange(XAudioCDTrack* track, XAudioCDTextRecord* record) = 0;
  virtual void XAudioCDTrackCdTextRecordChanged(XAudioCDTrack* track, XAudioCDTextRecord* record) = 0;

protected:
  ~XAudioCDTrackListener() = default;
};

class XAudioCDTrack : public CfObject {
public:
  static constexpr int32_t kStartMarkerType = 6;
  static constexpr int32_t kPauseMarkerType = 7;
  static constexpr int64_t kPreGapModeManual = 0;
  static constexpr int64_t kPreGapModeAuto = 1;
  static constexpr const char kUndoKey[] = "XAudioCDTrack";

  // init:cdTrackPreGap:audioCDTextRecord: with a copy of the record (null:
  // of the settings' default track record); the pause is kept no longer than
  // the start.
  XAudioCDTrack(uint64_t cdTrackStart, uint64_t cdTrackPreGap, const XAudioCDTextRecord* audioCDTextRecord);
  XAudioCDTrack(uint64_t cdTrackStart, uint64_t cdTrackPreGap) : XAudioCDTrack(cdTrackStart, cdTrackPreGap, nullptr) {}
  XAudioCDTrack() : XAudioCDTrack(0, 0, nullptr) {}
  // Null without an "XAudioCDTrack" entry or when the entry is damaged.
  static Ref<XAudioCDTrack> initWithUndoState(const CfDictionary& state);
  // Same start, pause, record (copied), lock, flags and comment; a new ID,
  // mode MANUAL, no listener.
  Ref<XAudioCDTrack> copy() const;

  uint64_t cdTrackUniqueID() const noexcept { return uniqueID_; }
  uint64_t cdTrackStart() const;
  uint64_t cdTrackPause() const noexcept { return cdTrackPause_; }
  uint64_t cdTrackPreGap() const noexcept { return cdTrackPause_; }
  // start - pause; 0 when a restored pause lies past the start.
  uint64_t cdTrackFirstFrame() const;

  // Ignored when the pause is locked and the start lies below it; otherwise
  // shortens the pause to the start when it is longer.
  void setCdTrackStart(uint64_t start);
  // Ignored when locked and different; a pause past the start becomes it.
  void setCdTrackPause(uint64_t pause);
  // Both at once, the lock not asked.
  void setCdTrackStart(uint64_t start, uint64_t pause);
  bool canSetCdTrackStartTo(uint64_t start) const noexcept;
  bool canSetCdTrackPauseTo(uint64_t pause) const;
  // Start and pause scaled (truncated), the lock not asked.
  void applyRatio(double ratio);

  bool cdTrackPauseLocked() const noexcept { return cdTrackPauseLocked_; }
  void setCdTrackPauseLocked(bool v) noexcept { cdTrackPauseLocked_ = v; }
  // 0 MANUAL, 1 AUTO.
  int64_t cdTrackPreGapMode() const noexcept { return preGapMode_; }
  void setCdTrackPreGapMode(int64_t v) noexcept { preGapMode_ = v; }
  // "MAN", "AUTO", "-".
  const char* preGapModeText() const noexcept;
  bool preEmphasis() const noexcept { return preEmphasis_; }
  void setPreEmphasis(bool v) noexcept { preEmphasis_ = v; }
  bool copyProtection() const noexcept { return copyProtection_; }
  void setCopyProtection(bool v) noexcept { copyProtection_ = v; }

  // The record's title and message.
  std::string cdTrackTitle() const;
  void setCdTrackTitle(const std::string& title);
  std::string comment() const;
  void setComment(const std::string& comment);

  XAudioCDTrackListener* audioCDTrackListener() const noexcept { return listener_; }
  // Not owned: the owner clears it before it goes.
  void setAudioCDTrackListener(XAudioCDTrackListener* l) noexcept { listener_ = l; }

  const Ref<XAudioCDTextRecord>& audioCDTextRecord() const noexcept { return audioCDTextRecord_; }
  // Stored as given; the observation of the record it replaces ends.
  void setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& record);

  Ref<XAudioMarker> cdTrackStartMarker() const;
  Ref<XAudioMarker> cdTrackPauseMarker() const;

  // The entry "XAudioCDTrack"; a project stores the same.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  // 'iErr' without the entry or with a missing or damaged start or pause;
  // a pause past the start becomes the start.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  bool prepareProjectRestore(CfDictionary& state, Ref<XError>* error) {
    return prepareUndoState(state, error, nullptr);
  }
  bool projectRestore(const CfDictionary& state, Ref<XError>* error) { return doUndoState(state, error, nullptr); }

protected:
  ~XAudioCDTrack() override;

private:
  void observe(const Ref<XAudioCDTextRecord>& record);
  void recordWillChange(const CfObject* sender);
  void recordChanged(const CfObject* sender);
  void renameMarkers();
  void placePauseMarker();

  uint64_t uniqueID_;
  uint64_t cdTrackPause_ = 0;
  bool cdTrackPauseLocked_ = false;
  bool preEmphasis_ = false;
  bool copyProtection_ = false;
  int64_t preGapMode_ = 0;
  XAudioCDTrackListener* listener_ = nullptr;
  Ref<XAudioCDTextRecord> audioCDTextRecord_;
  uint64_t willChangeObserver_ = 0;
  uint64_t changedObserver_ = 0;
  Ref<XAudioMarker> startMarker_;
  Ref<XAudioMarker> pauseMarker_;
};
