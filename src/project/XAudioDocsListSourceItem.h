#pragma once
// The base of the items that own one sound source: a live input, an input
// recorder, the CD layout and the batch processor. Adopting a new source
// disposes of the one held before.

#include "engine/XAudioGenerator.h"
#include "project/XAudioDocsListItem.h"

class XAudioDocsListSourceItem : public XAudioDocsListItem {
public:
  Ref<XAudioGenerator> audioGenerator() const override { return source_; }
  void setAudioGenerator(const Ref<XAudioGenerator>& source);

  // "name", then the source archived whole under sourceArchiveKey().
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  XAudioDocsListSourceItem() = default;
  explicit XAudioDocsListSourceItem(const std::string& name) : XAudioDocsListItem(name) {}
  virtual const char* sourceArchiveKey() const { return "audioGenerator"; }
  // The source a new item of the kind makes, adopted and set up.
  virtual void adoptFreshSource() = 0;
  // Reads "name" and the archived source, which must be a T, adopts it and,
  // when told, turns it on; a missing or wrong-typed source counts as
  // missing and the item makes a fresh one. False when the coder failed.
  template <class T>
  bool decodeSource(KeyedUnarchiver& coder, bool turnOnAfter);

private:
  bool adoptDecodedSource(KeyedUnarchiver& coder, XAudioGenerator* source, bool turnOnAfter);
  CfRef decodeArchivedSource(KeyedUnarchiver& coder);

  Ref<XAudioGenerator> source_;
};

template <class T>
bool XAudioDocsListSourceItem::decodeSource(KeyedUnarchiver& coder, bool turnOnAfter) {
  CfRef object = decodeArchivedSource(coder);
  return adoptDecodedSource(coder, dynamic_cast<T*>(object.get()), turnOnAfter);
}
