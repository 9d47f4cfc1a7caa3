#pragma once
// The items of outline lists: roots (one per numeric type, drawn as group
// rows) and the list items under them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedArchiver;
class KeyedUnarchiver;

class XOutlineViewListItem : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "XOutlineViewListItem";

  XOutlineViewListItem() : XOutlineViewListItem("Untitled") {}
  explicit XOutlineViewListItem(const std::string& name);
  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  // Drawn anew for every item made or decoded; never archived.
  virtual int64_t uniqueID() const { return uniqueID_; }

  // Keyed coding: "name" only; a decoded item draws a new unique ID.
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XOutlineViewListItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  // For subclasses' decoders: reads this class's own keys.
  void decodeFromCoder(KeyedUnarchiver& coder);

private:
  std::string name_;
  int64_t uniqueID_;
};

class XOutlineViewRootItem : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "XOutlineViewRootItem";

  XOutlineViewRootItem() : XOutlineViewRootItem("Unknown", -1) {}
  XOutlineViewRootItem(const std::string& name, int32_t type) : name_(name), type_(type) {}

  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::vector<Ref<XOutlineViewListItem>>& children() const { return children_; }

  void addChild(const Ref<XOutlineViewListItem>& item);
  // Below 1 inserts at the front, beyond the count appends.
  void addChild(const Ref<XOutlineViewListItem>& item, int64_t index);
  // Removes every occurrence.
  void removeChild(const XOutlineViewListItem* item);
  // `to` is a drop position in the list as it was before the move.
  void moveChildFromIndex(int64_t from, int64_t to);

  // Keyed coding: "name", "type" and "children" (the list of items).
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XOutlineViewRootItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

protected:
  // For subclasses' decoders; false (and the coder failed) on a bad archive.
  bool decodeFromCoder(KeyedUnarchiver& coder);

private:
  std::string name_;
  int32_t type_;
  std::vector<Ref<XOutlineViewListItem>> children_;
};
