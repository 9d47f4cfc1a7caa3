/*
 * Builds a pane whose container holds one of four main views at a time, and swaps them by
 * reparenting, so a view that is left keeps its widget and state. One number from 0 to 3 picks the
 * flag, the controller and the button of a view, and -1 means no view. Controllers are created
 * when the pane's widget is first built, so code that needs them calls view() beforehand. Button
 * clicks, commands, notifications from the project's own documents list and a project restore all
 * end in switchMainView, which then refreshes the buttons and transport bars.
 */
#include "project/gui/XAudioProjectMainViewController.h"

#include <QEvent>
#include <QVBoxLayout>
#include <atomic>

#include "batch/gui/XBatchProcessorViewController.h"
#include "cd/ui/XAudioCDLayoutViewController.h"
#include "core/ReportError.h"
#include "mixer/gui/XAudioMixerViewController.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XTableHeader.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioEditorViewController.h"

namespace {

// Saving and restoring share this key; a record without it restores to the mixer.
constexpr const char kCurrentViewIDKey[] = "currentViewID";

// Indexed by view identifier. viewDidLoad reads the flags once to create the controllers, while
// canSwitchMainViewID reads them at every switch, so set them before the view loads.
std::atomic<bool> gUseView[4] = {true, true, true, true};

// Keeps the shown main view at the container's size; one per container,
// where pinning each view afresh at every switch would pile up filters.
class CurrentViewPin : public QObject {
public:
  // The container is the QObject parent, so the filter is deleted together with the widget it
  // watches.
  explicit CurrentViewPin(QWidget* container) : QObject(container), container_(container) {
    container->installEventFilter(this);
  }
  void setView(QWidget* v) {
    // Null is allowed and stops the resizing. The pointer is a QPointer, so a view destroyed
    // elsewhere is skipped at the next resize.
    view_ = v;
    if (v) v->setGeometry(container_->rect());
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == container_ && e->type() == QEvent::Resize && view_) view_->setGeometry(container_->rect());
    // False lets the container go on to handle the event itself.
    return false;
  }

private:
  QWidget* container_;
  QPointer<QWidget> view_;
};

}  // namespace

void XAudioProjectMainViewController::setAppUseMixer(bool use) { gUseView[0] = use; }
void XAudioProjectMainViewController::setAppUseAudioEditor(bool use) { gUseView[1] = use; }
void XAudioProjectMainViewController::setAppUseAudioCDLayout(bool use) { gUseView[2] = use; }
void XAudioProjectMainViewController::setAppUseBatchProcessor(bool use) { gUseView[3] = use; }

// The range test comes before the array access, so 4 or -2 is refused without touching gUseView.
// Leaving all views (-1) is allowed whatever the flags say.
bool XAudioProjectMainViewController::canSwitchMainViewID(int32_t viewID) {
  if (viewID == -1) return true;
  return viewID >= 0 && viewID <= 3 && gUseView[viewID].load();
}

XAudioProjectMainViewController::XAudioProjectMainViewController() = default;

XAudioProjectMainViewController::~XAudioProjectMainViewController() {
  // Done first, so that no notification reaches this object while it is being taken apart.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // The main views' own widgets go with their controllers, not with this view.
  for (int i = 0; i < 4; ++i)
    if (XAudioProjectCommonViewController* c = controllerAt(i); c && c->isViewLoaded()) c->view()->setParent(nullptr);
  // The main views were detached just above, so this delete takes the layout, header strip,
  // container and pin but no main view. With a parent widget, Qt's ownership does the deleting.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioProjectMainViewController::view(QWidget* parent) {
  // The parent counts only in the call that builds the widget; later calls ignore it. A window
  // that wants to own the pane must therefore pass itself before anything calls view() without
  // one, as switchMainView does.
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kClassName));
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The background is installed on the pane's root widget itself, so both pointers name the same
    // widget.
    backSquareContainer_ = view_;
    header2Container_ = new QWidget(view_);
    header2Container_->setObjectName(QStringLiteral("header2Container"));
    header2Container_->setFixedHeight(2);
    column->addWidget(header2Container_);
    mainViewContainer_ = new QWidget(view_);
    mainViewContainer_->setObjectName(QStringLiteral("mainViewContainer"));
    currentViewPin_ = new CurrentViewPin(mainViewContainer_);
    column->addWidget(mainViewContainer_, 1);
    // Runs last because it needs the header container, and after view_ is set, so a nested view()
    // call returns at once instead of building again.
    viewDidLoad();
  }
  return view_;
}

