/*
 * Shows the open audio files of one project as tabs, one editor view at a time, with an empty
 * editor for when no file is current. The editor model, reached through the documents list,
 * decides what is open and current; the views here follow it. Tab clicks and closes go to the
 * model or the project, and the model's notices then add, show or remove views. A tab's index is
 * its position in the list of views, and the model's current index is read as such a position too.
 * Nothing follows the model until a documents list with an editor is set, which registers the
 * observers and builds the tabs.
 */
#include "ui/editor/XAudioFileEditorMainViewManager.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>
#include <cstdio>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioDocsListPane.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// Both keys are stored in the project: prepareProjectRestore writes them and projectRestore reads
// them, so renaming one makes the state already saved under it unreachable.
constexpr const char kCurrentIndexKey[] = "currentAudioFileEditorIndex";
constexpr const char kListDataKey[] = "audioFileEditorListData";

// A null string gives a null QString, so callers can pass on a name that may be missing.
QString fromCf(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }

// The file name without its extension.
QString baseName(const Ref<CfURL>& url) {
  if (!url) return {};
  QString name = QString::fromStdString(url->path());
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  // Only the last dot counts, and a dot in first place is no extension: "/a/take.1.wav" gives
  // "take.1", while ".wav" and "take" come back whole.
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

}  // namespace

XAudioFileEditorMainViewManager::XAudioFileEditorMainViewManager() = default;

// Observers go first, so no notice reaches a half-destroyed manager. The strip may outlive it
// inside a parent's widget tree, so its data source is cleared. The two menus are deleted here
// because no parent widget is given to the tab menu, and an action does not own its submenu. The
// root view is deleted only without a parent, since a Qt parent deletes its own children.
XAudioFileEditorMainViewManager::~XAudioFileEditorMainViewManager() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (tabControl_) tabControl_->setDataSource(nullptr);
  delete tabMenu_.data();
  delete projectAudioFilesMenu_.data();
  hideAllViews();
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The parent matters only on the first call; later calls return the same widget and ignore it. The
// other methods call this without a parent to make sure container_ and tabControl_ exist.
QWidget* XAudioFileEditorMainViewManager::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kClassName));
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    headerViewContainer_ = new QWidget(view_);
    container_ = new QWidget(view_);
    container_->setObjectName(QStringLiteral("audioFileEditorMainViewControllerContainer"));
    auto* fill = new QVBoxLayout(container_);
    fill->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerViewContainer_);
    // The stretch of 1 gives all spare height to the editor area, so the tab strip keeps its own
    // height.
    column->addWidget(container_, 1);
    viewDidLoad();
  }
  return view_;
}

// Runs once, from view(), after the header container exists. The data source is set last, with the
// list of views empty, so a strip that asks at once is told there are no tabs.
void XAudioFileEditorMainViewManager::viewDidLoad() {
  try {
    audioFileEditorList_.clear();
    tabControl_ = new XTabControl(headerViewContainer_);
    auto* header = new QVBoxLayout(headerViewContainer_);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(tabControl_);
    XBackSquareView::installBackSquareView(headerViewContainer_);
    tabControl_->setDataSource(this);
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewManager viewDidLoad", e.GetCode());
  }
}

Ref<XOutlineViewListController> XAudioFileEditorMainViewManager::docsListController() const {
  return docsListController_.lock();
}

// Looked up anew on each call and never cached. The result is null when the documents list is
// gone, when no link is installed or when the link has no editor for the list, so callers must
// check it.
Ref<XAudioFileEditor> XAudioFileEditorMainViewManager::audioFileEditor() const {
  Ref<XOutlineViewListController> list = docsListController_.lock();
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed();
  return list && link ? link->audioFileEditor(*list) : Ref<XAudioFileEditor>();
}

