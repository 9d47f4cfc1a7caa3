/*
 * Runs the pane that lists a project's documents: it builds the outline with its buttons and menus
 * and turns clicks into calls on an XAudioDocsListController. The list is held weakly, so commands
 * lock it first and do nothing when it is gone. Call view() before setDocsListController(),
 * because the latter hands the list the outline table and row menus that exist by then, and starts
 * the notifications. Row and selection entries go through perform() and validateMenuItem(), which
 * lend the list to itemCommands_ for one call. The pane also saves and restores which root items
 * are open.
 */
#include "project/gui/XAudioProjectDocumentsViewController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPalette>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "effects/XAUPluginsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItemCommands.h"
#include "project/XAudioDocsListOpenPanel.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"
#include "project/gui/XAudioDocsListOutlineView.h"
#include "ui/controls/XAlert.h"
#include "ui/controls/XAlertBox.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XTableHeader.h"

namespace {

// Both keys are written to and read from the project's restore data; changing either one makes
// projectRestore() miss the state stored by earlier saves.
constexpr const char kRestoreKey[] = "XAudioProjectDocumentsViewController";
constexpr const char kExpandedKey[] = "itemAreExpanded";
constexpr OSStatus kIErr = 1766158962;  // 'iErr'
// The order is also the order in which removeSelectedRows() goes through the types. A type absent
// here gets no row menu and isn't counted by the remove button.
constexpr int32_t kRemovableTypes[] = {kXAudioDocsListAudioInputsType, kXAudioDocsListAudioInputRecordersType,
                                       kXAudioDocsListVirtualInstrumentsType, kXAudioDocsListAudioFilesType};

QString localized(const char* key) { return QString::fromStdString(LocalizedString({}, key, "")); }

// Clears the check mark that a triggered checkable action has just put on itself; a null sender or
// one that is not an action is ignored.
void turnOff(QObject* sender) {
  if (auto* a = qobject_cast<QAction*>(sender); a && a->isCheckable()) a->setChecked(false);
}

// The row menus' entries by item type: the row commands the documents
// pane offers on a right-click.
struct RowMenuEntry {
  const char* title;
  const char* action;
};
// Returns one of two static tables, so the reference stays valid; each type other than audio files
// shares the short one. The action strings are at once the keys of rowCommands_, the object names
// of the menu actions and the commands given to itemCommands_, so the spelling must match in all
// of them.
const std::vector<RowMenuEntry>& rowMenuEntries(int32_t type) {
  static const std::vector<RowMenuEntry> files = {
      {"Open on Audio Editor", "itemOpenEditor:"},
      {"Add to Audio CD Layout", "itemAddToAudioCDLayout:"},
      {"Add to Batch Processor", "itemAddToBatchProcessor:"},
      {"Rename...", "itemRename:"},
      {"Export...", "itemExport:"},
      {"Import into Project", "itemImportIntoProject:"},
      {"Reload Source File", "itemReloadSourceFile:"},
      {"Save Replacing Source File", "itemSaveReplacingSourceFile:"},
      {"Replace Project File...", "itemReplaceProjectFile:"},
      {"Show on the File Manager", "itemShowOnTheFinder:"},
      {"Remove", "itemRemove:"},
  };
  static const std::vector<RowMenuEntry> others = {{"Rename...", "itemRename:"}, {"Remove", "itemRemove:"}};
  return type == kXAudioDocsListAudioFilesType ? files : others;
}

// The entries of the selection menu, each a selection command.
const std::vector<RowMenuEntry>& selectionMenuEntries() {
  static const std::vector<RowMenuEntry> entries = {
      {"Open Selected Files on Audio Editor", "selItemOpenEditor:"},
      {"Add Selected Files to Audio CD Layout", "selItemAddToAudioCDLayout:"},
      {"Add Selected Files to Batch Processor", "selItemAddToBatchProcessor:"},
      {"Rename Selected Item...", "selItemRename:"},
      {"Export Selected Files...", "selItemExport:"},
      {"Import Selected Files into Project", "selItemImportIntoProject:"},
      {"Reload Source File", "selItemReloadSourceFile:"},
      {"Save Selected Files Replacing Source Files", "selItemSaveReplacingSourceFile:"},
      {"Replace Project File...", "selItemReplaceProjectFile:"},
      {"Show on the File Manager", "selItemShowOnTheFinder:"},
      {"Remove Selected Items", "selItemRemove:"},
  };
  return entries;
}

QString titleOf(const RowMenuEntry& e) {
  const QString t = localized(e.title);
  return t.isEmpty() ? QString::fromLatin1(e.title) : t;
}

// The tag is the row stored on a row-menu action as its menu opens; -1 stands for no sender or no
// tag. Row 0 is a valid tag and so can't serve as the missing value.
int64_t tagOf(const QObject* sender) {
  const QVariant tag = sender ? sender->property("tag") : QVariant();
  return tag.isValid() ? tag.toLongLong() : -1;
}

// The commands work on the list only while they run: the pane holds the
// list weakly and must not keep it alive.
class CommandsOnList {
public:
  CommandsOnList(XAudioDocsListItemCommands& commands, const Ref<XAudioDocsListController>& list)
      : commands_(commands) {
    commands_.setDocsListController(list);
  }
  // Runs on each way out of the caller, exceptions included, so the list is taken back even when a
  // command throws.
  ~CommandsOnList() { commands_.setDocsListController({}); }
  CommandsOnList(const CommandsOnList&) = delete;
  CommandsOnList& operator=(const CommandsOnList&) = delete;

private:
  XAudioDocsListItemCommands& commands_;
};

}  // namespace

