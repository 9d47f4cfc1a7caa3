// The batch processor's project entry and undo state: the input's
// dictionary is restored as a project into a fresh batch processor, then
// applied as an undo step (with its "userData" when it holds one), and the
// batch processor's own entries are written again.
#include "batch/XBatchProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzProjectEntrySupport.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzBatchEntry(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  Ref<XAudioDocsListController> list = brevFuzzEntryList();
  Ref<CfDictionary> entry = brevFuzzEntryDictionary(data, size);
  if (!entry) return 0;
  Ref<XBatchProcessor> batch = makeRef<XBatchProcessor>(2);
  batch->setDocsListController(list);
  batch->projectRestore(*entry, nullptr);
  auto* userData = dynamic_cast<const CfDictionary*>(entry->objectForKey("userData"));
  batch->doUndoState(*entry, nullptr, userData);
  Ref<CfDictionary> again = CfDictionary::make(true);
  batch->prepareProjectRestore(*again, nullptr);
  batch->prepareUndoState(*again, nullptr, userData);
  batch->dispose();
  return 0;
}
