#pragma once
// A child row of the region outline: the region's start (marker 0) or end
// (marker 1).

#include <cstdint>
#include <string>

#include "ui/controls/model/XOutlineViewListItem.h"

class XAudioFilePlayerGUIRegionMarkerItem : public XOutlineViewListItem {
public:
  XAudioFilePlayerGUIRegionMarkerItem(const std::string& name, uint64_t regionID, int32_t markerID)
      : XOutlineViewListItem(name), regionID_(regionID), markerID_(markerID) {}
  uint64_t regionID() const noexcept { return regionID_; }
  int32_t markerID() const noexcept { return markerID_; }

private:
  uint64_t regionID_;
  int32_t markerID_;
};
