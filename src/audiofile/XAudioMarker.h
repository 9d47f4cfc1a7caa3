#pragma once
// The one marker type of the system: a named, typed point on a frame
// timeline. Plain model object without a lock; created on the main thread
// (marker IDs come from the unguarded unique-ID counter).

#include <cstdint>
#include <vector>

#include "core/XUndoer.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;

inline constexpr const char kXAudioMarkerNameChanged[] = "kXAudioMarkerNameChanged";

inline constexpr int32_t kXAudioMarkerTypeGeneric = 0;
inline constexpr int32_t kXAudioMarkerTypePlayback = 1;
inline constexpr int32_t kXAudioMarkerTypeLoopStart = 4;
inline constexpr int32_t kXAudioMarkerTypeLoopEnd = 5;
inline constexpr int32_t kXAudioMarkerTypeCDTrackStart = 6;
inline constexpr int32_t kXAudioMarkerTypeCDTrackPause = 7;
inline constexpr int32_t kXAudioMarkerTypeRegionStart = 10;
inline constexpr int32_t kXAudioMarkerTypeRegionEnd = 11;
// The highest type the views accept; archives and states above it are damaged.
inline constexpr int32_t kXAudioMarkerTypeMax = 11;

// The audio-file service's marker record.
struct AudioFileSMPTETime {
  int8_t mHours = 0;
  uint8_t mMinutes = 0;
  uint8_t mSeconds = 0;
  uint8_t mFrames = 0;
  uint32_t mSubFrameSampleOffset = 0;
};

struct AudioFileMarker {
  double mFramePosition = 0;
  const CfString* mName = nullptr;  // borrowed, not retained
  int32_t mMarkerID = 0;
  AudioFileSMPTETime mSMPTETime;
  uint32_t mType = 0;
  uint16_t mReserved = 0;
  uint16_t mChannel = 0;
};

class XAudioMarker : public CfObject, public ArchiveCoding, public XUndoer {
public:
  static constexpr const char kClassName[] = "XAudioMarker";

  // New ID; a missing name becomes "Marker-<ID>"; lock and selection off.
  XAudioMarker(uint64_t position, const Ref<CfString>& name, int32_t channelCode, int32_t markerType);
  // Position 0, "marker", channel -1, generic.
  XAudioMarker();
  // Built from a state of prepareUndoState, ID included; no new ID, no
  // notification. Null when the state is damaged.
  static Ref<XAudioMarker> initWithUndoState(const CfDictionary& state);

  // Same values, a new ID.
  Ref<XAudioMarker> copy() const;

  uint64_t markerID() const noexcept { return markerID_; }
  void setMarkerID(uint64_t v) noexcept { markerID_ = v; }
  void assignNewMarkerID();
  const Ref<CfString>& markerName() const noexcept { return markerName_; }
  // Stores a copy and posts kXAudioMarkerNameChanged, every time.
  void setMarkerName(const Ref<CfString>& name);
  int32_t channelCode() const noexcept { return channelCode_; }
  void setChannelCode(int32_t v) noexcept { channelCode_ = v; }
  int32_t markerType() const noexcept { return markerType_; }
  void setMarkerType(int32_t v) noexcept { markerType_ = v; }
  uint64_t position() const noexcept { return position_; }
  void setPosition(uint64_t v) noexcept { position_ = v; }
  bool isPositionLocked() const noexcept { return lockPosition_; }
  void setLockPosition(bool v) noexcept { lockPosition_ = v; }
  bool selected() const noexcept { return selected_; }
  void setSelected(bool v) noexcept { selected_ = v; }

  // Reports 'nilP' under "XAudioMarkerToAudioFileMarker" without a record.
  void XAudioMarkerToAudioFileMarker(AudioFileMarker* marker) const;

  // A new array of the same markers by ascending position; empty for none.
  // Entries that are not markers are left out.
  static Ref<CfArray> markersListSortedByPosition(const CfArray* markers);

  // The fields straight into `state` (no class key).
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // Everything but the ID; 'iErr' and no change on a damaged value.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Keeps the archived ID; posts one rename notification.
  static Ref<XAudioMarker> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  ~XAudioMarker() override = default;

private:
  struct RootInit {};
  explicit XAudioMarker(RootInit) {}
  struct Values;
  static Values readState(const CfDictionary& state);

  uint64_t markerID_ = 0;
  Ref<CfString> markerName_;
  int32_t channelCode_ = 0;
  int32_t markerType_ = 0;
  uint64_t position_ = 0;
  bool lockPosition_ = false;
  bool selected_ = false;
};
