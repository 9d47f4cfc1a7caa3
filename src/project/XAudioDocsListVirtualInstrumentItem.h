#pragma once
// A virtual instrument of the documents list: the item owns the instrument
// slot (an XVirtualInstrumentAudioEffectControl on every output bus) that
// plays the plug-in from MIDI. Instruments come from the plug-ins manager's
// list, found by maker and name.

#include "platform/foundation/StatusException.h"
#include "project/XAudioDocsListItem.h"

class XAudioEffectControl;
class XCAComponent;

class XAudioDocsListVirtualInstrumentItem : public XAudioDocsListItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListVirtualInstrumentItem";

  // initWithAUPlugin:manName:plugInName: a new slot, turned on, with the
  // instrument loaded and its editor shown; null when the plug-ins manager
  // does not list the instrument or it does not load.
  static Ref<XAudioDocsListVirtualInstrumentItem> initWithAUPlugin(const std::string& name, const std::string& manName,
                                                                   const std::string& plugInName);

  Ref<XAudioGenerator> audioGenerator() const override;
  // Connects the new slot to the buses; the one held before is disposed of.
  void setAudioGenerator(const Ref<XAudioGenerator>& source);
  // The instrument slot; null without one.
  Ref<XAudioEffectControl> audioEffectControl() const;
  // The listed instrument; null for a decoded one that is not installed.
  Ref<XCAComponent> component() const;
  // The slot's plug-in and maker names, "" without a slot.
  std::string plugInName() const;
  std::string manufacturerName() const;
  // The names the archive holds, loaded or not.
  const std::string& archivedPlugInName() const { return plugInName_; }
  const std::string& archivedManufacturerName() const { return manName_; }
  // Shows the instrument's editor: 0, or 'AEpn' when no instrument is loaded.
  OSStatus openInstrument() const;

  // "name", "audioGenerator" (the slot), "manufacturerName", "plugInName".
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
  // A new slot, turned on, loading the named instrument: its status.
  OSStatus adoptFreshSlot(bool showFxWindow);

  std::string manName_;
  std::string plugInName_;
  Ref<XCAComponent> component_;
  Ref<XAudioEffectControl> slot_;
};
