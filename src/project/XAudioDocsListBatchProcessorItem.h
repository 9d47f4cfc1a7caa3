#pragma once
// The batch processor of the documents list; the item owns the project's XBatchProcessor, which it
// never turns on. It archives the processor whole under "batchProcessor".

#include "project/XAudioDocsListSourceItem.h"

class XBatchProcessor;

class XAudioDocsListBatchProcessorItem : public XAudioDocsListSourceItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListBatchProcessorItem";

  // initWithName: a new processor of two channels.
  explicit XAudioDocsListBatchProcessorItem(const std::string& name);
  // initWithBatchProcessor: named "BatchProcessor".
  explicit XAudioDocsListBatchProcessorItem(const Ref<XBatchProcessor>& processor);
  Ref<XBatchProcessor> batchProcessor() const;

  static Ref<XAudioDocsListBatchProcessorItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  XAudioDocsListBatchProcessorItem() = default;
  void adoptFreshSource() override;
  const char* sourceArchiveKey() const override { return "batchProcessor"; }
};
