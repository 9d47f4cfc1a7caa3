/*
 * Rebuilds documents list roots from a keyed archive and registers the decoder under the class
 * name.
 */
#include "project/XAudioDocsListRootItem.h"

#include <mutex>

#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

Ref<XAudioDocsListRootItem> XAudioDocsListRootItem::initWithCoder(KeyedUnarchiver& coder) {
  auto root = makeRef<XAudioDocsListRootItem>();
  // A failed decode drops the partly filled root and gives null.
  if (!root->decodeFromCoder(coder)) return {};
  return root;
}

void XAudioDocsListRootItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
