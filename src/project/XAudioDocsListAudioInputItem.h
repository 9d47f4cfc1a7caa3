#pragma once
// A live audio input of the documents list; the item owns its XAudioInput.

#include "project/XAudioDocsListSourceItem.h"

class XAudioInput;

class XAudioDocsListAudioInputItem : public XAudioDocsListSourceItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListAudioInputItem";

  // initWithName: a new input, muted and switched on.
  explicit XAudioDocsListAudioInputItem(const std::string& name);

  static Ref<XAudioDocsListAudioInputItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  XAudioDocsListAudioInputItem() = default;
  void adoptFreshSource() override;
};
