/*
 * Builds the frame shared by the main views and joins it to a transport bar, a movable header and
 * a lazily filled menu of loaded files. The first call of view() creates the widgets, attaches a
 * menu prepared earlier and then runs viewDidLoad, where the virtual allocTransportBar supplies
 * the bar that sets the height of the lower area. Changes in the documents list only replace the
 * menu with an empty, stale one, and its entries are made when it is about to show. Widgets are
 * held by guarded pointers because a parent or an outer host may delete them before this
 * controller goes.
 */
#include "ui/editor/XAudioProjectCommonViewController.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XTableHeader.h"
#include "ui/controls/XViewEmbedding.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/editor/XAudioTransportBarViewController.h"

XAudioProjectCommonViewController::XAudioProjectCommonViewController() = default;

XAudioProjectCommonViewController::~XAudioProjectCommonViewController() {
  SystemLog("deallocating XAudioProjectCommonViewController");
  // Observers are registered under this pointer in setDocsListController, so they are removed by
  // the same key.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // A view with a parent outlives this controller, so its split view must not keep a delegate that
  // is going away.
  if (transportBarSplitView_) transportBarSplitView_->setDelegate(nullptr);
  // A header hosted in another row goes with this view.
  if (isHeaderHosted()) delete headerViewContainer_.data();
  // A parent widget owns the view and deletes it; only a view without one is deleted here. The
  // hosted header is dealt with first because isHeaderHosted needs view_ to tell where the header
  // sits.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The parent counts only on the call that builds the view; later calls return the same widget and
// ignore it.
QWidget* XAudioProjectCommonViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    buildView();
    // The documents list may have been set before the view existed. The menu made then waits in
    // loadedAudioFileMenu_, since the action it belongs to is created only in buildView.
    if (loadedAudioFile_ && loadedAudioFileMenu_) loadedAudioFile_->setMenu(loadedAudioFileMenu_.get());
    viewDidLoad();
  }
  return view_;
}

void XAudioProjectCommonViewController::buildView() {
  // The frame the interface files give every main view: header, then the
  // main area over the transport area.
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerViewContainer_ = new QWidget(view_);
  headerViewContainer_->setObjectName(QStringLiteral("headerViewContainer"));
  auto* header = new QHBoxLayout(headerViewContainer_);
  header->setContentsMargins(4, 0, 4, 0);
  transportHideShowBtn_ = new XButton(QStringLiteral("Transport"), headerViewContainer_);
  transportHideShowBtn_->setObjectName(QStringLiteral("transportHideShowBtn"));
  toggleStripBtn_ = new XButton(QStringLiteral("Strip"), headerViewContainer_);
  toggleStripBtn_->setObjectName(QStringLiteral("toggleStripBtn"));
  toggleInfoBtn_ = new XButton(QStringLiteral("Info"), headerViewContainer_);
  toggleInfoBtn_->setObjectName(QStringLiteral("toggleInfoBtn"));
  header->addWidget(toggleStripBtn_);
  header->addStretch(1);
  header->addWidget(transportHideShowBtn_);
  header->addWidget(toggleInfoBtn_);
  column->addWidget(headerViewContainer_);
  transportBarSplitView_ = new XSplitView(Qt::Vertical, view_);
  transportBarSplitView_->setObjectName(QStringLiteral("transportBarSplitView"));
  transportBarSplitView_->setHandleWidth(1);
  mainViewContainer_ = new QWidget(transportBarSplitView_);
  mainViewContainer_->setObjectName(QStringLiteral("mainViewControllerContainer"));
  transportBarContainer_ = new QWidget(transportBarSplitView_);
  transportBarContainer_->setObjectName(QStringLiteral("transportBarContainer"));
  transportBarSplitView_->addWidget(mainViewContainer_);
  transportBarSplitView_->addWidget(transportBarContainer_);
  // The main area cannot be dragged shut, and with stretch factors 1 and 0 it takes the extra
  // height when the view grows, while the transport area keeps its own.
  transportBarSplitView_->setCollapsible(0, false);
  transportBarSplitView_->setStretchFactor(0, 1);
  transportBarSplitView_->setStretchFactor(1, 0);
  column->addWidget(transportBarSplitView_, 1);
  // The loaded-files item the views' menus carry.
  loadedAudioFile_ = new QAction(QStringLiteral("Loaded Audio Files"), view_);
  loadedAudioFile_->setObjectName(QStringLiteral("loadedAudioFile"));
  // The button actions hold the controller weakly: a view kept by its parent can outlive it, and a
  // click then does nothing.
  WeakRef<XAudioProjectCommonViewController> self(this);
  transportHideShowBtn_->setAction([self](XButton* b) {
    if (Ref<XAudioProjectCommonViewController> c = self.lock()) c->transportHideShowBtn(b);
  });
  toggleStripBtn_->setAction([self](XButton* b) {
    if (Ref<XAudioProjectCommonViewController> c = self.lock()) c->toggleStripBtn(b);
  });
  toggleInfoBtn_->setAction([self](XButton* b) {
    if (Ref<XAudioProjectCommonViewController> c = self.lock()) c->toggleInfoBtn(b);
  });
}

