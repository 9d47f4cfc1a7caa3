#include "cd/ui/XAudioCDLayoutViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XViewKeyRouter.h"
#include "ui/editor/XAudioTransportBarViewController.h"

namespace {

constexpr const char kInfoViewHiddenKey[] = "audioCDInfoViewHidden";
constexpr const char kStripViewHiddenKey[] = "audioCDStripViewHidden";

bool flag(const CfDictionary& d, const char* key, bool fallback) {
  auto* b = dynamic_cast<const CfBoolean*>(d.objectForKey(key));
  return b ? b->value() : fallback;
}

}  // namespace

XAudioCDLayoutViewController::XAudioCDLayoutViewController() = default;

XAudioCDLayoutViewController::~XAudioCDLayoutViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioCDLayoutViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  try {
    if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
    QWidget* area = mainViewContainer();
    if (!area) return;
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    stripView_ = new QWidget(area);
    stripView_->setObjectName(QStringLiteral("stripViewContainer"));
    stripView_->setFixedWidth(120);
    auto* layout = new QWidget(area);
    layout->setObjectName(QStringLiteral("audioCDLayoutContainer"));
    // The keys its panes do not take go to the layout (its shortcuts, then
    // the transport's).
    WeakRef<XAudioCDLayoutViewController> self(this);
    new XViewKeyRouter(layout, [self](const XKeyEvent& event) {
      Ref<XAudioCDLayoutViewController> c = self.lock();
      Ref<XAudioDocsListController> list = c ? c->docsListController() : Ref<XAudioDocsListController>();
      Ref<XAudioCDLayout> cd = list ? list->audioCDLayout() : Ref<XAudioCDLayout>();
      return cd && cd->keyDown(CfRef::retain(c.get()), event);
    });
    infoView_ = new QWidget(area);
    infoView_->setObjectName(QStringLiteral("infoViewContainer"));
    infoView_->setFixedWidth(240);
    row->addWidget(stripView_);
    row->addWidget(layout, 1);
    row->addWidget(infoView_);
    // The waveform pane over the tables and their buttons.
    auto* column = new QVBoxLayout(layout);
    column->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, layout);
    split->setObjectName(QStringLiteral("audioCDLayoutSplitView"));
    column->addWidget(split);
    waveforms_ = makeRef<XAudioCDLayoutWaveformsContainer>();
    split->addWidget(waveforms_->view(split));
    auto* tablesArea = new QWidget(split);
    // Room for a few rows of each table; neither part folds away.
    tablesArea->setMinimumHeight(260);
    split->addWidget(tablesArea);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    tables_ = makeRef<XAudioCDLayoutTablesView>(tablesArea);
    if (Ref<XAudioDocsListController> list = docsListController()) tables_->setAudioCDLayout(list->audioCDLayout());
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutViewController viewDidLoad", e.GetCode());
  }
}

Ref<XAudioTransportBarViewController> XAudioCDLayoutViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(kTransportBarNibName);
  bar->view();
  return bar;
}

void XAudioCDLayoutViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
  view();
  if (waveforms_) waveforms_->setAudioCDLayout(list ? list->audioCDLayout() : Ref<XAudioCDLayout>());
  if (tables_) tables_->setAudioCDLayout(list ? list->audioCDLayout() : Ref<XAudioCDLayout>());
}

void XAudioCDLayoutViewController::toggleInfoBtn(QObject*) {
  view();
  if (infoView_) infoView_->setHidden(!infoView_->isHidden());
}

void XAudioCDLayoutViewController::toggleStripBtn(QObject*) {
  view();
  if (stripView_) stripView_->setHidden(!stripView_->isHidden());
}

bool XAudioCDLayoutViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kInfoViewHiddenKey, CfBoolean::from(infoView_ && infoView_->isHidden()));
    mine->setObject(kStripViewHiddenKey, CfBoolean::from(stripView_ && stripView_->isHidden()));
    if (waveforms_) waveforms_->prepareProjectRestore(*mine, error);
    dict.setObject(kNibName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutViewController prepareProjectRestore - 1", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XAudioCDLayoutViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = restoreEntry(dict, kNibName, error);
    if (!mine) return false;
    view();
    if (infoView_) infoView_->setHidden(flag(*mine, kInfoViewHiddenKey, false));
    if (stripView_) stripView_->setHidden(flag(*mine, kStripViewHiddenKey, false));
    if (waveforms_ && mine->objectForKey(XAudioCDLayoutWaveformsContainer::kClassName))
      waveforms_->projectRestore(*mine, error);
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}
