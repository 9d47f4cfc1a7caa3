#include "batch/gui/XBatchProcessorViewController.h"

#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/editor/XAudioTransportBarViewController.h"

namespace {

constexpr const char kTransportBarViewHiddenKey[] = "transportBarViewHidden";

}  // namespace

XBatchProcessorViewController::XBatchProcessorViewController() = default;

XBatchProcessorViewController::~XBatchProcessorViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XBatchProcessorViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
}

Ref<XAudioTransportBarViewController> XBatchProcessorViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(kTransportBarNibName);
  bar->view();
  return bar;
}

void XBatchProcessorViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
}

bool XBatchProcessorViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kTransportBarViewHiddenKey, CfBoolean::from(transportBarViewHidden()));
    dict.setObject(kNibName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XBatchProcessorViewController prepareProjectRestore - 1", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XBatchProcessorViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = restoreEntry(dict, kNibName, error);
    if (!mine) return false;
    view();
    if (auto* hidden = dynamic_cast<const CfBoolean*>(mine->objectForKey(kTransportBarViewHiddenKey)))
      setTransportBarViewHidden(hidden->value());
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}
