/*
 * Builds the add and remove buttons, the add button's menu and its submenu of loaded files, and
 * passes commands on to a documents list it holds weakly. Commands that need the list lock it for
 * the length of the call, since it may be gone by then. The submenu is filled late:
 * setupLoadedAudioFileMenu marks it stale when the list, its items or the load target change, and
 * loadedAudioFileMenu rebuilds the entries when it is about to show. The constructor builds the
 * menu, so buildControls and setDocsListController may follow in either order.
 */
#include "project/gui/XAudioDocsListControllerGUI.h"

#include <QHBoxLayout>

#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "editing/XAudioFileClipboard.h"
#include "project/XAudioDocsListRootItem.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

namespace {

QString localized(const char* key) { return QString::fromStdString(LocalizedString({}, key, "")); }

// The load target the audio-files submenu is asked for: the hosts' own IDs
// pass, the others add to the project only.
int64_t submenuSelectorID(int64_t id) {
  switch (id) {
    case kLoadAlsoIntoAudioEditorSelectorID:
    case kLoadAlsoIntoBatchProcessorSelectorID:
    case kAddRegionToAudioCDLayoutSelectorID:
    case kReplaceAudioCDRegionSelectorID: return id;
    default: return kLoadIntoProjectOnlySelectorID;
  }
}

}  // namespace

XAudioDocsListControllerGUI::XAudioDocsListControllerGUI() { buildAddDocButtonMenu(); }