XAudioProjectDocumentsViewController::XAudioProjectDocumentsViewController()
    : itemCommands_(std::make_unique<XAudioDocsListItemCommands>()) {
  // The callbacks are stored in members of this object; a strong reference in them would form a
  // cycle and the controller would never be freed.
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  // The selection's remove entry takes the remove button's road.
  itemCommands_->setRemoveDocButtonAction([self] {
    if (auto c = self.lock()) c->removeDocButton(nullptr);
  });
  // These two types cover both entry tables, so the other removable types need no pass of their
  // own. "itemRename:" and "itemRemove:" occur in both tables and are simply assigned twice with
  // the same effect.
  for (int32_t type : {kXAudioDocsListAudioFilesType, kXAudioDocsListAudioInputsType})
    for (const RowMenuEntry& e : rowMenuEntries(type)) {
      const std::string action = e.action;
      rowCommands_[action] = [self, action](QObject* sender) {
        if (auto c = self.lock()) c->perform(action, sender);
      };
    }
}

XAudioProjectDocumentsViewController::~XAudioProjectDocumentsViewController() {
  // Detaches the menus and the table from a list that may outlive this pane; otherwise the list
  // would keep pointers to menus that are freed with the members.
  setDocsListController({});
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // A view with a parent is deleted by that parent; only a parentless one is left for this class
  // to delete.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// Builds the view on the first call and returns the same one afterwards. The parent is used only
// when the view is made, so a later call with another parent doesn't move it.
QWidget* XAudioProjectDocumentsViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QStringLiteral("XAudioProjectDocumentsViewController"));
    buildView();
    // Has to follow buildView(), since it decorates the containers and buttons created there and
    // fills the instruments entry of the add menu.
    viewDidLoad();
  }
  return view_;
}