// Setting the same list again does nothing once it has been synced. If the list had no editor yet,
// syncedToList_ stays false, so a later call with that same list tries again.
void XAudioFileEditorMainViewManager::setDocsListController(const Ref<XOutlineViewListController>& list) {
  try {
    view();
    if (list && syncedToList_ && docsListController_.lock() == list) return;
    docsListController_ = list;
    syncedToList_ = false;
    if (!list) return;
    if (audioFileEditor()) {
      observe();
      syncToAudioFileEditor();
      syncedToList_ = true;
    }
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewManager setDocsListController", e.GetCode());
  }
}

// Registers once for the manager's lifetime. Each handler compares the sender with the current
// model or list on delivery, so changing the documents list needs no new registration.
void XAudioFileEditorMainViewManager::observe() {
  if (observing_) return;
  observing_ = true;
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  // The observers hold a weak reference, so they don't keep the manager alive; a handler locks it
  // and holds a strong reference while it runs.
  WeakRef<XAudioFileEditorMainViewManager> self(this);
  auto on = [&](const char* name, void (*react)(XAudioFileEditorMainViewManager&, const Notification&)) {
    nc.addObserver(this, name, nullptr, [self, react](const Notification& n) {
      if (Ref<XAudioFileEditorMainViewManager> m = self.lock()) react(*m, n);
    });
  };
  // A player that already has an editor is skipped, so a repeated notice can't produce a second
  // tab for it.
  on(kXAudioFileEditorAddItem, [](XAudioFileEditorMainViewManager& m, const Notification& n) {
    bool mine = false;
    Ref<XAudioFilePlayer> p = m.modelItem(n, &mine);
    if (mine && p && !m.audioFileEditorMainViewControllerWAudioFilePlayer(p.get()))
      m.addAudioFileEditorMainViewController(p);
  });
  // This is where a selection made in the model becomes visible; a player without a view gets one
  // on the way.
  on(kXAudioFileEditorSelItem, [](XAudioFileEditorMainViewManager& m, const Notification& n) {
    bool mine = false;
    Ref<XAudioFilePlayer> p = m.modelItem(n, &mine);
    if (mine && p) m.editAudioFileWithAudioFilePlayer(p);
  });
  on(kXAudioFileEditorRemItem, [](XAudioFileEditorMainViewManager& m, const Notification& n) {
    bool mine = false;
    Ref<XAudioFilePlayer> p = m.modelItem(n, &mine);
    if (mine && p) m.removeAudioFileEditorMainViewController(p.get());
  });
  // Only the sender check is wanted here, so the returned item is ignored. The whole set of views
  // is rebuilt instead of being removed one by one.
  on(kXAudioFileEditorRemAllItems, [](XAudioFileEditorMainViewManager& m, const Notification& n) {
    bool mine = false;
    m.modelItem(n, &mine);
    if (mine) m.syncToAudioFileEditor();
  });
  // Titles are read from the players whenever the strip asks for its items, so reloading it is
  // enough after a rename or a replaced file.
  for (const char* name :
       {XAudioFilePlayerProjectLink::kRenameItemNotice, XAudioFilePlayerProjectLink::kReplaceProjectAudioFileNotice,
        "kXAudioDocsListControllerUpdatedItem"})
    on(name, [](XAudioFileEditorMainViewManager& m, const Notification& n) {
      if (m.isFromDocsList(n) && m.tabControl_) m.tabControl_->reloadData();
    });
}

// The flag and the result answer different questions: fromModel says whether the notice came from
// this manager's model, while a null result with the flag set means that it carried no player.
Ref<XAudioFilePlayer> XAudioFileEditorMainViewManager::modelItem(const Notification& n, bool* fromModel) const {
  *fromModel = false;
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioFileEditor> model = audioFileEditor();
  if (!d || !model || d->objectForKey("sender") != model.get()) return {};
  *fromModel = true;
  return Ref<XAudioFilePlayer>::retain(dynamic_cast<XAudioFilePlayer*>(d->objectForKey("item")));
}

