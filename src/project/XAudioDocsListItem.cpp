/*
 * Gives list items their shared handling of a sound source: it is connected and metered at setup,
 * switched on by a command naming the item as sender, and switched off before it is disposed of.
 */
#include "project/XAudioDocsListItem.h"

#include "engine/XAudioGenerator.h"

Ref<XAudioGenerator> XAudioDocsListItem::audioGenerator() const { return {}; }

int64_t XAudioDocsListItem::uniqueID() const {
  if (Ref<XAudioGenerator> source = audioGenerator()) return static_cast<int64_t>(source->uniqueID());
  return XOutlineViewListItem::uniqueID();
}

void XAudioDocsListItem::initAudioGenerator(const Ref<XAudioGenerator>& source) {
  if (!source) return;
  source->connectToAllOutputManagers();
  source->setUseVMeters(true);
  // A name the item already has wins over the source's title.
  if (name().empty() && source->title()) setName(source->title()->toUTF8());
}

void XAudioDocsListItem::disposeAudioGenerator(const Ref<XAudioGenerator>& source) {
  if (!source) return;
  source->doCommand(CfRef(), kXAudioGeneratorTurnOFF, CfRef());
  source->dispose();
}

void XAudioDocsListItem::turnOn(XAudioGenerator* source) {
  if (source) source->doCommand(CfRef::retain(this), kXAudioGeneratorTurnON, CfRef());
}
