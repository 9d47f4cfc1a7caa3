#pragma once
// A child row of the region outline: the region's length.

#include <cstdint>
#include <string>

#include "ui/controls/model/XOutlineViewListItem.h"

class XAudioFilePlayerGUIRegionLengthItem : public XOutlineViewListItem {
public:
  XAudioFilePlayerGUIRegionLengthItem(const std::string& name, uint64_t regionID)
      : XOutlineViewListItem(name), regionID_(regionID) {}
  uint64_t regionID() const noexcept { return regionID_; }

private:
  uint64_t regionID_;
};
