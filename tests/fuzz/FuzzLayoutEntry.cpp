// The CD layout's project entry and undo state: the input's dictionary is
// restored as a project into a fresh layout, then applied as an undo state,
// and the layout's own entries are written again.
#include "cd/layout/XAudioCDLayout.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzProjectEntrySupport.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzLayoutEntry(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  Ref<XAudioDocsListController> list = brevFuzzEntryList();
  Ref<CfDictionary> entry = brevFuzzEntryDictionary(data, size);
  if (!entry) return 0;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setDocsListController(list);
  layout->projectRestore(*entry, nullptr);
  layout->doUndoState(*entry, nullptr, nullptr);
  Ref<CfDictionary> again = CfDictionary::make(true);
  layout->prepareProjectRestore(*again, nullptr);
  layout->prepareUndoState(*again, nullptr, nullptr);
  layout->dispose();
  return 0;
}
