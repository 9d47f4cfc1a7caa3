/*
 * Builds the CD layout page, a button bar over the strip and main panes, and keeps the transport
 * bar and button bar on the same layout. The layout comes from the documents list and is held
 * weakly; the list itself goes on to the upper controller, which finds the layout for its own
 * panes. List, layout and view may arrive in any order, so viewDidLoad repeats whatever was set
 * before the widgets existed. Save and restore nest the upper controller's entry inside this
 * one's.
 */
#include "cd/ui/XAudioCDLayoutViewController.h"

#include <algorithm>
#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutInfoViewController.h"
#include "cd/ui/XAudioCDLayoutMainSubViewController.h"
#include "cd/ui/XAudioCDLayoutMainViewController.h"
#include "cd/ui/XAudioCDLayoutTablesContainer.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "cd/ui/XAudioCDLayoutTransportBar.h"
#include "cd/ui/XAudioCDLayoutUpperViewController.h"
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"
#include "core/ReportError.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XViewKeyRouter.h"
#include "ui/controls/model/XOutlineViewListItem.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"

XAudioCDLayoutViewController::XAudioCDLayoutViewController() = default;

// The bar's GUI is reference-counted and could outlive this object, so its polling is stopped and
// its layout dropped here instead of being left to its own destructor.
XAudioCDLayoutViewController::~XAudioCDLayoutViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (barGUI_) {
    barGUI_->setTimePollingEnabled(false);
    barGUI_->setAudioGenerator({});
  }
}

void XAudioCDLayoutViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  try {
    if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
    QWidget* area = mainViewContainer();
    // Returning here leaves barGUI_ and upper_ null, which is why the other methods test them even
    // after calling view().
    if (!area) return;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* layoutArea = new QWidget(area);
    layoutArea->setObjectName(QStringLiteral("audioCDLayoutContainer"));
    column->addWidget(layoutArea);
    // The keys its panes do not take go to the layout (its shortcuts, then
    // the transport's).
    WeakRef<XAudioCDLayoutViewController> self(this);
    // The router is tied to a widget inside this controller's own view, so a strong reference in
    // the lambda would form a cycle and keep the controller alive. Once the controller or the
    // layout is gone the lambda returns false, meaning the key was not taken.
    new XViewKeyRouter(layoutArea, [self](const XKeyEvent& event) {
      Ref<XAudioCDLayoutViewController> c = self.lock();
      Ref<XAudioCDLayout> cd = c ? c->audioCDLayout() : Ref<XAudioCDLayout>();
      return cd && cd->keyDown(CfRef::retain(c.get()), event);
    });
    auto* inner = new QVBoxLayout(layoutArea);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // The layout's button bar over the tree.
    bar_ = new QWidget(layoutArea);
    bar_->setObjectName(QStringLiteral("audioCDLayoutBar"));
    QPalette dark = bar_->palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    dark.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    bar_->setPalette(dark);
    bar_->setAutoFillBackground(true);
    barGUI_ = makeRef<XAudioCDLayoutGUI>();
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 2, 4, 2);
    row->addLayout(XAudioCDLayoutTablesView::buildLayoutControls(bar_, *barGUI_), 1);
    row->addLayout(XAudioCDLayoutTablesView::buildPositionControls(bar_, *barGUI_));
    // Comes after both builders have been given the GUI, following the nib convention that
    // controls are connected before awakeFromNib runs.
    barGUI_->awakeFromNib();
    // Its buttons keep their titles whole.
    for (QAbstractButton* b : bar_->findChildren<QAbstractButton*>()) XButtonRow::keepTitleWhole(*b);
    // Reserves room for the widest usual time text plus 12 pixels, so the row does not shift as
    // the digits change: if the sample measures 84 pixels, the minimum is 96.
    if (QWidget* position = barGUI_->outlets().currentMarkerPositionCntrl)
      position->setMinimumWidth(position->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:000")) + 12);
    barGUI_->setTimePollingEnabled(true);
    inner->addWidget(bar_);
    upper_ = makeRef<XAudioCDLayoutUpperViewController>();
    inner->addWidget(upper_->view(layoutArea), 1);
    // Covers a list that was set before the view loaded. The layout is set again because barGUI_
    // was still null when setAudioCDLayout first ran, so only the transport bar could have
    // received it.
    if (Ref<XAudioDocsListController> list = refCast<XAudioDocsListController>(docsListController())) {
      upper_->setDocsListController(list);
      if (Ref<XAudioCDLayout> layout = layout_.lock()) setAudioCDLayout(layout);
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutViewController viewDidLoad", e.GetCode());
  }
}

