#pragma once
// A root row of the region outline: one region, named by its ID.

#include <cstdint>
#include <string>

#include "ui/controls/model/XOutlineViewListItem.h"

class XAudioFilePlayerGUIRegionRootItem : public XOutlineViewRootItem {
public:
  XAudioFilePlayerGUIRegionRootItem(const std::string& name, uint64_t regionID)
      : XOutlineViewRootItem(name, 0), regionID_(regionID) {}
  uint64_t regionID() const noexcept { return regionID_; }

private:
  uint64_t regionID_;
};