void XAudioProjectDocumentsViewController::buildView() {
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  backSquareContainer_ = new QWidget(view_);
  backSquareContainer_->setObjectName(QStringLiteral("backSquareContainer"));
  auto* inner = new QVBoxLayout(backSquareContainer_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  docTableHeaderViewContainer_ = new QWidget(backSquareContainer_);
  docTableHeaderViewContainer_->setFixedHeight(20);
  inner->addWidget(docTableHeaderViewContainer_);
  documentsTable_ = new XAudioDocsListOutlineView(backSquareContainer_);
  documentsTable_->setObjectName(QStringLiteral("documentsTable"));
  {
    // Below its rows the list shows the pane's dark face, not a white page.
    QPalette p = documentsTable_->palette();
    p.setColor(QPalette::Base, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    documentsTable_->setPalette(p);
  }
  inner->addWidget(documentsTable_, 1);
  header2Container_ = new QWidget(backSquareContainer_);
  header2Container_->setFixedHeight(24);
  auto* buttons = new QHBoxLayout(header2Container_);
  buttons->setContentsMargins(4, 2, 4, 2);
  addDocButton_ = new XButton(QStringLiteral("+"), header2Container_);
  addDocButton_->setObjectName(QStringLiteral("addDocButton"));
  removeDocButton_ = new XButton(QStringLiteral("-"), header2Container_);
  removeDocButton_->setObjectName(QStringLiteral("removeDocButton"));
  buttons->addWidget(addDocButton_);
  buttons->addWidget(removeDocButton_);
  buttons->addStretch(1);
  inner->addWidget(header2Container_);
  column->addWidget(backSquareContainer_);
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  addDocButton_->setAction([self](XButton* b) {
    if (auto c = self.lock()) c->addDocButton(b);
  });
  removeDocButton_->setAction([self](XButton* b) {
    if (auto c = self.lock()) c->removeDocButton(b);
  });
  // The outline view hands its double clicks to the list itself.
  buildMenus();
}

void XAudioProjectDocumentsViewController::buildMenus() {
  addDocButtonMenu_ = std::make_unique<QMenu>();
  using Action = void (XAudioProjectDocumentsViewController::*)(QObject*);
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  auto add = [&](const char* title, const char* selector, Action action) {
    QAction* a =
        addDocButtonMenu_->addAction(localized(title).isEmpty() ? QString::fromLatin1(title) : localized(title));
    a->setObjectName(QString::fromLatin1(selector));
    // Using the action as context ties the connection to it: when the menu is destroyed its
    // actions go too, and the handler can't run with a dangling pointer.
    QObject::connect(a, &QAction::triggered, a, [self, a, action] {
      if (auto c = self.lock()) ((*c).*action)(a);
    });
  };
  add("Add Audio Files to Project...", "openAudioFile:", &XAudioProjectDocumentsViewController::openAudioFile);
  add("Open Audio Files on Audio Editor...",
      "openAudioFileOnEditor:", &XAudioProjectDocumentsViewController::openAudioFileOnEditor);
  add("Add Audio Files to Audio CD Layout...",
      "openAudioFileOnAudioCDLayout:", &XAudioProjectDocumentsViewController::openAudioFileOnAudioCDLayout);
  add("Add Audio Files to Batch Processor...",
      "openAudioFileOnBatchProcessor:", &XAudioProjectDocumentsViewController::openAudioFileOnBatchProcessor);
  add("New Audio File...", "newAudioFile:", &XAudioProjectDocumentsViewController::newAudioFile);
  addDocButtonMenu_->addSeparator();
  add("New Audio Input", "newAudioInput:", &XAudioProjectDocumentsViewController::newAudioInput);
  add("New Input Recorder", "newInputRecorder:", &XAudioProjectDocumentsViewController::newInputRecorder);
  // Has no handler of its own; setupInstrumentsMenu() later hangs the submenu of plugins on it.
  instrumentsMenu_ = addDocButtonMenu_->addAction(QStringLiteral("New Virtual Instrument"));
  instrumentsMenu_->setObjectName(QStringLiteral("instrumentsMenu"));
  addDocButtonMenu_->addSeparator();
  add("Import Dual Mono to Stereo...",
      "importMonoToStereo:", &XAudioProjectDocumentsViewController::importMonoToStereo);
  add("Import Binary Audio File...",
      "importBinaryAudioFile:", &XAudioProjectDocumentsViewController::importBinaryAudioFile);
  add("Receive MIDI Sample Dump...", "midiSDSReceive:", &XAudioProjectDocumentsViewController::midiSDSReceive);
  buildRowMenus();
  buildSelectionMenu();
}

void XAudioProjectDocumentsViewController::buildSelectionMenu() {
  selectionItemMenu_ = std::make_unique<QMenu>();
  selectionItemMenu_->setObjectName(QStringLiteral("selectionItemMenu"));
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  for (const RowMenuEntry& e : selectionMenuEntries()) {
    QAction* a = selectionItemMenu_->addAction(titleOf(e));
    a->setObjectName(QString::fromLatin1(e.action));
    const std::string action = e.action;
    QObject::connect(a, &QAction::triggered, a, [self, a, action] {
      if (auto c = self.lock()) c->perform(action, a);
    });
  }
  QMenu* menu = selectionItemMenu_.get();
  // Enabled states are worked out afresh at each opening, because the selection may have changed
  // since the last one. These entries carry no tag, so they are validated with -1 in place of a
  // row.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [self, menu] {
    if (auto c = self.lock())
      for (QAction* a : menu->actions()) a->setEnabled(c->validateMenuItem(a));
  });
  if (documentsTable_) documentsTable_->setMenu(menu);
}

