/*
 * Gives a list item its name and an ID requested from XUtilities, and keeps a root item's children
 * in order while references are added, inserted, removed and moved.
 */
#include "ui/controls/XOutlineViewListItem.h"

#include <algorithm>

#include "core/XUtilities.h"

XOutlineViewListItem::XOutlineViewListItem(const std::string& name)
    : name_(name), uniqueID_(static_cast<int64_t>(XUtilities::requestUniqueID())) {}

void XOutlineViewRootItem::addChild(const Ref<XOutlineViewListItem>& item) {
  if (item) children_.push_back(item);
}

void XOutlineViewRootItem::addChild(const Ref<XOutlineViewListItem>& item, int64_t index) {
  if (!item) return;
  if (index < 1) children_.insert(children_.begin(), item);
  else if (index >= static_cast<int64_t>(children_.size())) children_.push_back(item);
  else children_.insert(children_.begin() + index, item);
}

void XOutlineViewRootItem::removeChild(const XOutlineViewListItem* item) {
  std::erase_if(children_, [item](const Ref<XOutlineViewListItem>& c) { return c.get() == item; });
}

void XOutlineViewRootItem::moveChildFromIndex(int64_t from, int64_t to) {
  const int64_t n = static_cast<int64_t>(children_.size());
  if (from < 0 || from >= n) return;
  // This reference keeps the item alive while erase drops the list's own.
  Ref<XOutlineViewListItem> item = children_[static_cast<size_t>(from)];
  children_.erase(children_.begin() + from);
  // The target is a position in the list before the removal, so a move down loses one: in A B C D,
  // 0 to 3 becomes index 2 and gives B C A D.
  int64_t dest = from < to ? to - 1 : to;
  dest = std::clamp<int64_t>(dest, 0, static_cast<int64_t>(children_.size()));
  children_.insert(children_.begin() + dest, item);
}