void XAudioProjectCommonViewController::viewDidLoad() {
  try {
    // Called from view() and not from the constructor, so a subclass's override is the one that
    // runs.
    transportBar_ = allocTransportBar();
    if (transportBar_) {
      transportBarMaxCoordinate_ = transportBar_->audioTransportBarViewMaxHeight();
      // The area is as high as the bar, and no higher.
      if (transportBarContainer_) {
        // Equal minimum and maximum fix the height; the cast drops a fraction, so 60.5 gives 60.
        transportBarContainer_->setMinimumHeight(int(transportBarMaxCoordinate_));
        transportBarContainer_->setMaximumHeight(int(transportBarMaxCoordinate_));
      }
      // Before the first layout the area's fixed height places the divider.
      if (transportBarSplitView_ && transportBarSplitView_->height() > transportBarMaxCoordinate_)
        transportBarSplitView_->setPosition(transportBarSplitView_->height() - transportBarMaxCoordinate_, 0, false);
      XViewEmbedding::addAndCenterSubviewInContentView(transportBar_->view(), transportBarContainer_, true, false);
    } else {
      // Without a bar the maximum is cleared first, because the divider position is computed from
      // it. The divider then goes to the full height, leaving the lower area no room.
      transportBarMaxCoordinate_ = 0;
      setTransportBarViewHidden(true);
      if (transportBarSplitView_) transportBarSplitView_->setPosition(transportBarSplitView_->height(), 0, false);
    }
    header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeader2"), headerViewContainer_);
    if (transportHideShowBtn_) transportHideShowBtn_->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  } catch (const CXException& e) {
    ReportError("XAudioProjectCommonViewController viewDidLoad", e.GetCode());
  }
}

// False also when the header or the view is already gone, so the destructor does not delete a
// header it cannot place.
bool XAudioProjectCommonViewController::isHeaderHosted() const {
  return headerViewContainer_ && view_ && !view_->isAncestorOf(headerViewContainer_);
}

void XAudioProjectCommonViewController::setHeaderHost(QBoxLayout* row, int index) {
  QWidget* header = headerViewContainer_;
  auto* column = view_ ? qobject_cast<QBoxLayout*>(view_->layout()) : nullptr;
  // Refuses a row that is not yet installed on a widget, as the header would have no parent to
  // move to, and a null row when there is no column to return to.
  if (!header || (row && !row->parentWidget()) || (!row && !column)) return;
  const bool hosted = row != nullptr;
  if (hosted) {
    header->setParent(row->parentWidget());
    row->insertWidget(index, header);
  } else {
    header->setParent(view_);
    // The index applies to a host row only; on its return the header goes to position 0, above the
    // split view.
    column->insertWidget(0, header);
  }
  // In a row of its own it spans the view; hosted it takes only its buttons'
  // width, over the host's own face.
  header->setSizePolicy(hosted ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
  if (header_ && header_->view()) header_->view()->setVisible(!hosted);
  // The transport button is left out of this list and stays visible in the host row.
  for (XButton* b : {toggleStripBtn_.data(), toggleInfoBtn_.data()})
    if (b) b->setVisible(!hosted);
  // Changing the parent hides a widget in Qt, so it has to be shown again.
  header->show();
}

Ref<XAudioTransportBarViewController> XAudioProjectCommonViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(XAudioTransportBarViewController::kEditorNibName);
  // Loads the bar's view now, before viewDidLoad asks the bar for its height.
  bar->view();
  return bar;
}