void XAudioProjectMainViewController::viewDidLoad() {
  // A CXException is reported and goes no further; whatever was created before it stays in place.
  try {
    justHide_ = false;
    XBackSquareView::installBackSquareView(backSquareContainer_);
    header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeader2"), header2Container_);
    setViewButtons(mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_);
    // Starting at -1 makes the first switch to the mixer (0) count as a change.
    currentViewID_ = -1;
    if (gUseView[0]) audioMixerViewController_ = makeRef<XAudioMixerViewController>();
    if (gUseView[1]) audioEditorViewController_ = makeRef<XAudioEditorViewController>();
    if (gUseView[2]) audioCDLayoutViewController_ = makeRef<XAudioCDLayoutViewController>();
    if (gUseView[3]) batchProcessorViewController_ = makeRef<XBatchProcessorViewController>();
    // The list may have been set before the controllers existed, when setDocsListController had
    // nobody to pass it to, so it is handed over here.
    if (Ref<XAudioDocsListController> list = docsListController_.lock())
      for (int i = 0; i < 4; ++i)
        if (XAudioProjectCommonViewController* c = controllerAt(i)) c->setDocsListController(list);
    // The stored handler holds a weak reference and so does not keep this controller alive.
    WeakRef<XAudioProjectMainViewController> self(this);
    NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectMainViewControllerSwitchMainViewCmd, nullptr,
                                                    [self](const Notification& n) {
                                                      if (auto c = self.lock()) c->switchMainViewCmd(n);
                                                    });
  } catch (const CXException& e) {
    ReportError("XAudioProjectMainViewController viewDidLoad", e.GetCode());
  }
}

void XAudioProjectMainViewController::setViewButtons(XToggleButton* mixer, XToggleButton* editor,
                                                     XToggleButton* audioCD, XToggleButton* batch) {
  mixerButton_ = mixer;
  editorButton_ = editor;
  audioCDButton_ = audioCD;
  batchProcessorButton_ = batch;
  const QColor title = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
  XToggleButton* buttons[] = {mixer, editor, audioCD, batch};
  for (XToggleButton* b : buttons)
    if (b) b->setTitleTextColor(title);
}

// Any index outside 0 to 3 gives null, so callers may pass currentViewID_ unchecked even when it
// is -1.
XAudioProjectCommonViewController* XAudioProjectMainViewController::controllerAt(int index) const {
  switch (index) {
    case 0: return audioMixerViewController_.get();
    case 1: return audioEditorViewController_.get();
    case 2: return audioCDLayoutViewController_.get();
    case 3: return batchProcessorViewController_.get();
    default: return nullptr;
  }
}

XAudioProjectCommonViewController* XAudioProjectMainViewController::mainViewControllerByID(int32_t viewID) const {
  return controllerAt(viewID);
}