XAudioDocsListControllerGUI::~XAudioDocsListControllerGUI() {
  // The observers are registered under this pointer, so they have to go before it does.
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioDocsListControllerGUI::buildControls(QWidget* parent) {
  // The layout and both buttons belong to parent, which may go first; the QPointer members then
  // turn null, which addDocButton tests for.
  auto* row = new QHBoxLayout(parent);
  row->setContentsMargins(0, 0, 0, 0);
  addDocButton_ = new XButton(QStringLiteral("+"), parent);
  addDocButton_->setObjectName(QStringLiteral("addDocButton"));
  removeDocButton_ = new XButton(QStringLiteral("-"), parent);
  removeDocButton_->setObjectName(QStringLiteral("removeDocButton"));
  row->addWidget(addDocButton_);
  row->addWidget(removeDocButton_);
  // The buttons can also outlive this object, so their actions hold a guarded pointer instead of
  // this.
  QPointer<XAudioDocsListControllerGUI> self(this);
  addDocButton_->setAction([self](XButton* b) {
    if (self) self->addDocButton(b);
  });
  removeDocButton_->setAction([self](XButton* b) {
    if (self) self->removeDocButton(b);
  });
}

void XAudioDocsListControllerGUI::buildAddDocButtonMenu() {
  addDocButtonMenu_ = std::make_unique<QMenu>();
  using Action = void (XAudioDocsListControllerGUI::*)(QObject*);
  auto add = [this](const char* title, const char* selector, Action action) {
    QAction* a = addDocButtonMenu_->addAction(localized(title));
    // validateMenuItem knows the commands by this object name, so a changed selector string must
    // be changed there too.
    a->setObjectName(QString::fromLatin1(selector));
    // With this as the context object, Qt drops the connection when the object goes, so the lambda
    // can hold a plain pointer.
    QObject::connect(a, &QAction::triggered, this, [this, a, action] { (this->*action)(a); });
    return a;
  };
  add("Open Audio File...", "openAudioFile:", &XAudioDocsListControllerGUI::openAudioFile);
  add("Open Audio File Into Editor...",
      "openAudioFileIntoEditor:", &XAudioDocsListControllerGUI::openAudioFileIntoEditor);
  add("New Audio File Into Editor", "newAudioFileIntoEditor:", &XAudioDocsListControllerGUI::newAudioFileIntoEditor);
  addDocButtonMenu_->addSeparator();
  // This entry has no command of its own; it carries the submenu, so the validation on aboutToShow
  // leaves its enabled state alone.
  loadedAudioFile_ = addDocButtonMenu_->addAction(localized("Loaded Audio Files"));
  loadedAudioFile_->setObjectName(QStringLiteral("loadedAudioFile"));
  addDocButtonMenu_->addSeparator();
  add("Close All", "closeAllAudioFilesOnAudioEditor:", &XAudioDocsListControllerGUI::closeAllAudioFilesOnAudioEditor);
  add("Save All", "saveAllAudioFilesOnAudioEditor:", &XAudioDocsListControllerGUI::saveAllAudioFilesOnAudioEditor);
  add("Audio File From Clipboard Into Editor",
      "audioFileFromClipboardIntoEditor:", &XAudioDocsListControllerGUI::audioFileFromClipboardIntoEditor);
  // The clipboard and the editor can change between two showings, so the commands are validated
  // each time the menu opens.
  QObject::connect(addDocButtonMenu_.get(), &QMenu::aboutToShow, this, [this] {
    for (QAction* a : addDocButtonMenu_->actions())
      if (!a->isSeparator() && a != loadedAudioFile_) a->setEnabled(validateMenuItem(a));
  });
  // Has to come after loadedAudioFile_ is created, as the setup returns at once without it. With
  // no list yet, the entry stays without a submenu.
  setupLoadedAudioFileMenu();
}

Ref<XAudioDocsListController> XAudioDocsListControllerGUI::docsListController() const {
  return docsListController_.lock();
}

void XAudioDocsListControllerGUI::setDocsListController(const Ref<XAudioDocsListController>& list) {
  docsListController_ = list;
  setupLoadedAudioFileMenu();
  if (!list) return;
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  QPointer<XAudioDocsListControllerGUI> self(this);
  // A hundred of these notifications just set the stale flag a hundred times; the entries are
  // rebuilt once, when the submenu next opens.
  for (const char* name :
       {kXOutlineViewListControllerAddItemNotificationID, kXOutlineViewListControllerRemoveItemNotificationID})
    nc.addObserver(this, name, nullptr, [self](const Notification&) {
      if (self) self->setupLoadedAudioFileMenu();
    });
}

void XAudioDocsListControllerGUI::setDocsList(const Ref<XOutlineViewListController>& list) {
  setDocsListController(refCast<XAudioDocsListController>(list));
}

void XAudioDocsListControllerGUI::openIntoAudioEditor() {
  setOpenAudioFileSelectorID(kLoadAlsoIntoAudioEditorSelectorID);
}

void XAudioDocsListControllerGUI::setOpenAudioFileSelectorID(int64_t selectorID) {
  openAudioFileSelectorID_ = selectorID;
  // The entries' callback captures the ID when it is built, so a new ID needs new entries.
  setupLoadedAudioFileMenu();
}

void XAudioDocsListControllerGUI::setupLoadedAudioFileMenu() {
  if (!loadedAudioFile_) return;
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (!list) {
    // The action lets go of the submenu before it is destroyed, and the shared entries go before
    // the menu that shows them.
    loadedAudioFile_->setMenu(nullptr);
    loadedAudioFileEntries_.reset();
    loadedAudioFileMenu_.reset();
    return;
  }
  loadedAudioFileMenuStale_ = true;
  // The same QMenu is kept from one change to the next: aboutToShow is connected once, and an open
  // submenu is not destroyed under the user when a file is added.
  if (loadedAudioFileMenu_) return;
  loadedAudioFileMenu_ = std::make_unique<QMenu>(loadedAudioFile_->text());
  QPointer<XAudioDocsListControllerGUI> self(this);
  QObject::connect(loadedAudioFileMenu_.get(), &QMenu::aboutToShow, this, [self] {
    if (self) self->loadedAudioFileMenu();
  });
  loadedAudioFile_->setMenu(loadedAudioFileMenu_.get());
}

QMenu* XAudioDocsListControllerGUI::loadedAudioFileMenu() {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  // If the list has died without a call to setDocsListController, the submenu still exists and
  // comes back with the entries it had.
  if (!loadedAudioFileMenu_ || !list) return loadedAudioFileMenu_.get();
  if (!loadedAudioFileMenuStale_) return loadedAudioFileMenu_.get();
  // Cleared before the rebuild, so a notification that arrives while it runs marks the submenu
  // stale again instead of being lost.
  loadedAudioFileMenuStale_ = false;
  const int64_t id = submenuSelectorID(openAudioFileSelectorID_);
  QPointer<XAudioDocsListControllerGUI> self(this);
  // The old entries leave the menu with their own.
  loadedAudioFileEntries_.reset(XAudioDocsListMenuBuilder::build(
      list->audioDocListControllerAudioFilesMenu(id), [self, id](const XAudioDocsListMenuEntry& e) {
        if (!self || e.action.empty() || !self->loadedAudioFileMenu_) return;
        // The callback gets an entry's data and not its QAction, while the load methods want a
        // sender that carries the tag. So the action with the same tag is looked up: tags start at
        // 0, and tag 2 stands for the third file.
        for (QAction* a : self->loadedAudioFileMenu_->actions())
          if (a->property("tag").toLongLong() == e.tag) {
            id == kLoadAlsoIntoAudioEditorSelectorID ? self->loadAudioFileIntoAudioEditor(a) : self->loadAudioFile(a);
            return;
          }
      }));
  // addActions() shares the actions without taking them over, so loadedAudioFileEntries_ has to
  // live for as long as the submenu shows them.
  loadedAudioFileMenu_->addActions(loadedAudioFileEntries_->actions());
  return loadedAudioFileMenu_.get();
}

// A command whose name is not tested here stays enabled, so a new one that can be unavailable
// needs its own test. A missing list or editor counts as no open files.
bool XAudioDocsListControllerGUI::validateMenuItem(QAction* item) const {
  if (!item) return true;
  if (item->objectName() == QStringLiteral("audioFileFromClipboardIntoEditor:")) {
    Ref<XAudioFileClipboard> clipboard = XAudioFileClipboard::commonAudioFileClipboard();
    return clipboard && !clipboard->isClipboardEmpty();
  }
  if (item->objectName() == QStringLiteral("closeAllAudioFilesOnAudioEditor:") ||
      item->objectName() == QStringLiteral("saveAllAudioFilesOnAudioEditor:")) {
    Ref<XAudioDocsListController> list = docsListController_.lock();
    Ref<XAudioFileEditor> editor = list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
    return editor && editor->numOfAudioFilePlayers() != 0;
  }
  return true;
}

void XAudioDocsListControllerGUI::openWithSelectorID(QObject* sender, int64_t selectorID) {
  // A checkable action flips its check when triggered; it is cleared because opening a file is a
  // command, not a state. A null sender is allowed, as both casts then give null.
  if (auto* a = qobject_cast<QAction*>(sender)) a->setChecked(false);
  if (auto* b = dynamic_cast<XButton*>(sender)) b->setChecked(false);
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->openAudioFile(CfRef(), selectorID);
}

void XAudioDocsListControllerGUI::openAudioFile(QObject* sender) {
  openWithSelectorID(sender, kLoadIntoProjectOnlySelectorID);
}

void XAudioDocsListControllerGUI::openAudioFileIntoEditor(QObject* sender) {
  openWithSelectorID(sender, kLoadAlsoIntoAudioEditorSelectorID);
}

void XAudioDocsListControllerGUI::openAudioFileIntoBatchProcessor(QObject* sender) {
  openWithSelectorID(sender, kLoadAlsoIntoBatchProcessorSelectorID);
}

void XAudioDocsListControllerGUI::newAudioFile(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->newAudioFile(nullptr, "Untitled");
}

void XAudioDocsListControllerGUI::newAudioFileIntoEditor(QObject*) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (!list) return;
  // Without a URL there is nothing to load, and the editor is left alone.
  if (Ref<CfURL> url = list->newAudioFile(nullptr, "Untitled")) list->loadAudioFileIntoAudioEditorByURL(url.get());
}

