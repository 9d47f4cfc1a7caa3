#pragma once
// The common base of the documents list's items: a name, a unique ID and,
// for the kinds that own one, a sound source.

#include "ui/controls/model/XOutlineViewListItem.h"

class XAudioGenerator;

class XAudioDocsListItem : public XOutlineViewListItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListItem";

  XAudioDocsListItem() = default;
  explicit XAudioDocsListItem(const std::string& name) : XOutlineViewListItem(name) {}

  // The item's sound source; null for kinds that own none.
  virtual Ref<XAudioGenerator> audioGenerator() const;
  // The source's unique ID when there is a source, else the item's own.
  int64_t uniqueID() const override;

  // Connects a new source to every output bus, switches its meters on and,
  // for an item without a name, names the item after it.
  void initAudioGenerator(const Ref<XAudioGenerator>& source);
  // Switches the source off and disposes of it.
  static void disposeAudioGenerator(const Ref<XAudioGenerator>& source);

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {XOutlineViewListItem::kClassName}; }

protected:
  // Sends the source "kXAudioGeneratorTurnON" with this item as sender.
  void turnOn(XAudioGenerator* source);
};