// Here the sender must be the documents list itself, not the editor model that modelItem compares
// with.
bool XAudioFileEditorMainViewManager::isFromDocsList(const Notification& n) const {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XOutlineViewListController> list = docsListController_.lock();
  return d && list && d->objectForKey("sender") == list.get();
}

// ---- Lookups ----

int64_t XAudioFileEditorMainViewManager::currentAudioFileEditorIndex() const {
  // The model holds the only copy of the current index; without a model the answer is kNotFound.
  Ref<XAudioFileEditor> model = audioFileEditor();
  return model ? model->currentAudioFilePlayerIndex() : kNotFound;
}

// Falls back to the empty editor when there are no tabs or the index is out of range; the result
// is null only before the first sync has made that editor.
XAudioFileEditorMainViewController* XAudioFileEditorMainViewManager::currentAudioFileEditorMainViewController() const {
  const int64_t i = currentAudioFileEditorIndex();
  // The cast covers negative indexes with one comparison: with 3 tabs, -1 becomes 2^64 - 1, which
  // is not below 3.
  if (!audioFileEditorList_.empty() && uint64_t(i) < audioFileEditorList_.size())
    return audioFileEditorList_[size_t(i)].get();
  return emptyAudioFileEditor_.get();
}

XAudioFileEditorMainViewController* XAudioFileEditorMainViewManager::audioFileEditorMainViewControllerWIndex(
    int64_t index) const {
  // The same unsigned comparison turns down negative and too large indexes alike, giving null.
  return uint64_t(index) < audioFileEditorList_.size() ? audioFileEditorList_[size_t(index)].get() : nullptr;
}

// Matches by identity, not by file. The empty editor is searched last, so a result need not have a
// tab. The pointer is borrowed from this manager and lasts only while the view stays in it.
XAudioFileEditorMainViewController* XAudioFileEditorMainViewManager::audioFileEditorMainViewControllerWAudioFilePlayer(
    const XAudioFilePlayer* player) const {
  if (!player) return nullptr;
  // Editors hold their players weakly, so a player may already be gone; the check on p skips such
  // an editor.
  for (const auto& v : audioFileEditorList_)
    if (Ref<XAudioFilePlayer> p = v->audioFilePlayer(); p && p.get() == player) return v.get();
  if (emptyAudioFileEditor_ && emptyAudioFileEditor_->audioFilePlayer().get() == player)
    return emptyAudioFileEditor_.get();
  return nullptr;
}

// Null and the empty editor are not in the list and give kNotFound, which is how the removal below
// leaves the empty editor in place.
int64_t XAudioFileEditorMainViewManager::audioFileEditorMainViewControllerIndex(
    const XAudioFileEditorMainViewController* view) const {
  for (size_t i = 0; i < audioFileEditorList_.size(); ++i)
    if (audioFileEditorList_[i].get() == view) return int64_t(i);
  return kNotFound;
}

int64_t XAudioFileEditorMainViewManager::audioFilePlayerIndex(const XAudioFilePlayer* player) const {
  for (size_t i = 0; i < audioFileEditorList_.size(); ++i)
    if (audioFileEditorList_[i]->audioFilePlayer().get() == player) return int64_t(i);
  return kNotFound;
}

Ref<XAudioFilePlayer> XAudioFileEditorMainViewManager::audioFilePlayerByItemIndex(int64_t index) const {
  XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWIndex(index);
  return v ? v->audioFilePlayer() : Ref<XAudioFilePlayer>();
}

// ---- Views ----

Ref<XAudioFileEditorMainViewController> XAudioFileEditorMainViewManager::allocAudioFileEditorMainViewController() {
  // The view is given container_ as parent when it is built, but stays hidden and outside the
  // layout until showView picks it. The documents pane is null outside any project, hence the
  // check.
  auto v = makeRef<XAudioFileEditorMainViewController>();
  v->view(container_);
  v->view()->hide();
  if (XAudioDocsListPane* docs = v->audioDocsListControllerGUI()) {
    docs->openIntoAudioEditor();
    docs->setDocsList(docsListController_.lock());
  }
  return v;
}

