#include "mixer/gui/XAudioMixerViewController.h"

#include "core/ReportError.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/editor/XAudioTransportBarViewController.h"

XAudioMixerViewController::XAudioMixerViewController() = default;

XAudioMixerViewController::~XAudioMixerViewController() {
  SystemLog("deallocating XAudioMixerViewController");
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioMixerViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
}

Ref<XAudioTransportBarViewController> XAudioMixerViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(kTransportBarNibName);
  bar->view();
  return bar;
}

void XAudioMixerViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
}
