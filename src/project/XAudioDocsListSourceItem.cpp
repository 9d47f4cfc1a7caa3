/*
 * Holds an item's one sound source through replacement and archiving. Decoding reads the item's
 * own fields, then the source, and either adopts it or has the subclass make a fresh one.
 */
#include "project/XAudioDocsListSourceItem.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

void XAudioDocsListSourceItem::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // Without this test, setting the held source again would dispose of it and then keep it.
  if (source_ == source) return;
  if (source_) source_->dispose();
  source_ = source;
  initAudioGenerator(source);
}

void XAudioDocsListSourceItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
  coder.encodeObject(sourceArchiveKey(), source_);
}

CfRef XAudioDocsListSourceItem::decodeArchivedSource(KeyedUnarchiver& coder) {
  decodeFromCoder(coder);
  if (!coder.containsObjectForKey(sourceArchiveKey())) return {};
  return coder.decodeObject(sourceArchiveKey());
}

bool XAudioDocsListSourceItem::adoptDecodedSource(KeyedUnarchiver& coder, XAudioGenerator* source, bool turnOnAfter) {
  // Tested before the null check, so that a failed archive is not taken for one without a source.
  if (coder.failed()) return false;
  if (!source) {
    adoptFreshSource();
    return true;
  }
  setAudioGenerator(Ref<XAudioGenerator>::retain(source));
  if (turnOnAfter) turnOn(source);
  return true;
}
