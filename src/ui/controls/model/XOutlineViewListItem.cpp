/*
 * Builds the two levels of an outline list and moves them to and from a keyed archive. A root
 * holds its children by strong reference in an ordered vector, and the editing methods change just
 * that vector, so telling a view or a client is up to the caller. Encoding a root takes its
 * children along. For decoding, a factory makes a default object and decodeFromCoder fills it; the
 * registration methods make the factories known by class name.
 */
#include "ui/controls/model/XOutlineViewListItem.h"

#include <algorithm>

#include <mutex>

#include "core/XUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

XOutlineViewListItem::XOutlineViewListItem(const std::string& name)
    : name_(name), uniqueID_(static_cast<int64_t>(XUtilities::requestUniqueID())) {}

void XOutlineViewRootItem::addChild(const Ref<XOutlineViewListItem>& item) {
  if (item) children_.push_back(item);
}

void XOutlineViewRootItem::addChild(const Ref<XOutlineViewListItem>& item, int64_t index) {
  if (!item) return;
  // With three children, 0 goes to the front, 2 lands before the third and 3 is appended.
  if (index < 1)
    children_.insert(children_.begin(), item);
  else if (index >= static_cast<int64_t>(children_.size()))
    children_.push_back(item);
  else
    children_.insert(children_.begin() + index, item);
}

void XOutlineViewRootItem::removeChild(const XOutlineViewListItem* item) {
  // Matches by address, so another item with the same name stays.
  std::erase_if(children_, [item](const Ref<XOutlineViewListItem>& c) { return c.get() == item; });
}

void XOutlineViewRootItem::moveChildFromIndex(int64_t from, int64_t to) {
  const int64_t n = static_cast<int64_t>(children_.size());
  if (from < 0 || from >= n) return;
  // Holds a reference of its own, since the erase below drops the list's.
  Ref<XOutlineViewListItem> item = children_[static_cast<size_t>(from)];
  children_.erase(children_.begin() + from);
  // The erase shifts later items down by one, so a target behind the source shrinks by one. In A B
  // C D, moving 0 to 3 inserts at 2 and gives B C A D, while 3 to 1 gives A D B C.
  int64_t dest = from < to ? to - 1 : to;
  dest = std::clamp<int64_t>(dest, 0, static_cast<int64_t>(children_.size()));
  children_.insert(children_.begin() + dest, item);
}

void XOutlineViewListItem::encodeWithCoder(KeyedArchiver& coder) const { coder.encodeString("name", name_); }

void XOutlineViewListItem::decodeFromCoder(KeyedUnarchiver& coder) {
  name_ = coder.decodeStringForKey("name", "Untitled");
}

Ref<XOutlineViewListItem> XOutlineViewListItem::initWithCoder(KeyedUnarchiver& coder) {
  auto item = makeRef<XOutlineViewListItem>();
  item->decodeFromCoder(coder);
  return item;
}

void XOutlineViewListItem::registerArchiveClass() {
  // The flag makes repeated or concurrent calls register the class once.
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName,
                                        [](KeyedUnarchiver& coder) -> CfRef { return initWithCoder(coder); });
  });
}

void XOutlineViewRootItem::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeString("name", name_);
  coder.encodeInt32("type", type_);
  Ref<CfArray> list = CfArray::make(true);
  for (const auto& c : children_) list->appendObject(c);
  coder.encodeObject("children", list);
}

bool XOutlineViewRootItem::decodeFromCoder(KeyedUnarchiver& coder) {
  name_ = coder.decodeStringForKey("name", "Unknown");
  type_ = coder.decodeInt32ForKey("type", -1);
  children_.clear();
  // A root archived without children is valid and stays empty.
  if (!coder.containsValueForKey("children")) return true;
  CfRef obj = coder.decodeObject("children");
  if (coder.failed()) return false;
  auto list = refCast<CfArray>(obj);
  if (!list) {
    coder.failWithError("XOutlineViewRootItem: \"children\" is not a list");
    return false;
  }
  for (size_t i = 0; i < list->count(); ++i) {
    // Subclasses of the list item pass the cast; one foreign object fails the whole root, and
    // initWithCoder then returns null.
    auto* item = dynamic_cast<XOutlineViewListItem*>(list->objectAt(i));
    if (!item) {
      coder.failWithError("XOutlineViewRootItem: \"children\" holds an object that is not a list item");
      return false;
    }
    children_.push_back(Ref<XOutlineViewListItem>::retain(item));
  }
  return true;
}

Ref<XOutlineViewRootItem> XOutlineViewRootItem::initWithCoder(KeyedUnarchiver& coder) {
  auto root = makeRef<XOutlineViewRootItem>();
  if (!root->decodeFromCoder(coder)) return {};
  return root;
}

void XOutlineViewRootItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName,
                                        [](KeyedUnarchiver& coder) -> CfRef { return initWithCoder(coder); });
  });
}