// Replaces all four menus, which destroys the old ones. A list that already holds their pointers
// must get the new ones through attachRowMenus(), as setRowCommand() does.
void XAudioProjectDocumentsViewController::buildRowMenus() {
  audioFileItemMenu_ = std::make_unique<QMenu>();
  audioInputItemMenu_ = std::make_unique<QMenu>();
  virtualInstrumentsItemMenu_ = std::make_unique<QMenu>();
  audioInputRecorderItemMenu_ = std::make_unique<QMenu>();
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  for (int32_t type : kRemovableTypes) {
    // Not null here: rowMenuForType() has a case for each entry of kRemovableTypes, and the four
    // menus were just made. A type added to that array needs its own case and menu.
    QMenu* menu = rowMenuForType(type);
    for (const RowMenuEntry& e : rowMenuEntries(type)) {
      // Only the commands this pane has are offered.
      if (!rowCommands_.count(e.action)) continue;
      QAction* a = menu->addAction(titleOf(e));
      a->setObjectName(QString::fromLatin1(e.action));
      const std::string action = e.action;
      QObject::connect(a, &QAction::triggered, a, [self, a, action] {
        if (auto c = self.lock())
          if (auto it = c->rowCommands_.find(action); it != c->rowCommands_.end()) it->second(a);
      });
    }
    // Each entry carries the row the menu was opened on, and is enabled by
    // that row and the selection as the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [self, menu] {
      auto c = self.lock();
      Ref<XAudioDocsListController> list = c ? c->docsListController() : Ref<XAudioDocsListController>();
      // Without a list the row is -1, the same value tagOf() gives for a missing tag.
      const qlonglong row = list ? list->rowOfDefaultMenu() : -1;
      for (QAction* a : menu->actions()) {
        a->setData(row);
        // Must be set before validateMenuItem(), which reads the row back through tagOf().
        a->setProperty("tag", row);
        if (c) a->setEnabled(c->validateMenuItem(a));
      }
    });
  }
}

// Registers or replaces the command behind a row-menu entry. Only names found in rowMenuEntries()
// show up in a menu, and the rebuild is needed since buildRowMenus() checks the table while it
// creates the entries. Before the view exists the command is just stored, and buildView() picks it
// up.
void XAudioProjectDocumentsViewController::setRowCommand(const std::string& action, RowCommand command) {
  rowCommands_[action] = std::move(command);
  if (view_) buildRowMenus();
  if (Ref<XAudioDocsListController> list = docsListController()) attachRowMenus(list.get());
}

// The list receives plain pointers while the members keep ownership; they are null until
// buildRowMenus() has run.
void XAudioProjectDocumentsViewController::attachRowMenus(XAudioDocsListController* list) {
  list->setAudioFileItemMenu(audioFileItemMenu_.get());
  list->setAudioInputItemMenu(audioInputItemMenu_.get());
  list->setAudioInputRecorderItemMenu(audioInputRecorderItemMenu_.get());
  list->setVirtualInstrumentsItemMenu(virtualInstrumentsItemMenu_.get());
}

// Returns false without a list. Otherwise the sender's tag travels along as the row: an entry
// opened on row 5 passes 5, a selection entry or a null sender passes -1.
bool XAudioProjectDocumentsViewController::perform(const std::string& action, QObject* sender) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return false;
  CommandsOnList on(*itemCommands_, list);
  return itemCommands_->perform(action, tagOf(sender));
}

// The action's object name is the command name, so renaming a menu action changes what is
// validated. Unlike in perform(), a missing list is passed on to the commands and not answered
// here.
bool XAudioProjectDocumentsViewController::validateMenuItem(const QAction* item) const {
  if (!item) return false;
  CommandsOnList on(*itemCommands_, docsListController());
  return itemCommands_->validateMenuItem(item->objectName().toStdString(), tagOf(item));
}

QMenu* XAudioProjectDocumentsViewController::rowMenuForType(int32_t type) const {
  switch (type) {
    case kXAudioDocsListAudioInputsType: return audioInputItemMenu_.get();
    case kXAudioDocsListVirtualInstrumentsType: return virtualInstrumentsItemMenu_.get();
    case kXAudioDocsListAudioInputRecordersType: return audioInputRecorderItemMenu_.get();
    case kXAudioDocsListAudioFilesType: return audioFileItemMenu_.get();
    default: return nullptr;
  }
}

// A CXException ends the set-up at the step that threw and is reported, not passed on, so view()
// still returns the view. The instruments menu comes last and is thus missing after any earlier
// failure.
void XAudioProjectDocumentsViewController::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(backSquareContainer_);
    addDocButton_->setTitleTextColor(QColor::fromRgbF(0.9, 0.9, 0.9, 1.0));
    removeDocButton_->setTitleTextColor(QColor::fromRgbF(0.9, 0.9, 0.9, 1.0));
    tableHeader_ = XTableHeader::installTableHeaderView(docTableHeaderViewContainer_);
    tableHeader2_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeader2"), header2Container_);
    setupInstrumentsMenu();
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocumentsViewController viewDidLoad", e.status());
  }
}

