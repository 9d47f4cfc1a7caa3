// Renaming items, the loaded-audio-files menus and their validation, the
// bookmark lists and the recent-project files.
#include <fstream>
#include <iterator>

#include "audiofile/XAudioFileMasterFactory.h"
#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// One sheet shared by every controller and not owned here: whoever sets it must set null before
// the sheet goes away. While it is null, the interactive rename does nothing.
XAudioDocsListRenameSheet* renameSheet = nullptr;

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

// The action of a loaded-audio-files menu's entries, by selector ID; empty
// for an ID that has none.
std::string audioFilesMenuAction(int64_t selectorID) {
  switch (selectorID) {
    case kLoadAlsoIntoAudioEditorSelectorID: return "loadAudioFileIntoAudioEditorByMenuItemCmd:";
    // Three selectors lead to the same action, so the action text alone does not tell which of
    // them the menu was built for.
    case kLoadAlsoIntoAudioCDLayoutSelectorID:
    case kInsertIntoAudioCDLayoutSelectorID:
    case kAddRegionToAudioCDLayoutSelectorID: return "addAudioRegionToAudioCDLayoutFromFile:";
    case kLoadAlsoIntoBatchProcessorSelectorID: return "loadAudioFileIntoBatchProcessorByMenuItemCmd:";
    case kReplaceAudioCDRegionSelectorID: return "loadAudioFileIntoAudioCDLayoutReplacingByMenuItemCmd:";
    default: return {};
  }
}

// A file that cannot be opened gives no bytes, the same as an empty one.
std::vector<uint8_t> readFile(const CfURL* url) {
  std::ifstream in(url->path(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Recent-project files hold plain values only.
CfRef unarchiveValues(const CfURL* url) {
  // A null URL or an absent file answers null silently; a file that exists but cannot be
  // unarchived answers null too and is logged.
  if (!url || !XFileUtilities::existsOnDisk(url)) return {};
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(readFile(url), {}, &error);
  if (!root) SystemLogf("[XAudioDocsListController] %s: %s", url->path().c_str(), error.c_str());
  return root;
}

// Empty bytes count as a failed archiving: the writer is then not called, so a file already there
// is left untouched. Failures are reported here, and the caller gets no result.
void archiveValuesAtomically(const CfRef& value, const CfURL* url) {
  std::string error;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(value, &error);
  if (bytes.empty() || SafeFileReplace::writeFile(url->path(), bytes.data(), bytes.size()) != 0)
    ReportError("XAudioDocsListController recent-project file", kCXErrIErr);
}

}  // namespace

void XAudioDocsListController::setRenameSheet(XAudioDocsListRenameSheet* sheet) { renameSheet = sheet; }

void XAudioDocsListController::hideAllPluginsWindows(bool hide) {
  if (Ref<XAudioProjectDocument> project = audioProject()) project->hideAllCurrentPluginAndToolWindows(hide);
}

// Asks for a title, with the present name as the starting text, and hands it to the overload
// below, which may still refuse it.
void XAudioDocsListController::renameItem(const Ref<XOutlineViewListItem>& item) {
  if (!item || !renameSheet) return;
  std::string title = item->name();
  const std::string prompt = "New title for \"" + item->name() + "\":";
  // The plugin windows stay hidden until the rename is over, because a name already in use raises
  // a further alert. OK and Cancel both lead to the call that brings them back.
  hideAllPluginsWindows(true);
  const int64_t response = renameSheet->runRenameSheet(prompt, &title);
  if (response == kAlertFirstButtonReturn) renameItem(item, title);
  hideAllPluginsWindows(false);
}

// Returns false with the old name kept when the item is null, the user cancels, or the search for
// a unique name comes back empty. Without a presenter a name in use goes straight to that search.
bool XAudioDocsListController::renameItem(const Ref<XOutlineViewListItem>& item, const std::string& newName) {
  if (!item) return false;
  const int32_t type = itemType(item.get());
  std::string name = newName;
  if (isItemNameUsed(item.get(), name)) {
    XAlertPresenter* p = XAlertPresenter::Installed();
    const int answer =
        p ? p->runAlert(localized("Sorry, an item with the same name already exists. This application can search for "
                                  "an unique name automatically."),
                        localized("Item names must be unique on Project."), {localized("Proceed"), localized("Cancel")})
          : kAlertFirstButtonReturn;
    if (answer != kAlertFirstButtonReturn) return false;
    name = itemUniqueName(&name, type);
    if (name.empty()) return false;
  }
  item->setName(name);
  reloadData();
  // Posted last, so a receiver already finds the new name on the item and the list reloaded.
  post(kXAudioDocsListControllerRenameItem, item.get());
  return true;
}

bool XAudioDocsListController::renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName) {
  Ref<XAudioDocsListItem> item = itemByAudioGenerator(source);
  if (!item || !newName) return false;
  return renameItem(item, newName->toUTF8());
}

void XAudioDocsListController::renameAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item,
                                                   const Ref<CfString>& name) {
  if (name) renameItem(item, name->toUTF8());
}