// The bar's view is loaded before its GUI is asked for, so the marker editor setting reaches
// controls that already exist.
Ref<XAudioTransportBarViewController> XAudioCDLayoutViewController::allocTransportBar() {
  auto bar = makeRef<XAudioCDLayoutTransportBar>();
  bar->view();
  if (XAudioTransportUserGUI* gui = bar->filePlayerGUI()) gui->setMarkerPositionCntrlEditorSize(1);
  return bar;
}

void XAudioCDLayoutViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  // Sampled before anything below can load the view. On a first call it is false, and view() runs
  // viewDidLoad, which passes the list on; on a later call it is true, view() builds nothing, and
  // the last line passes the new list instead. The upper controller thus gets the list once either
  // way.
  const bool loaded = isViewLoaded() && upper_;
  Ref<XAudioDocsListController> docs = refCast<XAudioDocsListController>(list);
  // The base class must have the list before view() is called, since viewDidLoad reads it back
  // through docsListController().
  XAudioProjectCommonViewController::setDocsListController(list);
  if (docs) {
    Ref<XOutlineViewRootItem> root = docs->rootItemByType(5);
    if (root && !root->children().empty())
      if (auto* item = dynamic_cast<XAudioDocsListAudioCDLayoutItem*>(root->children().front().get()))
        if (Ref<XAudioCDLayout> layout = item->audioCDLayout()) setAudioCDLayout(layout);
  }
  // Loading the view hands the list to the tree.
  view();
  if (loaded && upper_) upper_->setDocsListController(docs);
}

Ref<XAudioCDLayout> XAudioCDLayoutViewController::audioCDLayout() const { return layout_.lock(); }

// Only a weak reference is kept, so the layout's lifetime is decided elsewhere. Either bar may not
// exist yet and is then skipped; a null layout detaches both.
void XAudioCDLayoutViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  layout_ = layout;
  if (XAudioTransportBarViewController* bar = transportBar())
    if (XAudioTransportUserGUI* gui = bar->filePlayerGUI()) gui->setAudioGenerator(layout);
  if (barGUI_) barGUI_->setAudioGenerator(layout);
}

// Walks down the controller tree and gives null if any level is not built yet, as do the two
// lookups below. The pointer is borrowed from that tree, so don't keep it beyond this controller.
XAudioCDLayoutWaveformsContainer* XAudioCDLayoutViewController::waveformsContainer() const {
  XAudioCDLayoutMainViewController* main = upper_ ? upper_->audioCDLayoutMainViewController() : nullptr;
  return main && main->subviewController() ? main->subviewController()->upperViewController() : nullptr;
}

XAudioCDLayoutTablesContainer* XAudioCDLayoutViewController::tablesContainer() const {
  XAudioCDLayoutMainViewController* main = upper_ ? upper_->audioCDLayoutMainViewController() : nullptr;
  return main ? main->bottomViewController() : nullptr;
}

XAudioCDLayoutInfoViewController* XAudioCDLayoutViewController::infoViewController() const {
  XAudioCDLayoutMainViewController* main = upper_ ? upper_->audioCDLayoutMainViewController() : nullptr;
  return main && main->subviewController() ? main->subviewController()->infoViewController() : nullptr;
}

QWidget* XAudioCDLayoutViewController::infoView() const {
  XAudioCDLayoutInfoViewController* info = infoViewController();
  return info ? info->fullViewContainer() : nullptr;
}

QWidget* XAudioCDLayoutViewController::stripView() const {
  XAudioMixerAudioCDStripViewController* strip = upper_ ? upper_->audioCDLayoutStripViewController() : nullptr;
  return strip ? strip->view() : nullptr;
}

void XAudioCDLayoutViewController::toggleInfoBtn(QObject*) {
  // Must come before the state is read: the upper controller exists only once the view is loaded,
  // and without it the click would do nothing.
  view();
  if (upper_) upper_->setAudioCDInfoViewHidden(!upper_->audioCDInfoViewHidden());
}

void XAudioCDLayoutViewController::toggleStripBtn(QObject*) {
  view();
  if (upper_) upper_->setEditorStripViewHidden(!upper_->editorStripViewHidden());
}

bool XAudioCDLayoutViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kTransportBarViewHiddenKey, CfBoolean::from(transportBarViewHidden()));
    // The upper controller adds its entry inside this one, and dict is touched only when that
    // succeeds, so a failed save leaves the caller's dictionary without this view's entry.
    if (!upper_ || !upper_->prepareProjectRestore(*mine, error)) return false;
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
    if (!upper_ || !upper_->projectRestore(*mine, error)) return false;
    // Sent only after the panes have taken their state, so receivers that react by reading the
    // views find the restored values. With no layout the restore still counts as done, just
    // without the message.
    if (Ref<XAudioCDLayout> layout = layout_.lock())
      layout->broadcastMessageToReceivers(kXAudioGeneratorProjectRestored);
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}