// Takes each view out of the layout and hides it, without changing its parent or deleting it.
// Showing another view therefore needs only a new layout entry, and no editor loses its state.
void XAudioFileEditorMainViewManager::hideAllViews() {
  auto leave = [this](XAudioFileEditorMainViewController* v) {
    if (!v || !v->view()) return;
    QWidget* w = v->view();
    if (container_ && container_->layout()) container_->layout()->removeWidget(w);
    w->hide();
  };
  for (const auto& v : audioFileEditorList_) leave(v.get());
  leave(emptyAudioFileEditor_.get());
}

// Hiding everything first keeps at most one editor in the layout. A null view leaves the area
// blank.
void XAudioFileEditorMainViewManager::showView(XAudioFileEditorMainViewController* v) {
  hideAllViews();
  if (!v || !container_) return;
  QWidget* w = v->view(container_);
  // Adding to the layout comes after this, so a view that was built under another parent is moved
  // into the container first.
  if (w->parentWidget() != container_) w->setParent(container_);
  container_->layout()->addWidget(w);
  w->show();
}

// Appends at the end, so tabs stand in the order of adding. The new view is not shown yet; that is
// up to editAudioFileWithAudioFilePlayer. The list owns the controller, and the returned pointer
// is null if a CXException was caught.
XAudioFileEditorMainViewController* XAudioFileEditorMainViewManager::addAudioFileEditorMainViewController(
    const Ref<XAudioFilePlayer>& player) {
  try {
    view();
    Ref<XAudioFileEditorMainViewController> v = allocAudioFileEditorMainViewController();
    // The player is set before the editor joins the list, so an exception here leaves the tabs as
    // they were.
    v->setAudioFilePlayer(player);
    audioFileEditorList_.push_back(v);
    tabControl_->reloadData();
    return v.get();
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewManager addAudioFileEditorMainViewController", e.GetCode());
    return nullptr;
  }
}

// Called once the model has announced a removal; it does not change the model. The result is true
// even when no tab showed the player.
bool XAudioFileEditorMainViewManager::removeAudioFileEditorMainViewController(const XAudioFilePlayer* player) {
  XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWAudioFilePlayer(player);
  const int64_t i = audioFileEditorMainViewControllerIndex(v);
  if (i != kNotFound) {
    // The extra reference keeps the controller alive past the erase, because its view must still
    // be detached from the container.
    Ref<XAudioFileEditorMainViewController> keep = audioFileEditorList_[size_t(i)];
    hideAllViews();
    audioFileEditorList_.erase(audioFileEditorList_.begin() + i);
    keep->view()->setParent(nullptr);
    // The view shown next is the model's choice, not the neighbouring tab.
    if (Ref<XAudioFileEditor> model = audioFileEditor())
      editAudioFileWithAudioFilePlayer(model->currentAudioFilePlayer());
    if (audioFileEditorList_.empty()) tabControl_->syncSelectItemToDataSource(0);
  }
  tabControl_->reloadData();
  return true;
}

// Shows the player's view, making one if needed, but does not make the player current in the
// model. The strip's selection is taken from the model's index, so the model has to be changed
// first.
void XAudioFileEditorMainViewManager::editAudioFileWithAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  try {
    XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWAudioFilePlayer(player.get());
    hideAllViews();
    if (!v) v = addAudioFileEditorMainViewController(player);
    showView(v);
    tabControl_->syncSelectItemToDataSource(currentAudioFileEditorIndex());
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewManager editAudioFileWithAudioFilePlayer", e.GetCode());
  }
}