// ---------------------------------------------------------------------------
// Menus

namespace {

// The menu for an empty list: one disabled entry without action or target.
XAudioDocsListMenu noneMenu() { return {"Loaded Audio Files", {{localized("None"), "", CfRef(), 0, false, ""}}}; }

}  // namespace

XAudioDocsListMenu XAudioDocsListController::audioDocListControllerAudioFilesMenu(int64_t selectorID) {
  const auto files = audioFileItemsList();
  if (files.empty()) return noneMenu();
  XAudioDocsListMenu menu{"Loaded Audio Files", {}};
  const std::string action = audioFilesMenuAction(selectorID);
  for (const auto& f : files) {
    // An ID without an action is logged once for each file and yields a menu with a title but no
    // entries.
    if (action.empty()) {
      SystemLogf("[%s] failed - err:'%s' - %d\n", "WRONG selectorID in audioDocListControllerAudioFilesMenu",
                 FourCharText(kCXErrParam).c_str(), static_cast<int>(kCXErrParam));
      continue;
    }
    // The size is read before the entry is added, so tags run 0, 1, 2 in the order of the files.
    // They match positions in the list at this moment; a later change of the list calls for a new
    // menu.
    menu.entries.push_back(
        {f->name(), action, CfRef::retain(this), static_cast<int64_t>(menu.entries.size()), true, ""});
  }
  return menu;
}

XAudioDocsListMenu XAudioDocsListController::audioDocListControllerAudioFilesMenu(const CfRef& target,
                                                                                  const std::string& action) const {
  const auto files = audioFileItemsList();
  if (files.empty()) return noneMenu();
  XAudioDocsListMenu menu{"Loaded Audio Files", {}};
  for (size_t i = 0; i < files.size(); ++i)
    menu.entries.push_back({files[i]->name(), action, target, static_cast<int64_t>(i), true, ""});
  return menu;
}