Ref<XAudioDocsListController> XAudioProjectDocumentsViewController::docsListController() const {
  return docsListController_.lock();
}

// Moves the pane to another list, or detaches it when the list is null. The old list gives up its
// table and menus first, then the new one gets them, is reloaded and observed. Passing the current
// list again skips the detaching but still renews the observers and reloads.
void XAudioProjectDocumentsViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  // A second list must not add a second set of observations: each
  // notification would then insert its row twice.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (Ref<XAudioDocsListController> old = docsListController_.lock(); old && old != list) {
    // The old list may have been given another outline since; only a link to this pane's table is
    // cut.
    if (documentsTable_ && old->outlineTable() == documentsTable_.data()) old->setOutlineTable(nullptr);
    old->setAudioFileItemMenu(nullptr);
    old->setAudioInputItemMenu(nullptr);
    old->setAudioInputRecorderItemMenu(nullptr);
    old->setVirtualInstrumentsItemMenu(nullptr);
  }
  docsListController_ = WeakRef<XAudioDocsListController>(list.get());
  if (!list) return;
  if (documentsTable_) list->setOutlineTable(documentsTable_);
  attachRowMenus(list.get());
  list->reloadData();
  observe();
}

// Expects no earlier registrations; setDocsListController() removes them first. The null object
// filter lets in notifications from any list, so the handlers that act on them check
// fromOurList().
void XAudioProjectDocumentsViewController::observe() {
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  using Handler = void (XAudioProjectDocumentsViewController::*)(const Notification&);
  auto on = [&](const char* name, Handler handler) {
    nc.addObserver(this, name, nullptr, [self, handler](const Notification& n) {
      if (auto c = self.lock()) ((*c).*handler)(n);
    });
  };
  on(kXOutlineViewListControllerAddItemNotificationID,
     &XAudioProjectDocumentsViewController::docsListControllerAddItem);
  on(kXOutlineViewListControllerRemoveItemNotificationID,
     &XAudioProjectDocumentsViewController::docsListControllerRemoveItem);
  on(kXAudioDocsListControllerImportAudioFileIntoProject,
     &XAudioProjectDocumentsViewController::docsListControllerImportFileIntoProject);
  for (const char* edited : {kXAudioDocsListControllerRenameItem, "kXAudioDocsListControllerUpdatedItem",
                             kXAudioDocsListControllerReorderedItem, kXAudioDocsListControllerReplaceProjectAudioFile})
    on(edited, &XAudioProjectDocumentsViewController::docsListControllerEditedItem);
}

// True only when the payload is a dictionary whose "sender" is the very list held here, compared
// by pointer. The payload's type is checked here too, which is what permits the plain static_cast
// in docsListControllerAddItem().
bool XAudioProjectDocumentsViewController::fromOurList(const Notification& n) const {
  auto* d = dynamic_cast<CfDictionary*>(n.object.get());
  Ref<XAudioDocsListController> list = docsListController();
  return d && list && d->objectForKey("sender") == list.get();
}

void XAudioProjectDocumentsViewController::docsListControllerAddItem(const Notification& n) {
  if (!fromOurList(n)) return;
  Ref<XAudioDocsListController> list = docsListController();
  auto* item = dynamic_cast<XOutlineViewListItem*>(static_cast<CfDictionary*>(n.object.get())->objectForKey("item"));
  Ref<XOutlineViewRootItem> root = item ? list->rootItem(item) : Ref<XOutlineViewRootItem>();
  // The list's model shows the new row already; its root opens to show it.
  if (root && list->itemIndex(item) != XOutlineViewListController::kNotFound) expandRootItemByType(root->type());
}

void XAudioProjectDocumentsViewController::docsListControllerRemoveItem(const Notification&) {
  // The list's model drops the row itself when the item leaves its root.
}

void XAudioProjectDocumentsViewController::docsListControllerImportFileIntoProject(const Notification& n) {
  if (fromOurList(n)) docsListController()->reloadData();
}

void XAudioProjectDocumentsViewController::docsListControllerEditedItem(const Notification& n) {
  if (fromOurList(n)) docsListController()->reloadData();
}

