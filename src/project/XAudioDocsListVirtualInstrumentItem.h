#pragma once
// A virtual instrument of the documents list. Instruments come from the
// plug-ins manager's list; until plug-ins are hosted the item holds only the
// instrument's maker and name (what the archive keeps) and owns no running
// source, so opening or playing one answers a clear error.

#include "platform/foundation/StatusException.h"
#include "project/XAudioDocsListItem.h"

class XCAComponent;

class XAudioDocsListVirtualInstrumentItem : public XAudioDocsListItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListVirtualInstrumentItem";

  // initWithAUPlugin:manName:plugInName: null when the plug-ins manager does
  // not list the instrument.
  static Ref<XAudioDocsListVirtualInstrumentItem> initWithAUPlugin(const std::string& name, const std::string& manName,
                                                                   const std::string& plugInName);

  // The listed instrument; null for a decoded one that is not installed.
  Ref<XCAComponent> audioEffectControl() const;
  // The listed instrument's names, "" when it is not listed.
  std::string plugInName() const;
  std::string manufacturerName() const;
  // The names the archive holds, listed or not.
  const std::string& archivedPlugInName() const { return plugInName_; }
  const std::string& archivedManufacturerName() const { return manName_; }
  // 'iErr' with "Virtual instruments cannot be played yet": the plug-in
  // hosting is not there.
  OSStatus openInstrument() const;

  // "name", "manufacturerName", "plugInName".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioDocsListVirtualInstrumentItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  XAudioDocsListVirtualInstrumentItem() = default;
  ~XAudioDocsListVirtualInstrumentItem() override;

private:
  void findInstrument();

  std::string manName_;
  std::string plugInName_;
  Ref<XCAComponent> component_;
};
