/*
 * Holds the documents-list item weakly, so a strip entry does not keep it alive and callers must
 * handle null once it is gone.
 */
#include "mixer/XAudioMixerArrayItem.h"

#include "project/XAudioDocsListItem.h"

XAudioMixerArrayItem::XAudioMixerArrayItem(const Ref<XAudioDocsListItem>& item) : audioDocsListItem_(item) {}

XAudioMixerArrayItem::~XAudioMixerArrayItem() = default;

Ref<XAudioDocsListItem> XAudioMixerArrayItem::audioDocsListItem() const { return audioDocsListItem_.lock(); }

void XAudioMixerArrayItem::setAudioDocsListItem(const Ref<XAudioDocsListItem>& item) { audioDocsListItem_ = item; }