// Stores one boolean per root type, type n at index n - 1, so the open state of type 3 is element
// 2. Without a list the entry is still written, only without the array, and projectRestore()
// accepts that as nothing to restore.
bool XAudioProjectDocumentsViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    if (Ref<XAudioDocsListController> list = docsListController()) {
      Ref<CfArray> expanded = CfArray::make();
      for (int32_t type = 1; type <= 6; ++type) expanded->appendObject(CfBoolean::from(list->isRootItemExpanded(type)));
      mine->setObject(kExpandedKey, expanded);
    }
    dict.setObject(kRestoreKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocumentsViewController prepareProjectRestore - 1", e.status());
    setRestoreError(error, e.status());
    return false;
  }
}

// A missing pane entry is an error and returns false; a missing or short array, or no list,
// changes nothing and still returns true.
bool XAudioProjectDocumentsViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    auto* mine = dynamic_cast<CfDictionary*>(dict.objectForKey(kRestoreKey));
    if (!mine) {
      ReportError("projectRestore", kIErr);
      SystemLog("");
      setRestoreError(error, kIErr);
      return false;
    }
    auto* expanded = dynamic_cast<CfArray*>(mine->objectForKey(kExpandedKey));
    Ref<XAudioDocsListController> list = docsListController();
    if (expanded && expanded->count() >= 6 && list)
      for (int32_t type = 1; type <= 6; ++type) {
        auto* b = dynamic_cast<CfBoolean*>(expanded->objectAt(size_t(type - 1)));
        // An element that isn't a boolean is treated as false.
        list->expandRootItemByType(type, b && b->value());
      }
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.status());
    setRestoreError(error, e.status());
    return false;
  }
}

// Leaves an open root alone, so a new row under it causes no second expansion; this overload never
// closes one.
void XAudioProjectDocumentsViewController::expandRootItemByType(int32_t type) {
  Ref<XAudioDocsListController> list = docsListController();
  if (list && !list->isRootItemExpanded(type)) list->expandRootItemByType(type, true);
}

void XAudioProjectDocumentsViewController::loadAudioFile(bool intoEditor) {
  Ref<XAudioDocsListController> list = docsListController();
  XAudioDocsListOpenPanel* panel = XAudioDocsListController::installedOpenPanel();
  if (!list || !panel) return;
  Ref<XAudioProjectDocument> project = list->audioProject();
  // The project's plugin and tool windows are hidden while the sheet is up. The callback shows
  // them again whatever the response and even if this pane is gone, for which it holds the project
  // strongly.
  if (project) project->hideAllCurrentPluginAndToolWindows(true);
  XAudioDocsListOpenPanel::Options options;
  options.canChooseDirectories = false;
  options.allowsMultipleSelection = true;
  options.message = "Import one or more files.";
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  panel->beginSheet(options, [self, intoEditor, project](int64_t response, const std::vector<Ref<CfURL>>& urls) {
    if (auto c = self.lock(); c && response == 1) c->loadChosenAudioFiles(intoEditor, urls);
    if (project) project->hideAllCurrentPluginAndToolWindows(false);
  });
}

void XAudioProjectDocumentsViewController::loadChosenAudioFiles(bool intoEditor, const std::vector<Ref<CfURL>>& urls) {
  // The list is locked anew, as it may have been replaced or freed while the panel was open.
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  try {
    if (intoEditor) {
      for (const Ref<CfURL>& url : urls) list->loadAudioFileIntoAudioEditorByURL(url.get());
      return;
    }
    // The selected row counts the roots and every row above it: the files
    // go before the selected audio file, counted among the audio files.
    int64_t index = list->numOfItems(kXAudioDocsListAudioFilesType);
    // Until a selected audio file is found the index is the end, one past the last file. With
    // files A, B, C and B selected it becomes 1, so the new files go between A and B; with no
    // audio file selected it stays 3. Only the first selected row is looked at.
    if (documentsTable_) {
      const std::vector<int64_t> rows = documentsTable_->selectedRowIndexes();
      if (!rows.empty())
        if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(documentsTable_->itemAtRow(rows.front())))
          if (const int64_t i = list->audioFileItemIndex(f); i != XOutlineViewListController::kNotFound) index = i;
    }
    loadAudioFilesByURLs(urls, index);
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocumentsViewController loadAudioFile", e.status());
  }
}

// Inserts the files in the given order from the index on. The position moves only after a
// successful insert, so a refused file leaves no gap: starting at 2 with the second of three
// refused, the calls use 2, 3 and 3. A negative index is passed unchanged for each file.
void XAudioProjectDocumentsViewController::loadAudioFilesByURLs(const std::vector<Ref<CfURL>>& urls, int64_t index) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  for (const Ref<CfURL>& url : urls)
    if (list->insertAudioFile(url.get(), index) && index >= 0) ++index;
}

