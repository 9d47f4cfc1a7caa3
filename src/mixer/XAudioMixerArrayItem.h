#pragma once
// One strip of the mixer: a weak reference to the documents-list item whose
// source the strip shows. The documents list owns the items, the mixer the
// entries.

#include "platform/corefoundation/CfRef.h"

class XAudioDocsListItem;

class XAudioMixerArrayItem : public CfObject {
public:
  // init:
  explicit XAudioMixerArrayItem(const Ref<XAudioDocsListItem>& item);

  Ref<XAudioDocsListItem> audioDocsListItem() const;
  void setAudioDocsListItem(const Ref<XAudioDocsListItem>& item);

protected:
  ~XAudioMixerArrayItem() override;

private:
  WeakRef<XAudioDocsListItem> audioDocsListItem_;
};