void XAudioFileEditorMainViewManager::editAudioFileWithIndex(int64_t index) {
  // An index without a tab, or a tab whose player is gone, gives no player, and the shown view
  // stays.
  if (Ref<XAudioFilePlayer> p = audioFilePlayerByItemIndex(index)) editAudioFileWithAudioFilePlayer(p);
}

// Throws away all editors and builds them again from the model, so zoom and other view state is
// lost unless projectRestore brings it back. Without a model it leaves no tabs and an empty editor
// that has no player.
void XAudioFileEditorMainViewManager::syncToAudioFileEditor() {
  try {
    view();
    hideAllViews();
    // Detached before the list is cleared; otherwise container_ would remain the Qt parent of
    // views whose controllers are being released.
    for (const auto& v : audioFileEditorList_) v->view()->setParent(nullptr);
    audioFileEditorList_.clear();
    if (emptyAudioFileEditor_) emptyAudioFileEditor_->view()->setParent(nullptr);
    Ref<XAudioFileEditor> model = audioFileEditor();
    emptyAudioFileEditor_ = allocAudioFileEditorMainViewController();
    if (model) emptyAudioFileEditor_->setAudioFilePlayer(model->emptyAudioFilePlayer());
    // Only players with an audio file get a tab: of players A and C with files and B without, A
    // and C are added.
    if (model)
      for (const Ref<XAudioFilePlayer>& p : model->audioFilePlayerList())
        if (p && p->hasAudioFile()) addAudioFileEditorMainViewController(p);
    const int64_t current = model ? model->currentAudioFilePlayerIndex() : kNotFound;
    // With no valid current index in the model, the empty editor is shown and the strip is put on
    // item 0.
    if (model && uint64_t(current) < model->numOfAudioFilePlayers()) {
      editAudioFileWithAudioFilePlayer(model->audioFilePlayerByIndex(current));
    } else {
      showView(emptyAudioFileEditor_.get());
      tabControl_->syncSelectItemToDataSource(0);
    }
    tabControl_->reloadData();
  } catch (const CXException& e) {
    ReportError("XAudioFileEditorMainViewManager syncToAudioFileEditor", e.GetCode());
  }
}

// Only asks the project to close the files. The views are not touched here; they go when the
// model's notice arrives.
void XAudioFileEditorMainViewManager::audioFileEditorRemoveAll(QObject*) {
  Ref<XOutlineViewListController> list = docsListController_.lock();
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed(); link && list)
    link->closeAllAudioFilesOnAudioEditor(*list);
}

// Items are recognised by object name. Only Close All can come out disabled, namely when there is
// no model or it holds no players.
bool XAudioFileEditorMainViewManager::validateMenuItem(QAction* item) const {
  if (item && item->objectName() == QStringLiteral("audioFileEditorRemoveAll:")) {
    Ref<XAudioFileEditor> model = audioFileEditor();
    return model && model->numOfAudioFilePlayers() != 0;
  }
  return true;
}

// ---- Tab strip ----

int64_t XAudioFileEditorMainViewManager::tabControlNumberOfTabs(XTabControl*) {
  return int64_t(audioFileEditorList_.size());
}

// A new item is made on each call. Its tag keeps the tab index, and title and colour are set only
// if the item has a button.
XTabItemRef XAudioFileEditorMainViewManager::tabControlItemAtIndex(XTabControl* strip, int64_t index) {
  auto item = std::make_shared<XTabItemViewController>();
  item->setTag(index);
  if (item->itemButton()) {
    item->itemButton()->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    item->setTitle(tabControlTitleForItem(strip, index));
  }
  return item;
}

// Tries the tab's project name first. Without a player at that index it uses the file name of the
// empty editor's player, and at last "Empty".
QString XAudioFileEditorMainViewManager::tabControlTitleForItem(XTabControl*, int64_t index) {
  XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWIndex(index);
  if (Ref<XAudioFilePlayer> p = v ? v->audioFilePlayer() : Ref<XAudioFilePlayer>())
    return fromCf(p->audioFileProjectName());
  if (emptyAudioFileEditor_)
    if (Ref<XAudioFilePlayer> e = emptyAudioFileEditor_->audioFilePlayer()) {
      const QString name = baseName(e->audioFileURL());
      return name.isEmpty() ? QStringLiteral("Empty") : name;
    }
  return QStringLiteral("Empty");
}

