/*
 * Hosts the batch main view inside the common project page and keeps it on the batch processor of
 * the current documents list. The list may arrive before or after the view loads, so both
 * viewDidLoad() and setDocsListController() pass the processor on.
 */
#include "batch/gui/XBatchProcessorViewController.h"

#include <QVBoxLayout>

#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorMainViewController.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

XBatchProcessorViewController::XBatchProcessorViewController() = default;

XBatchProcessorViewController::~XBatchProcessorViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XBatchProcessorViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
  batchMainViewController_ = makeRef<XBatchProcessorMainViewController>();
  if (QWidget* container = mainViewContainer()) {
    auto* layout = qobject_cast<QVBoxLayout*>(container->layout());
    // The cast also gives null when the container has no layout yet; an existing vertical layout
    // is reused.
    if (!layout) {
      layout = new QVBoxLayout(container);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(batchMainViewController_->view(container));
  }
  // Picks up a list that was set before loading, when setDocsListController() had no main view to
  // give it to.
  if (Ref<XAudioDocsListController> list = refCast<XAudioDocsListController>(docsListController()))
    if (Ref<XBatchProcessor> b = list->batchProcessor()) batchMainViewController_->setBatchProcessor(b);
}

Ref<XAudioTransportBarViewController> XBatchProcessorViewController::allocTransportBar() {
  auto bar = makeRef<XBatchProcessorTransportBar>();
  bar->view();
  return bar;
}

void XBatchProcessorViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
  Ref<XAudioDocsListController> docs = refCast<XAudioDocsListController>(list);
  // A null list, or one of another type, sets a null processor, so the view does not stay on the
  // previous list's one.
  if (batchMainViewController_) batchMainViewController_->setBatchProcessor(docs ? docs->batchProcessor() : nullptr);
}

bool XBatchProcessorViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>*) {
  dict.setObject(kNibName, CfDictionary::make(true));
  return true;
}

bool XBatchProcessorViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  // Only the presence of the entry decides; its content is not read.
  return restoreEntry(dict, kNibName, error) != nullptr;
}
