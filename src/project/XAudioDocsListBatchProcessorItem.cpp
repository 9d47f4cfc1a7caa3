#include "project/XAudioDocsListBatchProcessorItem.h"

#include <mutex>

#include "core/XAppGlobals.h"
#include "batch/XBatchProcessor.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

XAudioDocsListBatchProcessorItem::XAudioDocsListBatchProcessorItem(const std::string& name)
    : XAudioDocsListSourceItem(name) {
  adoptFreshSource();
}

void XAudioDocsListBatchProcessorItem::adoptFreshSource() { setAudioGenerator(makeRef<XBatchProcessor>(2)); }

XAudioDocsListBatchProcessorItem::XAudioDocsListBatchProcessorItem(const Ref<XBatchProcessor>& processor)
    : XAudioDocsListSourceItem("BatchProcessor") {
  setAudioGenerator(processor);
}

Ref<XBatchProcessor> XAudioDocsListBatchProcessorItem::batchProcessor() const {
  return refCast<XBatchProcessor>(audioGenerator());
}

Ref<XAudioDocsListBatchProcessorItem> XAudioDocsListBatchProcessorItem::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioDocsListBatchProcessorItem> item =
      Ref<XAudioDocsListBatchProcessorItem>::adopt(new XAudioDocsListBatchProcessorItem);
  if (!item->decodeSource<XBatchProcessor>(coder, false)) return {};
  return item;
}

void XAudioDocsListBatchProcessorItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XBatchProcessor::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
