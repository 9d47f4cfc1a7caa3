#pragma once
// A named range of frames with its start and end markers, which carry the
// region's ID and follow its edges. Main thread only (unguarded counters).

#include <cstdint>
#include <mutex>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "core/XChangeCallbacks.h"

struct AudioFileRegion {
  uint32_t mRegionID = 0;
  const CfString* mName = nullptr;
  uint32_t mFlags = 0;
  uint32_t mNumberMarkers = 0;
};

inline constexpr const char kXAudioRegionDefaultName[] = "New Audio Region";

class XAudioRegion : public XAudioSelection {
public:
  static constexpr const char kClassName[] = "XAudioRegion";

  // New ID; a missing name becomes "Region-<n>"; markers on channel -1 with
  // the region's ID; hidden.
  XAudioRegion(int32_t channelCode, uint64_t start, uint64_t length, const Ref<CfString>& name);
  // Channel -1, [0, 0), "New Audio Region".
  XAudioRegion();
  static Ref<XAudioRegion> initStartEnd(int32_t channelCode, uint64_t start, uint64_t end, const Ref<CfString>& name);
  // Over the selection; with none the default region (the name is unused).
  static Ref<XAudioRegion> initWithSelection(const XAudioSelection* selection, const Ref<CfString>& name);
  static Ref<XAudioRegion> initByRegion(const XAudioRegion& region);

  // New ID and markers, the same hidden flag, not selected.
  Ref<XAudioSelection> copyWithZone() const override;
  Ref<XAudioRegion> copy() const;

  const Ref<CfString>& regionName() const noexcept { return regionName_; }
  // Names both markers anew (two rename notifications).
  void setRegionName(const Ref<CfString>& name);
  uint64_t regionID() const noexcept { return regionID_; }
  void assignNewRegionID();
  Ref<XAudioMarker> audioRegionStartMarker() const;
  Ref<XAudioMarker> audioRegionEndMarker() const;

  void setStart(uint64_t s) override;
  void setLength(uint64_t l) override;
  // Called with "start" or "length" after the value changed.
  XChangeCallbacks& changeCallbacks() noexcept { return changeCallbacks_; }
  void set(int32_t channelCode, uint64_t start, uint64_t length, const Ref<CfString>& name);
  void set(const XAudioRegion& other);
  // Edges from the markers after a view moved them.
  void syncRegionToMarkers();

  bool selected() const noexcept { return selected_; }
  void setSelected(bool v);
  bool audioFileRegionHidden() const noexcept { return hidden_; }
  void setAudioFileRegionHidden(bool v) noexcept { hidden_ = v; }

  // Head only; reports 'nilP' under "XAudioRegionToAudioFileRegion".
  void XAudioRegionToAudioFileRegion(AudioFileRegion* region) const;

  // Entry "XAudioRegion" holding the selection's entry and the region's.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // The ID is not restored; 'iErr' and no change on a damaged state.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {XAudioSelection::kClassName}; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioRegion> initWithCoder(KeyedUnarchiver& coder);
  // Registers the marker class as well.
  static void registerArchiveClass();

protected:
  ~XAudioRegion() override = default;

private:
  void nameMarkers();
  void placeMarkers();

  Ref<CfString> regionName_;
  uint64_t regionID_ = 0;
  mutable std::mutex markers_;
  Ref<XAudioMarker> startMarker_;
  Ref<XAudioMarker> endMarker_;
  bool hidden_ = true;
  bool selected_ = false;
  XChangeCallbacks changeCallbacks_;
};
