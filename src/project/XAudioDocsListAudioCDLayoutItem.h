#pragma once
// The CD layout of the documents list; the item owns the project's
// XAudioCDLayout. It archives only its name: a decoded item makes a fresh
// layout, which the list then restores from the archive's "audioCDLayout".

#include "project/XAudioDocsListSourceItem.h"

class XAudioCDLayout;

class XAudioDocsListAudioCDLayoutItem : public XAudioDocsListSourceItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListAudioCDLayoutItem";

  // init: named "AudioCDLayout".
  XAudioDocsListAudioCDLayoutItem();
  // initWithName: a new layout, switched on.
  explicit XAudioDocsListAudioCDLayoutItem(const std::string& name);
  // initWithAudioCDLayout: named "AudioCDLayout", adopting the layout.
  explicit XAudioDocsListAudioCDLayoutItem(const Ref<XAudioCDLayout>& layout);

  Ref<XAudioCDLayout> audioCDLayout() const;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioDocsListAudioCDLayoutItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  void adoptFreshSource() override;
};
