#include "project/XAudioDocsListAudioInputRecorderItem.h"

#include <mutex>

#include "core/XAppGlobals.h"
#include "mixer/XAudioInputRecorder.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

XAudioDocsListAudioInputRecorderItem::XAudioDocsListAudioInputRecorderItem(const std::string& name)
    : XAudioDocsListSourceItem(name) {
  adoptFreshSource();
}

void XAudioDocsListAudioInputRecorderItem::adoptFreshSource() {
  Ref<XAudioGenerator> recorder = makeRef<XAudioInputRecorder>(2, XAppGlobals::defaultNumOfEffxSlots());
  setAudioGenerator(recorder);
  recorder->setMuted(true);
  turnOn(recorder.get());
}

Ref<XAudioDocsListAudioInputRecorderItem> XAudioDocsListAudioInputRecorderItem::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioDocsListAudioInputRecorderItem> item =
      Ref<XAudioDocsListAudioInputRecorderItem>::adopt(new XAudioDocsListAudioInputRecorderItem);
  if (!item->decodeSource<XAudioInputRecorder>(coder, true)) return {};
  return item;
}

void XAudioDocsListAudioInputRecorderItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioInputRecorder::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