int64_t XAudioFileEditorMainViewManager::tabControlSelectedItem(XTabControl*) {
  // With no tabs the strip gets 0, the same item that the empty editor is shown with.
  return audioFileEditorList_.empty() ? 0 : currentAudioFileEditorIndex();
}

// The project is asked before anything changes, and its refusal leaves the tab open. The result is
// the model's answer; the view itself is removed by the handler of the model's removal notice.
bool XAudioFileEditorMainViewManager::tabControlCloseItem(XTabControl*, int64_t index) {
  XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWIndex(index);
  Ref<XOutlineViewListController> list = docsListController_.lock();
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed();
  if (!v || !list || !link) return false;
  Ref<XAudioFilePlayer> p = v->audioFilePlayer();
  Ref<XAudioFileEditor> model = audioFileEditor();
  if (!p || !model || !link->editorCanCloseAudioFile(*list, p->audioFileURL().get())) return false;
  return model->removeByAudioFilePlayer(p);
}

void XAudioFileEditorMainViewManager::tabControlDidChangeSelection(XTabControl*, int64_t index) {
  // The cast matches %lld on platforms where int64_t is long and not long long.
  std::fprintf(stderr, "%s (selected item = %lld)\n", "tabControlDidChangeSelection", static_cast<long long>(index));
  XAudioFileEditorMainViewController* v = audioFileEditorMainViewControllerWIndex(index);
  Ref<XAudioFileEditor> model = audioFileEditor();
  // The strip's index is translated through the player, because the model may hold players without
  // a tab: if its first player has no file, tab 0 can be the model's player 1. Only the model is
  // changed here; the view follows on the selection notice.
  if (v && model) model->setCurrentAudioFilePlayerIndex(model->audioFilePlayerIndex(v->audioFilePlayer().get()));
}

void XAudioFileEditorMainViewManager::openAudioFile(QObject*) {
  Ref<XOutlineViewListController> list = docsListController_.lock();
  // Passes a counted reference to this manager, so the receiver can hold on to it for as long as
  // it needs.
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed(); link && list)
    link->openAudioFileIntoAudioEditor(*list, CfRef::retain(this));
}

// The documents list's menu of the project's files for the audio editor;
// choosing one loads it into the editor.
QMenu* XAudioFileEditorMainViewManager::projectAudioFilesMenu() {
  // Built anew on each call to reflect the project's present files. A menu returned earlier is
  // deleted here and must not be kept.
  delete projectAudioFilesMenu_.data();
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed();
  projectAudioFilesMenu_ =
      link ? link->audioEditorFilesMenu(docsListController_.lock()) : XAudioProjectViewsLink::noFilesMenu();
  return projectAudioFilesMenu_;
}