void XAudioDocsListControllerGUI::closeAllAudioFilesOnAudioEditor(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->closeAllAudioFilesOnAudioEditor();
}

void XAudioDocsListControllerGUI::addDocButton(QObject*) {
  // The menu opens at the button's bottom left corner: a button 24 pixels high gives the point (0,
  // 24) in its own coordinates.
  if (addDocButtonMenu_ && addDocButton_)
    addDocButtonMenu_->popup(addDocButton_->mapToGlobal(QPoint(0, addDocButton_->height())));
}

void XAudioDocsListControllerGUI::loadAudioFile(QObject* sender) {
  // The list may be null here and is used only once an item is found, so taggedAudioFileItem has
  // to find none for a null list. The two methods below count on the same.
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(list.get(), sender))
    if (Ref<CfURL> url = f->currentURL()) list->addAudioFile(url.get());
}

void XAudioDocsListControllerGUI::loadAudioFileIntoAudioEditor(QObject* sender) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(list.get(), sender))
    list->loadItemIntoAudioFileEditor(f);
}

void XAudioDocsListControllerGUI::loadAudioFileIntoAudioCDLayout(QObject* sender) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(list.get(), sender))
    list->loadItemIntoAudioCDLayout(f, nullptr, -1);
}

void XAudioDocsListControllerGUI::closeCurrentAudioFileOnAudioEditor(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->closeCurrentAudioFileOnAudioEditor();
}

