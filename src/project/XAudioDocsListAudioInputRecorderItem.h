#pragma once
// An input recorder of the documents list; the item owns its XAudioInputRecorder.

#include "project/XAudioDocsListSourceItem.h"

class XAudioInputRecorder;

class XAudioDocsListAudioInputRecorderItem : public XAudioDocsListSourceItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListAudioInputRecorderItem";

  // initWithName: a new recorder, muted and switched on.
  explicit XAudioDocsListAudioInputRecorderItem(const std::string& name);

  static Ref<XAudioDocsListAudioInputRecorderItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  XAudioDocsListAudioInputRecorderItem() = default;
  void adoptFreshSource() override;
};
