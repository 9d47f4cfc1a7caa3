#include "ui/editor/XAudioGeneratorGUI.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XController.h"
#include "engine/XAudioGenerator.h"

// Hears the broadcaster and hands each tick on with the broadcaster as controller.
class XAudioGeneratorGUI::TickRelay : public XReceiver {
public:
  explicit TickRelay(XAudioGeneratorGUI* owner) : owner_(owner) {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override {
    Ref<XAudioGeneratorGUI> owner = owner_.lock();
    if (!owner) return 0;
    Ref<XController> b = owner->broadcaster_.lock();
    return owner->broadcastMessageToDelegate(b ? CfRef(b) : CfRef(), message, prms);
  }

private:
  WeakRef<XAudioGeneratorGUI> owner_;
};

XAudioGeneratorGUI::~XAudioGeneratorGUI() {
  if (Ref<XController> b = broadcaster_.lock(); b && tickRelay_) b->removeReceiver(tickRelay_.get());
}

Ref<XController> XAudioGeneratorGUI::timePollBroadcaster() const { return broadcaster_.lock(); }

Ref<XAudioGenerator> XAudioGeneratorGUI::audioGenerator() const { return audioGenerator_.lock(); }

void XAudioGeneratorGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  try {
    Ref<XAudioGenerator> old = audioGenerator_.lock();
    if (old.get() == source.get()) return;
    attachBroadcaster(false);
    if (old) old->removeReceiver(this);
    audioGenerator_ = source;
    if (source) source->addReceiver(this);
    attachBroadcaster(timePollingEnabled_);
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorGUI setAudioGenerator", e.GetCode());
  }
}

void XAudioGeneratorGUI::setupUndo(std::string_view actionName, const CfDictionary* userData) {
  try {
    if (Ref<XAudioGenerator> s = audioGenerator()) s->setupUndo(actionName, userData);
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorGUI setupUndo", e.GetCode());
  }
}

void XAudioGeneratorGUI::setTimePollingEnabled(bool enabled) {
  try {
    timePollingEnabled_ = enabled;
    attachBroadcaster(enabled);
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorGUI setTimePollingEnabled", e.GetCode());
  }
}

void XAudioGeneratorGUI::attachBroadcaster(bool attach) {
  if (Ref<XController> b = broadcaster_.lock(); b && tickRelay_) b->removeReceiver(tickRelay_.get());
  broadcaster_ = WeakRef<XController>();
  if (!attach) return;
  Ref<XAudioGenerator> source = audioGenerator_.lock();
  if (!source) return;
  Ref<XController> b = source->timePollerBrodcaster();
  if (!b) return;
  if (!tickRelay_) tickRelay_ = makeRef<TickRelay>(this);
  b->addReceiver(tickRelay_.get());
  broadcaster_ = b;
}
