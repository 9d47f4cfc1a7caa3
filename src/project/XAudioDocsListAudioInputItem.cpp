#include "project/XAudioDocsListAudioInputItem.h"

#include <mutex>

#include "core/XAppGlobals.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioInput.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

XAudioDocsListAudioInputItem::XAudioDocsListAudioInputItem(const std::string& name) : XAudioDocsListSourceItem(name) {
  adoptFreshSource();
}

void XAudioDocsListAudioInputItem::adoptFreshSource() {
  Ref<XAudioGenerator> input = makeRef<XAudioInput>(2, XAppGlobals::defaultNumOfEffxSlots());
  setAudioGenerator(input);
  input->setMuted(true);
  turnOn(input.get());
}

Ref<XAudioDocsListAudioInputItem> XAudioDocsListAudioInputItem::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioDocsListAudioInputItem> item = Ref<XAudioDocsListAudioInputItem>::adopt(new XAudioDocsListAudioInputItem);
  if (!item->decodeSource<XAudioInput>(coder, true)) return {};
  return item;
}

void XAudioDocsListAudioInputItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioInput::registerArchiveClass();
    XAudioSendsManager::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