void XAudioProjectDocumentsViewController::setupInstrumentsMenu() {
  instrumentsSubmenu_ = std::make_unique<QMenu>(QStringLiteral("AudioUnit Plugins"));
  XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  WeakRef<XAudioProjectDocumentsViewController> self(this);
  for (uint32_t m = 0; manager && m < manager->numOfSynthsManufacturers(); ++m) {
    const std::string maker = manager->synthManufacturerName(m);
    QMenu* sub = instrumentsSubmenu_->addMenu(QString::fromStdString(maker));
    for (uint32_t i = 0; i < manager->numOfSynthsByManufacturer(maker); ++i) {
      QAction* a = sub->addAction(QString::fromStdString(manager->synthNameByManufacturer(maker, i)));
      a->setObjectName(QStringLiteral("newAUInstrument:"));
      a->setData(qlonglong(i));
      // The tag counts within one manufacturer and starts at 0 for each, so it identifies a plugin
      // only together with the submenu the action sits in.
      a->setProperty("tag", qlonglong(i));
      QObject::connect(a, &QAction::triggered, a, [self, a] {
        if (auto c = self.lock()) c->newAUInstrument(a);
      });
    }
  }
  // setMenu() doesn't take ownership; instrumentsSubmenu_ keeps the submenu alive for the action.
  if (instrumentsMenu_) instrumentsMenu_->setMenu(instrumentsSubmenu_.get());
}

void XAudioProjectDocumentsViewController::newAUInstrument(QObject* sender) {
  XAudioDocsListMenuBuilder::addInstrumentOfMenuItem(docsListController().get(), sender);
}

void XAudioProjectDocumentsViewController::openAudioFile(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController()) l->openAudioFile(Ref<CfObject>::retain(this), kLoadIntoProjectOnlySelectorID);
}
void XAudioProjectDocumentsViewController::openAudioFileOnEditor(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController()) l->openAudioFile(Ref<CfObject>::retain(this), kLoadAlsoIntoAudioEditorSelectorID);
}
void XAudioProjectDocumentsViewController::openAudioFileOnAudioCDLayout(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController())
    l->openAudioFile(Ref<CfObject>::retain(this), kLoadAlsoIntoAudioCDLayoutSelectorID);
}
void XAudioProjectDocumentsViewController::openAudioFileOnBatchProcessor(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController())
    l->openAudioFile(Ref<CfObject>::retain(this), kLoadAlsoIntoBatchProcessorSelectorID);
}
void XAudioProjectDocumentsViewController::newAudioFile(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController()) l->newAudioFile();
}
void XAudioProjectDocumentsViewController::newAudioInput(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController()) l->addDocItem(kXAudioDocsListAudioInputsType);
}
void XAudioProjectDocumentsViewController::newInputRecorder(QObject* sender) {
  turnOff(sender);
  if (auto l = docsListController()) l->addDocItem(kXAudioDocsListAudioInputRecordersType);
}
void XAudioProjectDocumentsViewController::importMonoToStereo(QObject*) {
  if (auto l = docsListController()) l->importDualMonoToStereo(kLoadAlsoIntoAudioEditorSelectorID);
}
void XAudioProjectDocumentsViewController::importBinaryAudioFile(QObject*) {
  if (auto l = docsListController()) l->importBinaryAudioFile(kLoadAlsoIntoAudioEditorSelectorID);
}
void XAudioProjectDocumentsViewController::midiSDSReceive(QObject*) {
  if (auto l = docsListController()) l->midiSDSReceive();
}

void XAudioProjectDocumentsViewController::addDocButton(QObject*) {
  // popup() returns at once, so the menu must be a member and not a local; the point is the
  // button's lower left corner in screen coordinates.
  if (addDocButton_) addDocButtonMenu_->popup(addDocButton_->mapToGlobal(QPoint(0, addDocButton_->height())));
}

