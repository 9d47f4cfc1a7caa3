/*
 * Holds one effect control as the document's sound source and passes plug-in loading, naming and
 * archiving on to it. The factory and the destructor both go through setAudioGenerator, so
 * connecting a source and shutting it down happen in one place. Methods that need the slot check
 * it first, since it may be empty.
 */
#include "project/XAUInstDocument.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"
#include "platform/foundation/NotificationCenter.h"

Ref<XAUInstDocument> XAUInstDocument::init() {
  try {
    Ref<XAUInstDocument> d = makeRef<XAUInstDocument>();
    // A failed cast inside setAudioGenerator shows only as an empty slot, hence the nil check that
    // follows; its exception is reported and turned into a null document.
    d->setAudioGenerator(makeRef<XAudioEffectControl>(kNumOfChannels, kNumOfSendEfx));
    ThrowIfNil(d->auPluginController_.get());
    d->setDisplayName("AU Instrument");
    return d;
  } catch (const CXException& e) {
    ReportError("init", e.GetCode());
    return {};
  }
}

XAUInstDocument::XAUInstDocument() : XAudioDocument(2) {}

XAUInstDocument::~XAUInstDocument() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  setAudioGenerator({});
}

Ref<XAudioEffectControl> XAUInstDocument::auPluginController() const { return auPluginController_; }

CfRef XAUInstDocument::audioGenerator() const { return auPluginController_; }

void XAUInstDocument::setAudioGenerator(const CfRef& object) {
  // The old source leaves the member first, then is turned off and disposed before the new one
  // connects. A null or wrong-typed object therefore still removes the old source and leaves the
  // slot empty, which is how the destructor clears it.
  if (Ref<XAudioEffectControl> held = std::move(auPluginController_)) {
    held->doCommand(CfRef::retain(this), kXAudioGeneratorTurnOFF, {});
    held->dispose();
  }
  Ref<XAudioEffectControl> slot = refCast<XAudioEffectControl>(object);
  if (!slot) return;
  auPluginController_ = slot;
  slot->connectToAllOutputManagers();
  slot->setUseVMeters(true);
}

OSStatus XAUInstDocument::loadAUPlugin(const std::string& manufacturer, const std::string& pluginName) {
  if (!auPluginController_) return kCXErrNilP;
  return auPluginController_->loadSynthAUPlugIn(&manufacturer, &pluginName, true);
}

std::string XAUInstDocument::defaultDraftName() const {
  return auPluginController_ ? auPluginController_->currentPluginName() : "Untitled";
}

std::optional<std::vector<uint8_t>> XAUInstDocument::dataOfType(const std::string&, Ref<XError>* error) const {
  return archiveOfSource(auPluginController_, error);
}

bool XAUInstDocument::readFromData(const std::vector<uint8_t>& data, const std::string&, Ref<XError>* error) {
  return takeSourceFromArchive(data, error);
}