void XAudioProjectMainViewController::switchMainView(int32_t viewID) {
  // Loading must come first: viewDidLoad creates the controllers and resets currentViewID_ to -1,
  // which would undo a switch made before it.
  view();
  // A repeated or refused request skips the swap and both notifications but still refreshes
  // buttons and bars. With the editor shown, switchMainView(1) posts nothing and sets the button
  // states to 0, 1, 0, 0 again.
  if (viewID <= 3 && viewID != currentViewID_ && canSwitchMainViewID(viewID)) {
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // Carries the identifier being left, and is posted while that view is still in the container.
    nc.post(kXAudioProjectMainViewControllerWillSwitchMainView,
            CfNumber::fromInt64(currentViewID_, CfNumberType::SInt32));
    if (XAudioProjectCommonViewController* old = controllerAt(currentViewID_); old && old->isViewLoaded()) {
      old->view()->hide();
      // Detaching does not delete the widget; its controller shows the same one again at the next
      // switch.
      old->view()->setParent(nullptr);
    }
    currentViewID_ = viewID;
    QWidget* shown = nullptr;
    if (XAudioProjectCommonViewController* now = controllerAt(viewID)) {
      shown = now->view();
      shown->setParent(mainViewContainer_);
      // Qt hides a widget when its parent changes, so show() has to follow setParent().
      shown->show();
    }
    // Fits the new view to the container at once, not just at the next resize. For -1 it receives
    // null, and the old view is no longer resized. The cast holds because view() stores nothing
    // but a CurrentViewPin in this pointer.
    static_cast<CurrentViewPin*>(currentViewPin_.data())->setView(shown);
    nc.post(kXAudioProjectMainViewControllerSwitchedMainView, CfNumber::fromInt64(viewID, CfNumberType::SInt32));
  }
  updateSelectedViewButtons();
  updateCommonTransportBarContainer();
}

void XAudioProjectMainViewController::switchMainViewCmd(const Notification& n) {
  // A notification whose object is missing or not a number is ignored; switchMainView checks the
  // range.
  if (auto* number = dynamic_cast<const CfNumber*>(n.object.get()))
    switchMainView(static_cast<int32_t>(number->int64Value()));
}

void XAudioProjectMainViewController::updateSelectedViewButtons() {
  // With no view shown (-1) the index falls back to 0, so the mixer button is the one lit.
  const int selected = currentViewID_ >= 1 && currentViewID_ <= 3 ? currentViewID_ : 0;
  XToggleButton* buttons[] = {mixerButton_, editorButton_, audioCDButton_, batchProcessorButton_};
  for (int i = 0; i < 4; ++i)
    if (buttons[i]) buttons[i]->setState(i == selected ? 1 : 0);
}

void XAudioProjectMainViewController::showMainInfoView(QObject*) {
  // Only the editor and the CD layout respond; in the mixer, the batch processor or with no view,
  // the command does nothing.
  if (currentViewID_ == 1 || currentViewID_ == 2)
    if (XAudioProjectCommonViewController* c = controllerAt(currentViewID_)) c->toggleInfoBtn(nullptr);
}

void XAudioProjectMainViewController::showMainChStripView(QObject*) {
  if (currentViewID_ == 1 || currentViewID_ == 2)
    if (XAudioProjectCommonViewController* c = controllerAt(currentViewID_)) c->toggleStripBtn(nullptr);
}

// ---------------------------------------------------------------------------
// The documents list and the transport bars

Ref<XAudioDocsListController> XAudioProjectMainViewController::docsListController() const {
  return docsListController_.lock();
}

void XAudioProjectMainViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  // Stored even when the view has not loaded yet; viewDidLoad picks it up from here.
  docsListController_ = list;
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  WeakRef<XAudioProjectMainViewController> self(this);
  using Handler = void (XAudioProjectMainViewController::*)(const Notification&);
  auto on = [&](const char* name, Handler handler) {
    // The member pointer is captured by value because the handler outlives this call; the weak
    // reference is locked for the length of one delivery.
    nc.addObserver(this, name, nullptr, [self, handler](const Notification& n) {
      if (Ref<XAudioProjectMainViewController> c = self.lock()) ((*c).*handler)(n);
    });
  };
  on(kXOutlineViewListControllerAddItemNotificationID, &XAudioProjectMainViewController::docsListControllerAddItem);
  on(kXAudioDocsListControllerLoadOnAudioEditor, &XAudioProjectMainViewController::docsListControllerLoadOnEditor);
  on(kXAudioDocsListControllerLoadOnAudioCDLayout,
     &XAudioProjectMainViewController::docsListControllerLoadOnAudioCDLayout);
  on(kXAudioDocsListControllerLoadOnBatchProcessor,
     &XAudioProjectMainViewController::docsListControllerLoadOnBatchProcessor);
  for (int i = 0; i < 4; ++i)
    if (XAudioProjectCommonViewController* c = controllerAt(i)) c->setDocsListController(list);
}