// Replacing needs at least one region on the CD layout, and closing all needs at least one player
// in the editor; a missing layout or editor disables the entry. Other actions are enabled.
bool XAudioDocsListController::validateMenuItem(const XAudioDocsListMenuEntry& entry) const {
  if (entry.action == "loadAudioFileIntoAudioCDLayoutReplacingByMenuItemCmd:") {
    Ref<XAudioCDLayout> layout = audioCDLayout();
    return layout && layout->numOfAudioCDRegions() != 0;
  }
  if (entry.action == "closeAllAudioFilesOnAudioEditor:") {
    Ref<XAudioFileEditor> editor = audioFileEditor();
    return editor && editor->numOfAudioFilePlayers() != 0;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Bookmarks and the recent project

std::vector<Ref<CfData>> XAudioDocsListController::audioDocAudioFileBookmarks() const {
  std::vector<Ref<CfData>> list;
  // Files without a bookmark are skipped, so an index in the result need not match the file list:
  // three files of which the second has none give two bookmarks.
  for (const auto& f : audioFileItemsList())
    if (Ref<CfData> b = f->bookmark()) list.push_back(b);
  return list;
}

std::vector<Ref<CfData>> XAudioDocsListController::audioDocSourceAudioFileBookmarks() const {
  std::vector<Ref<CfData>> list;
  // Skips independently of the list above, so the two must not be paired by index.
  for (const auto& f : audioFileItemsList())
    if (Ref<CfData> b = f->sourceFileBookmark()) list.push_back(b);
  return list;
}

bool XAudioDocsListController::shouldRestoreLastProjectAudioFiles() {
  return delegate_ && delegate_->shouldRestoreLastProjectAudioFiles(this);
}

bool XAudioDocsListController::shouldRestoreLastProjectAudioFilesOnEditor() {
  return delegate_ && delegate_->shouldRestoreLastProjectAudioFilesOnEditor(this);
}

bool XAudioDocsListController::shouldRestoreLastProjectBatchProcessor() {
  return delegate_ && delegate_->shouldRestoreLastProjectBatchProcessor(this);
}

void XAudioDocsListController::restoreLastProjectAudioFiles() {
  Ref<CfArray> bookmarks = XAudioFileMasterFactory::getLastProjectAudioFileBookmarks();
  if (!bookmarks) return;
  // A bookmark that does not resolve is passed over and the following ones are still tried.
  for (size_t i = 0; i < bookmarks->count(); ++i)
    if (Ref<CfURL> url = XAudioDocsListAudioFileItem::resolveBookmark(dynamic_cast<CfData*>(bookmarks->objectAt(i))))
      addAudioFile(url.get());
}

// Opens just those files the documents list already holds, so their items have to be in place
// before this runs. An archive whose root is not an array restores nothing.
void XAudioDocsListController::restoreLastProjectAudioFilesOnEditor(const CfURL* url) {
  if (!audioFileEditor()) return;
  Ref<CfArray> urls = refCast<CfArray>(unarchiveValues(url));
  if (!urls) return;
  for (size_t i = 0; i < urls->count(); ++i) {
    auto* text = dynamic_cast<CfString*>(urls->objectAt(i));
    Ref<CfURL> file = text ? CfURL::fromString(text->toUTF8()) : Ref<CfURL>();
    if (Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(file.get())) loadItemIntoAudioFileEditor(item);
  }
}

void XAudioDocsListController::restoreRecentProjectBatchProcessor(const CfURL* url) {
  Ref<XBatchProcessor> batch = batchProcessor();
  if (!batch) return;
  if (Ref<CfDictionary> d = refCast<CfDictionary>(unarchiveValues(url))) batch->projectRestore(*d, nullptr);
}

void XAudioDocsListController::saveRecentProjectEditorAudioFileURLs(const CfURL* url) {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor || !url) return;
  // URLs are kept as their absolute text: the archive holds plain values.
  Ref<CfArray> urls = CfArray::make(true);
  for (const auto& f : audioFileItemsList()) {
    Ref<CfURL> source = f->sourceFileURL();
    Ref<CfURL> current = f->currentURL();
    // The editor is asked about the current file, but the source is what gets stored; a file
    // lacking either is left out.
    if (source && editor->numOfAudioFilePlayers() != 0 && current && editor->isUsingURL(current.get()))
      urls->appendObject(CfString::fromUTF8(source->absoluteString()));
  }
  // With no file open in the editor an empty array is still written, replacing the previous list.
  archiveValuesAtomically(urls, url);
}

void XAudioDocsListController::saveRecentProjectBatchProcessor(const CfURL* url) {
  Ref<XBatchProcessor> batch = batchProcessor();
  if (!batch || !url) return;
  Ref<CfDictionary> d = CfDictionary::make(true);
  // When prepareProjectRestore answers false nothing is written, and an earlier file stays as it
  // was.
  if (batch->prepareProjectRestore(*d, nullptr)) archiveValuesAtomically(d, url);
}