// Moves the bar's view into the new container; a null container leaves the bar where it is. Call
// it after view(), since buildView sets transportBarContainer_ to a container of its own.
void XAudioProjectCommonViewController::setTransportBarContainer(QWidget* container) {
  transportBarContainer_ = container;
  if (transportBar_ && container)
    XViewEmbedding::addAndCenterSubviewInContentView(transportBar_->view(), container, true, false);
}

double XAudioProjectCommonViewController::transportDividerPosition(bool hidden) const {
  const double h = transportBarSplitView_ ? transportBarSplitView_->height() : 0;
  // The extra point is the handle, which is 1 wide: with a height of 600 and a bar of 60 the
  // result is 539, and 539 + 1 + 60 fills the view. Hidden gives 600.
  return hidden ? h : h - transportBarMaxCoordinate_ - 1;
}

// The split view's collapsed state decides. Only without a split view does the container's own
// hidden flag count, and with neither the answer is false.
bool XAudioProjectCommonViewController::transportBarViewHidden() const {
  if (transportBarSplitView_) return transportBarSplitView_->isSubviewCollapsed(1);
  return transportBarContainer_ && transportBarContainer_->isHidden();
}

bool XAudioProjectCommonViewController::transportBarInOuterHost() const {
  QWidget* bar = transportBar_ ? transportBar_->view() : nullptr;
  return bar && transportBarSplitView_ && !transportBarSplitView_->isAncestorOf(bar);
}

void XAudioProjectCommonViewController::setTransportBarViewHidden(bool hidden) {
  // Moving the divider cannot affect a bar outside this split view, so the bar itself is hidden or
  // shown. The divider is still moved below, for the area left behind.
  if (transportBarInOuterHost()) transportBar_->view()->setHidden(hidden);
  if (!transportBarSplitView_) {
    if (transportBarContainer_) transportBarContainer_->setHidden(hidden);
    return;
  }
  // A pane hidden as a widget gets no space from the splitter, so it is shown before the divider
  // makes room for it.
  if (!hidden && transportBarSplitView_->count() > 1) transportBarSplitView_->widget(1)->show();
  transportBarSplitView_->setPosition(transportDividerPosition(hidden), 0, false);
}

Ref<XOutlineViewListController> XAudioProjectCommonViewController::docsListController() const {
  return docsListController_.lock();
}

void XAudioProjectCommonViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  docsListController_ = list;
  // Runs for a null list too, so the menu drops the entries of the previous list.
  setupLoadedAudioFileMenu();
  // Observers are added once, with the first list that is not null. A later list needs no new
  // ones, as the menu reads docsListController_ when it fills.
  if (!list || observing_) return;
  observing_ = true;
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  WeakRef<XAudioProjectCommonViewController> self(this);
  using Handler = void (XAudioProjectCommonViewController::*)(const Notification&);
  auto on = [&](const char* name, Handler handler) {
    nc.addObserver(this, name, nullptr, [self, handler](const Notification& n) {
      // A call through a pointer to a virtual member still dispatches virtually, so a subclass's
      // overrides receive the notifications.
      if (Ref<XAudioProjectCommonViewController> c = self.lock()) ((*c).*handler)(n);
    });
  };
  on(kXOutlineViewListControllerAddItemNotificationID, &XAudioProjectCommonViewController::docsListControllerAddItem);
  on(kXOutlineViewListControllerRemoveItemNotificationID,
     &XAudioProjectCommonViewController::docsListControllerRemoveItem);
  on(kXOutlineViewListControllerDoubleClickOnItemNotificationID,
     &XAudioProjectCommonViewController::docsListControllerDoubleClickedItem);
}

