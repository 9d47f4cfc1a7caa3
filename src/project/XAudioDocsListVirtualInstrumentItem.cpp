#include "project/XAudioDocsListVirtualInstrumentItem.h"

#include <mutex>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XCAComponent.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SystemLog.h"

XAudioDocsListVirtualInstrumentItem::~XAudioDocsListVirtualInstrumentItem() = default;

Ref<XAudioDocsListVirtualInstrumentItem> XAudioDocsListVirtualInstrumentItem::initWithAUPlugin(
    const std::string& name, const std::string& manName, const std::string& plugInName) {
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      Ref<XAudioDocsListVirtualInstrumentItem>::adopt(new XAudioDocsListVirtualInstrumentItem);
  item->setName(name);
  item->manName_ = manName;
  item->plugInName_ = plugInName;
  item->findInstrument();
  if (!item->component_) {
    ReportError("XAudioDocsListVirtualInstrumentItem initWithAUPlugin", kCXErrNilP);
    return {};
  }
  return item;
}

void XAudioDocsListVirtualInstrumentItem::findInstrument() {
  XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  component_ = manager ? manager->synthByNames(manName_, plugInName_) : Ref<XCAComponent>();
}

Ref<XCAComponent> XAudioDocsListVirtualInstrumentItem::audioEffectControl() const { return component_; }

std::string XAudioDocsListVirtualInstrumentItem::plugInName() const { return component_ ? plugInName_ : std::string(); }

std::string XAudioDocsListVirtualInstrumentItem::manufacturerName() const {
  return component_ ? manName_ : std::string();
}

OSStatus XAudioDocsListVirtualInstrumentItem::openInstrument() const {
  SystemLogf("[XAudioDocsListVirtualInstrumentItem openInstrument] Virtual instruments cannot be played yet: %s",
             plugInName_.c_str());
  ReportError("XAudioDocsListVirtualInstrumentItem openInstrument", kCXErrIErr);
  return kCXErrIErr;
}

void XAudioDocsListVirtualInstrumentItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
  coder.encodeString("manufacturerName", manName_);
  coder.encodeString("plugInName", plugInName_);
}

Ref<XAudioDocsListVirtualInstrumentItem> XAudioDocsListVirtualInstrumentItem::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      Ref<XAudioDocsListVirtualInstrumentItem>::adopt(new XAudioDocsListVirtualInstrumentItem);
  item->decodeFromCoder(coder);
  item->manName_ = coder.decodeStringForKey("manufacturerName");
  item->plugInName_ = coder.decodeStringForKey("plugInName");
  item->findInstrument();
  return item;
}

void XAudioDocsListVirtualInstrumentItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}
