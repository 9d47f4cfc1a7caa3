/*
 * Ties a plug-in, identified by maker and name, to the slot that plays it, both for new items and
 * for archived ones. Either way the names are stored first, the plug-in is looked up by them, and
 * a slot is then installed through setAudioGenerator. A new item whose plug-in is missing or fails
 * to load is refused, while a decoded one is kept. The stored names serve lookup and archiving,
 * whereas plugInName and manufacturerName answer from the slot.
 */
#include "project/XAudioDocsListVirtualInstrumentItem.h"

#include <mutex>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XCAComponent.h"
#include "effects/XVirtualInstrumentAudioEffectControl.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
constexpr const char kSourceKey[] = "audioGenerator";
constexpr const char kManufacturerKey[] = "manufacturerName";
constexpr const char kPlugInKey[] = "plugInName";
}  // namespace

XAudioDocsListVirtualInstrumentItem::~XAudioDocsListVirtualInstrumentItem() = default;

Ref<XAudioDocsListVirtualInstrumentItem> XAudioDocsListVirtualInstrumentItem::initWithAUPlugin(
    const std::string& name, const std::string& manName, const std::string& plugInName) {
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      Ref<XAudioDocsListVirtualInstrumentItem>::adopt(new XAudioDocsListVirtualInstrumentItem);
  item->setName(name);
  item->manName_ = manName;
  item->plugInName_ = plugInName;
  // The lookup reads manName_ and plugInName_, so both must be set before it.
  item->findInstrument();
  if (!item->component_) {
    ReportError("XAudioDocsListVirtualInstrumentItem initWithAUPlugin", kCXErrNilP);
    return {};
  }
  const OSStatus status = item->adoptFreshSlot(true);
  if (status != 0) {
    // The plug-in told the user; an item that cannot play is not listed.
    ReportError("XAudioDocsListVirtualInstrumentItem initWithAUPlugin", status);
    // adoptFreshSlot has connected the slot and turned it on before loading, so a failed load
    // leaves a live slot that must be disposed of.
    disposeAudioGenerator(item->audioGenerator());
    return {};
  }
  return item;
}

void XAudioDocsListVirtualInstrumentItem::findInstrument() {
  XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  // Without a manager the component is null, the same as for a plug-in that is not listed.
  component_ = manager ? manager->synthByNames(manName_, plugInName_) : Ref<XCAComponent>();
}

OSStatus XAudioDocsListVirtualInstrumentItem::adoptFreshSlot(bool showFxWindow) {
  Ref<XAudioEffectControl> slot = makeRef<XVirtualInstrumentAudioEffectControl>(XAppGlobals::defaultNumOfEffxSlots());
  setAudioGenerator(slot);
  turnOn(slot.get());
  // Only the load's status is returned; the slot stays adopted whatever it is, and cleaning up is
  // left to the caller.
  return slot->loadSynthAUPlugIn(&manName_, &plugInName_, showFxWindow);
}

Ref<XAudioGenerator> XAudioDocsListVirtualInstrumentItem::audioGenerator() const { return slot_; }

void XAudioDocsListVirtualInstrumentItem::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  Ref<XAudioEffectControl> slot = refCast<XAudioEffectControl>(source);
  // Setting the held slot again must stop here, or it would be disposed of and then kept.
  if (slot == slot_) return;
  // A replaced slot would go on playing on the buses: it is switched off and
  // disposed of.
  disposeAudioGenerator(slot_);
  slot_ = slot;
  initAudioGenerator(slot_);
}

Ref<XAudioEffectControl> XAudioDocsListVirtualInstrumentItem::audioEffectControl() const { return slot_; }

Ref<XCAComponent> XAudioDocsListVirtualInstrumentItem::component() const { return component_; }

std::string XAudioDocsListVirtualInstrumentItem::plugInName() const {
  return slot_ ? slot_->currentPluginName() : std::string();
}

std::string XAudioDocsListVirtualInstrumentItem::manufacturerName() const {
  return slot_ ? slot_->currentManufacturerName() : std::string();
}

OSStatus XAudioDocsListVirtualInstrumentItem::openInstrument() const {
  if (!slot_ || !slot_->isPluginLoaded()) return kXAudioEffectPlugInNotInstalled;
  slot_->showPlugInEditorWindow(true);
  return 0;
}

void XAudioDocsListVirtualInstrumentItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
  // The key is left out when there is no slot, which is why initWithCoder looks for it before
  // decoding. The names are written in either case, so the instrument can be looked up again.
  if (slot_) coder.encodeObject(kSourceKey, slot_);
  coder.encodeString(kManufacturerKey, manName_);
  coder.encodeString(kPlugInKey, plugInName_);
}

Ref<XAudioDocsListVirtualInstrumentItem> XAudioDocsListVirtualInstrumentItem::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      Ref<XAudioDocsListVirtualInstrumentItem>::adopt(new XAudioDocsListVirtualInstrumentItem);
  item->decodeFromCoder(coder);
  item->manName_ = coder.decodeStringForKey(kManufacturerKey);
  item->plugInName_ = coder.decodeStringForKey(kPlugInKey);
  item->findInstrument();
  CfRef source = coder.containsObjectForKey(kSourceKey) ? coder.decodeObject(kSourceKey) : CfRef();
  // One test after all the reads covers the names and the source together, before any slot is
  // connected.
  if (coder.failed()) return {};
  // An archived slot is used as it is. With neither a slot nor an installed plug-in, the item is
  // still returned, without a slot but with its names, so archiving it again keeps them.
  if (Ref<XAudioEffectControl> slot = refCast<XAudioEffectControl>(source)) {
    item->setAudioGenerator(slot);
    item->turnOn(slot.get());
  } else if (item->component_) {
    // An archive that holds only the names: the instrument is loaded afresh.
    item->adoptFreshSlot(false);
  }
  return item;
}

void XAudioDocsListVirtualInstrumentItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The slot's class is registered along with the item's, since an archived item contains its
    // slot.
    XVirtualInstrumentAudioEffectControl::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