void XAudioProjectCommonViewController::docsListControllerAddItem(const Notification&) { setupLoadedAudioFileMenu(); }

void XAudioProjectCommonViewController::docsListControllerRemoveItem(const Notification&) {
  setupLoadedAudioFileMenu();
}

void XAudioProjectCommonViewController::setupLoadedAudioFileMenu() {
  // A view not loaded yet takes the menu as it loads.
  // A project of many files rebuilds this on every change in four views:
  // the entries are read from the list only when the menu is about to be
  // seen, which also lists a file whose removal was announced before it left.
  auto shell = std::make_unique<QMenu>(QStringLiteral("Loaded Audio Files"));
  WeakRef<XAudioProjectCommonViewController> self(this);
  QObject::connect(shell.get(), &QMenu::aboutToShow, shell.get(), [self] {
    if (Ref<XAudioProjectCommonViewController> c = self.lock()) c->loadedAudioFileMenu();
  });
  loadedAudioFileMenuStale_ = true;
  // The action gets the new menu before the old one is destroyed by the assignment at the end, so
  // it is not left without a menu in between.
  if (loadedAudioFile_) loadedAudioFile_->setMenu(shell.get());
  // The old entries belong to this menu; deleting it also takes them out of the old shell.
  loadedAudioFileEntries_.reset();
  loadedAudioFileMenu_ = std::move(shell);
}

QMenu* XAudioProjectCommonViewController::loadedAudioFileMenu() {
  if (!loadedAudioFileMenu_) setupLoadedAudioFileMenu();
  if (!loadedAudioFileMenuStale_) return loadedAudioFileMenu_.get();
  // Cleared before filling, so that a second call, such as aboutToShow after a direct one, returns
  // the same menu without adding the entries twice.
  loadedAudioFileMenuStale_ = false;
  WeakRef<XAudioProjectCommonViewController> self(this);
  auto choose = [self](int64_t tag) {
    Ref<XAudioProjectCommonViewController> c = self.lock();
    if (!c || !c->loadedAudioFileMenu_) return;
    // Turns the chosen tag back into its action, since loadAudioFile expects a sender that carries
    // the tag: for tag 3, the first action whose "tag" property is 3. An unmatched tag does
    // nothing.
    for (QAction* a : c->loadedAudioFileMenu_->actions())
      if (a->property("tag").toLongLong() == tag) return c->loadAudioFile(a);
  };
  Ref<XOutlineViewListController> list = docsListController_.lock();
  std::unique_ptr<QMenu> built;
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed())
    built.reset(link->loadedAudioFilesMenu(list.get(), choose));
  // Used when no link is installed or the link returns no menu, so there is always a menu to take
  // actions from.
  if (!built) built.reset(XAudioProjectViewsLink::noFilesMenu());
  // The entries join the menu already handed out; they live with `built`.
  loadedAudioFileMenu_->addActions(built->actions());
  loadedAudioFileEntries_ = std::move(built);
  return loadedAudioFileMenu_.get();
}

// Does nothing unless a link is installed and the documents list is still alive.
void XAudioProjectCommonViewController::loadAudioFile(QObject* sender) {
  Ref<XOutlineViewListController> list = docsListController_.lock();
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed(); link && list)
    link->loadTaggedAudioFile(list.get(), sender);
}

bool XAudioProjectCommonViewController::isUsingURL(const CfURL*) const { return false; }

// The current width of the view, or 0 before it is loaded.
double XAudioProjectCommonViewController::minMainViewWidth() const { return view_ ? view_->width() : 0; }

// The base only clears the checked state of the button or action that sent this. Both casts give
// null for a null or other sender, which is then left alone.
void XAudioProjectCommonViewController::openAudioFile(QObject* sender) {
  if (auto* b = dynamic_cast<XButton*>(sender)) b->setChecked(false);
  if (auto* a = qobject_cast<QAction*>(sender)) a->setChecked(false);
}