// The menu is rebuilt for each request and stays owned by this manager, so the caller must not
// delete it, and a pointer from an earlier call is no longer valid.
QMenu* XAudioFileEditorMainViewManager::tabControlMenu(XTabControl*, std::function<void(QAction*)> itemAction) {
  delete tabMenu_.data();
  tabMenu_ = new QMenu(QStringLiteral("Menu Title"));
  QFont font = tabMenu_->font();
  font.setPointSize(11);
  tabMenu_->setFont(font);
  WeakRef<XAudioFileEditorMainViewManager> self(this);
  QAction* open = tabMenu_->addAction(QString::fromStdString(LocalizedString({}, "Open Audio File...", "")));
  open->setObjectName(QStringLiteral("openAudioFile:"));
  // Using the action as context object ends the connection when the menu is deleted, and the weak
  // reference makes a late trigger harmless once the manager is gone.
  QObject::connect(open, &QAction::triggered, open, [self] {
    if (Ref<XAudioFileEditorMainViewManager> m = self.lock()) m->openAudioFile(nullptr);
  });
  QAction* projectFiles = tabMenu_->addAction(QString::fromStdString(LocalizedString({}, "Project Audio Files", "")));
  projectFiles->setObjectName(QStringLiteral("openAudioFile:"));
  // setMenu does not take ownership, which is why the submenu is kept and deleted separately.
  projectFiles->setMenu(projectAudioFilesMenu());
  tabMenu_->addSeparator();
  QAction* closeAll = tabMenu_->addAction(QString::fromStdString(LocalizedString({}, "Close All", "")));
  closeAll->setObjectName(QStringLiteral("audioFileEditorRemoveAll:"));
  // Evaluated once is enough, as the menu is built again for each request.
  closeAll->setEnabled(validateMenuItem(closeAll));
  QObject::connect(closeAll, &QAction::triggered, closeAll, [self] {
    if (Ref<XAudioFileEditorMainViewManager> m = self.lock()) m->audioFileEditorRemoveAll(nullptr);
  });
  tabMenu_->addSeparator();
  const int64_t current = currentAudioFileEditorIndex();
  for (size_t i = 0; i < audioFileEditorList_.size(); ++i) {
    Ref<XAudioFilePlayer> p = audioFileEditorList_[i]->audioFilePlayer();
    QAction* item = tabMenu_->addAction(p ? fromCf(p->title()) : QString());
    // The tag carries the tab index, so itemAction can tell which editor was chosen from the
    // action alone.
    item->setProperty("tag", qint64(i));
    item->setCheckable(true);
    item->setChecked(int64_t(i) == current);
    // Each item keeps its own copy of itemAction, which may be empty. The captured item is also
    // the context object, so the pointer can't outlive the action.
    QObject::connect(item, &QAction::triggered, item, [itemAction, item] {
      if (itemAction) itemAction(item);
    });
  }
  if (audioFileEditorList_.empty()) tabMenu_->addAction(QStringLiteral("Empty"))->setEnabled(false);
  return tabMenu_;
}

// ---- Project state ----

bool XAudioFileEditorMainViewManager::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  // The state goes under this class's own key, holding the current index and one dictionary per
  // editor in tab order. The empty editor is not saved.
  return saveEntry(dict, kClassName, "XAudioFileEditorMainViewManager prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     mine.setObject(kCurrentIndexKey, CfNumber::fromInt64(currentAudioFileEditorIndex()));
                     Ref<CfArray> data = CfArray::make();
                     for (const auto& v : audioFileEditorList_) {
                       Ref<CfDictionary> d = CfDictionary::make(true);
                       // One editor that fails to save throws out of the callback before the list
                       // is stored, so a partial list is never written under the key.
                       ThrowIf(!v->prepareProjectRestore(*d, nullptr), kCXErrAsrt);
                       data->appendObject(d);
                     }
                     mine.setObject(kListDataKey, data);
                   });
}

bool XAudioFileEditorMainViewManager::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  // Creates no editors; the tabs must already have been built from the model, and this only gives
  // them back their saved state.
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    auto* data = dynamic_cast<CfArray*>(mine.objectForKey(kListDataKey));
    // Entries are matched to editors by position alone, so they are applied only if the counts
    // agree: 3 saved entries with 2 open tabs restore none of them.
    if (data && data->count() == audioFileEditorList_.size())
      for (size_t i = 0; i < audioFileEditorList_.size(); ++i)
        if (auto* d = dynamic_cast<CfDictionary*>(data->objectAt(i)))
          audioFileEditorList_[i]->projectRestore(*d, nullptr);
    // Done even when the entries were skipped; an index without a tab changes nothing.
    editAudioFileWithIndex(xundostate::integer(mine, kCurrentIndexKey));
  });
}