void XAudioDocsListControllerGUI::saveAllAudioFilesOnAudioEditor(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->saveAllAudioFilesOnAudioEditor();
}

void XAudioDocsListControllerGUI::openAudioFileIntoAudioCDLayout(QObject* sender) {
  if (auto* a = qobject_cast<QAction*>(sender)) a->setChecked(false);
  if (Ref<XAudioDocsListController> list = docsListController_.lock())
    list->addAudioRegionToAudioCDLayoutFromFile(nullptr);
}

void XAudioDocsListControllerGUI::importDualMonoToStereo(QObject*) {
  // ID 8: the joined file goes into the project only.
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->importDualMonoToStereo(8);
}

void XAudioDocsListControllerGUI::importDualMonoToStereoIntoEditor(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock())
    list->importDualMonoToStereo(kLoadAlsoIntoAudioEditorSelectorID);
}

void XAudioDocsListControllerGUI::importBinaryAudioFileIntoEditor(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock())
    list->importBinaryAudioFile(kLoadAlsoIntoAudioEditorSelectorID);
}

void XAudioDocsListControllerGUI::audioFileFromClipboardIntoEditor(QObject*) {
  Ref<XAudioDocsListController> list = docsListController_.lock();
  if (!list) return;
  // The menu entry is disabled while the clipboard is empty, but the method can also be called
  // directly, so a null URL is still tested for.
  if (Ref<CfURL> url = list->newAudioFileFromClipboard()) list->loadAudioFileIntoAudioEditorByURL(url.get());
}

void XAudioDocsListControllerGUI::newAudioInput(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->addDocItem(kXAudioDocsListAudioInputsType);
}

void XAudioDocsListControllerGUI::newInputRecorder(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock())
    list->addDocItem(kXAudioDocsListAudioInputRecordersType);
}

void XAudioDocsListControllerGUI::newAUInstrument(QObject* sender) {
  // The temporary reference from lock() lives to the end of the statement, so the list stays alive
  // through the call.
  XAudioDocsListMenuBuilder::addInstrumentOfMenuItem(docsListController_.lock().get(), sender);
}

void XAudioDocsListControllerGUI::midiSDSReceive(QObject*) {
  if (Ref<XAudioDocsListController> list = docsListController_.lock()) list->midiSDSReceive();
}