// Asks before removing when a removable row is selected, otherwise shows a notice. Rows of types
// outside kRemovableTypes don't count, so selecting only those leads to the notice.
void XAudioProjectDocumentsViewController::removeDocButton(QObject*) {
  if (numOfSelectedRemovableItems() != 0) {
    std::unique_ptr<XAlertBox> alert =
        XAlert::setupAlert(localized("Do you really want to remove the selected item(s)?"),
                           localized("It won't be possibile to Undo this command"), 0, localized("Remove"),
                           localized("Cancel"), QString());
    if (alert->runModal() == 1000) {
      alert->hide();
      removeSelectedRows();
    }
    return;
  }
  // open() doesn't wait, so the sheet must outlive this call: release() gives up the unique_ptr's
  // ownership and WA_DeleteOnClose frees the sheet when it is closed.
  auto* sheet = XAlert::setupAlert(localized("Sorry, there are not selected items to remove"), -1).release();
  sheet->setObjectName(QStringLiteral("removeDocButtonErrorSheet"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  if (view_) {
    // The flags are passed again because setParent() without them would turn the dialog into a
    // plain child widget inside the window.
    sheet->setParent(view_->window(), sheet->windowFlags());
    sheet->setWindowModality(Qt::WindowModal);
  }
  sheet->open();
}

// Puts no question of its own, unlike removeDocButton(), and ignores the selection.
void XAudioProjectDocumentsViewController::removeAllItems(QObject*) {
  if (numOfRemovableItems() != 0)
    if (auto l = docsListController()) l->removeAllItems(true);
}

void XAudioProjectDocumentsViewController::doubleClick(QObject*) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list || !documentsTable_) return;
  // The model must keep CfObject pointers in its indexes for this cast to hold; with no current
  // row the index is invalid and its pointer null.
  CfObject* item = static_cast<CfObject*>(documentsTable_->currentIndex().internalPointer());
  if (item) list->doubleClickOnItem(Ref<CfObject>::retain(item));
}

// The sender's tag is taken as an index among the audio files, not as an outline row. Nothing is
// revealed for a missing tag, an index without an audio file, or a source that lies inside the
// project bundle.
void XAudioProjectDocumentsViewController::audioFileItemInfoButton(QObject* sender) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list || !sender) return;
  const QVariant tag = sender->property("tag");
  if (!tag.isValid()) return;
  Ref<XOutlineViewListItem> item = list->itemByType(kXAudioDocsListAudioFilesType, tag.toLongLong());
  auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(item.get());
  if (!f || list->isSourceAudioFileURLIntoProjectBundle(f->sourceFileURL().get())) return;
  list->revealInFileManager(f->currentURL());
}

void XAudioProjectDocumentsViewController::closeAllAudioFilesOnAudioEditor(QObject*) {
  if (auto l = docsListController()) l->closeAllAudioFilesOnAudioEditor();
}
void XAudioProjectDocumentsViewController::saveAllAudioFilesOnAudioEditor(QObject*) {
  if (auto l = docsListController()) l->saveAllAudioFilesOnAudioEditor();
}

int64_t XAudioProjectDocumentsViewController::numOfSelectedItems(int32_t type) const {
  Ref<XAudioDocsListController> list = docsListController();
  return list ? list->numOfSelectedItemsByType(type) : 0;
}

// Without a list each type counts 0, so the sum is 0 and removeDocButton() shows its notice.
int64_t XAudioProjectDocumentsViewController::numOfSelectedRemovableItems() const {
  int64_t n = 0;
  for (int32_t type : kRemovableTypes) n += numOfSelectedItems(type);
  return n;
}

int64_t XAudioProjectDocumentsViewController::numOfRemovableItems() const {
  Ref<XAudioDocsListController> list = docsListController();
  return list ? list->numOfRemovableItems() : 0;
}

void XAudioProjectDocumentsViewController::removeSelectedDocItems(int32_t type) {
  if (auto l = docsListController()) l->removeSelectedItemByType(type, false);
}

void XAudioProjectDocumentsViewController::removeSelectedRows() {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  // Each removal reloads the outline, which keeps only the current row: the
  // rest of the selection is put back before the next type goes.
  const std::vector<Ref<XOutlineViewListItem>> selected = list->selectedItems();
  // The selected items were collected once, as strong references, so they stay valid for the row
  // lookups even after leaving the list.
  for (int32_t type : kRemovableTypes) {
    if (documentsTable_) {
      // Row numbers are looked up afresh in each round because removals shift them: once an item
      // in row 3 is gone, the one in row 7 sits in row 6. Items that no longer have a row are left
      // out.
      std::vector<int64_t> rows;
      for (const auto& item : selected)
        if (const int64_t row = documentsTable_->rowForItem(item.get()); row >= 0) rows.push_back(row);
      documentsTable_->selectRowIndexes(rows);
    }
    // The count is taken only after the selection is put back; before that, it could miss rows
    // dropped by the previous type's reload.
    if (numOfSelectedItems(type) > 0) removeSelectedDocItems(type);
  }
}
