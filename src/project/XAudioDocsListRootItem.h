#pragma once
// A root of the documents list: one per kind of document, with its type
// number and its items.

#include "ui/controls/model/XOutlineViewListItem.h"

// Root types of the documents list.
enum : int32_t {
  kXAudioDocsListUnknownType = 0,
  kXAudioDocsListAudioInputsType = 1,
  kXAudioDocsListVirtualInstrumentsType = 2,
  kXAudioDocsListAudioInputRecordersType = 3,
  kXAudioDocsListAudioFilesType = 4,
  kXAudioDocsListAudioCDLayoutType = 5,
  kXAudioDocsListAudioEditorType = 6,
  kXAudioDocsListBatchProcessorType = 7,
};

class XAudioDocsListRootItem : public XOutlineViewRootItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListRootItem";

  XAudioDocsListRootItem() : XOutlineViewRootItem("Unknown", kXAudioDocsListUnknownType) {}
  XAudioDocsListRootItem(const std::string& name, int32_t type) : XOutlineViewRootItem(name, type) {}

  static Ref<XAudioDocsListRootItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {XOutlineViewRootItem::kClassName}; }
};
