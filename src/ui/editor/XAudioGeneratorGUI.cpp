#include "ui/editor/XAudioGeneratorGUI.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"

XAudioGeneratorGUI::~XAudioGeneratorGUI() = default;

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
  if (Ref<XController> b = broadcaster_.lock()) b->removeReceiver(this);
  broadcaster_ = WeakRef<XController>();
  if (!attach) return;
  Ref<XAudioGenerator> source = audioGenerator_.lock();
  if (!source) return;
  Ref<XController> b = source->timePollerBrodcaster();
  if (!b) return;
  b->addReceiver(this);
  broadcaster_ = b;
}