void XAudioProjectMainViewController::setCommonTransportBarContainer(QWidget* container) {
  commonTransportBarContainer_ = container;
  for (int i = 0; i < 4; ++i)
    if (XAudioProjectCommonViewController* c = controllerAt(i)) {
      // Called for its effect of building the main view before the container is handed over. Only
      // controllers that already exist are reached, so the pane's view must have loaded by then.
      c->view();
      c->setTransportBarContainer(container);
    }
  updateCommonTransportBarContainer();
}

void XAudioProjectMainViewController::updateCommonTransportBarContainer() {
  if (!useCommonTransportBar() || currentViewID_ < -1 || currentViewID_ > 3) return;
  // Shows the bar of the current view and hides the others: for view 2 the hidden flags are true,
  // true, false, true. For -1 all four are hidden.
  for (int i = 0; i < 4; ++i)
    if (XAudioProjectCommonViewController* c = controllerAt(i)) c->setTransportBarViewHidden(i != currentViewID_);
}

bool XAudioProjectMainViewController::isFromOwnList(const Notification& n) const {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioDocsListController> list = docsListController_.lock();
  // Compares object identity, so notifications from another project's list are dropped, as are all
  // of them once the own list is gone. The cast brings the list to the same base type as the
  // stored sender.
  return d && list && d->objectForKey("sender") == static_cast<CfObject*>(list.get());
}

void XAudioProjectMainViewController::docsListControllerAddItem(const Notification& n) {
  if (!isFromOwnList(n)) return;
  // The unchecked cast relies on isFromOwnList having proved that the object is a dictionary. A
  // missing item gives null, fails the three type tests and leaves the view as it is.
  CfObject* item = static_cast<const CfDictionary*>(n.object.get())->objectForKey("item");
  if (dynamic_cast<XAudioDocsListVirtualInstrumentItem*>(item) || dynamic_cast<XAudioDocsListAudioInputItem*>(item) ||
      dynamic_cast<XAudioDocsListAudioInputRecorderItem*>(item))
    switchMainView(0);
}

void XAudioProjectMainViewController::docsListControllerLoadOnEditor(const Notification& n) {
  // If the editor is switched off, switchMainView refuses and the current view stays.
  if (isFromOwnList(n)) switchMainView(1);
}

void XAudioProjectMainViewController::docsListControllerLoadOnAudioCDLayout(const Notification& n) {
  if (isFromOwnList(n)) switchMainView(2);
}

void XAudioProjectMainViewController::docsListControllerLoadOnBatchProcessor(const Notification& n) {
  if (isFromOwnList(n)) switchMainView(3);
}

// ---------------------------------------------------------------------------
// Project restore

bool XAudioProjectMainViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  return saveEntry(dict, kClassName, "XAudioProjectMainViewController prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     mine.setObject(kCurrentViewIDKey, CfNumber::fromInt64(currentViewID_, CfNumberType::SInt32));
                     // The modules write into this controller's own entry, so projectRestore must
                     // hand them that same entry. The mixer takes no part in either direction.
                     if (audioEditorViewController_) audioEditorViewController_->prepareProjectRestore(mine, error);
                     if (audioCDLayoutViewController_) audioCDLayoutViewController_->prepareProjectRestore(mine, error);
                     if (batchProcessorViewController_)
                       batchProcessorViewController_->prepareProjectRestore(mine, error);
                   });
}

bool XAudioProjectMainViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    // Creates the controllers first; without them the null checks below would skip each module's
    // restore.
    view();
    auto* stored = dynamic_cast<const CfNumber*>(mine.objectForKey(kCurrentViewIDKey));
    const int32_t viewID = stored ? static_cast<int32_t>(stored->int64Value()) : 0;
    if (audioEditorViewController_) audioEditorViewController_->projectRestore(mine, error);
    if (audioCDLayoutViewController_) audioCDLayoutViewController_->projectRestore(mine, error);
    if (batchProcessorViewController_) batchProcessorViewController_->projectRestore(mine, error);
    // Comes last, so the modules have read their records before one is shown. A stored identifier
    // that is out of range or switched off, such as 7, leaves the current view unchanged.
    switchMainView(viewID);
  });
}
