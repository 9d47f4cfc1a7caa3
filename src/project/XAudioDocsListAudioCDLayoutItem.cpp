/*
 * Keeps a CD layout as the source of a documents list item. Every constructor ends with a layout
 * set and turned on, and decoding builds on the default constructor, so a decoded item has a fresh
 * layout before its archived fields are read.
 */
#include "project/XAudioDocsListAudioCDLayoutItem.h"

#include <mutex>

#include "cd/layout/XAudioCDLayout.h"
#include "core/XAppGlobals.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

XAudioDocsListAudioCDLayoutItem::XAudioDocsListAudioCDLayoutItem() : XAudioDocsListAudioCDLayoutItem("AudioCDLayout") {}

XAudioDocsListAudioCDLayoutItem::XAudioDocsListAudioCDLayoutItem(const std::string& name)
    : XAudioDocsListSourceItem(name) {
  // A virtual call inside a constructor reaches this class's own version, even when a derived
  // object is being built.
  adoptFreshSource();
}

void XAudioDocsListAudioCDLayoutItem::adoptFreshSource() {
  Ref<XAudioGenerator> layout = makeRef<XAudioCDLayout>(2, XAppGlobals::defaultNumOfEffxSlots());
  setAudioGenerator(layout);
  turnOn(layout.get());
}

XAudioDocsListAudioCDLayoutItem::XAudioDocsListAudioCDLayoutItem(const Ref<XAudioCDLayout>& layout)
    : XAudioDocsListAudioCDLayoutItem("AudioCDLayout") {
  // The delegated constructor has already made and turned on a fresh layout; this call puts the
  // given one in its place.
  setAudioGenerator(layout);
  turnOn(layout.get());
}

Ref<XAudioCDLayout> XAudioDocsListAudioCDLayoutItem::audioCDLayout() const {
  return refCast<XAudioCDLayout>(audioGenerator());
}

void XAudioDocsListAudioCDLayoutItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
}

Ref<XAudioDocsListAudioCDLayoutItem> XAudioDocsListAudioCDLayoutItem::initWithCoder(KeyedUnarchiver& coder) {
  auto item = makeRef<XAudioDocsListAudioCDLayoutItem>();
  item->decodeFromCoder(coder);
  return item;
}

void XAudioDocsListAudioCDLayoutItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
