// The documents pane's row and selection commands and their menu
// validation, over the documents list controller and the project.

#include "project/XAudioDocsListItemCommands.h"

#include <array>
#include <string>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListAudioInputRecorderItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

namespace {

// These four values equal the root types kXAudioDocsListAudioFilesType (4), AudioInputsType (1),
// AudioInputRecordersType (3) and VirtualInstrumentsType (2) of XAudioDocsListRootItem.h. They are
// repeated here rather than taken from that header, so a renumbering there has to be made here as
// well.
constexpr int32_t kAudioFileType = 4;
constexpr int32_t kAudioInputType = 1;
constexpr int32_t kAudioInputRecorderType = 3;
constexpr int32_t kVirtualInstrumentType = 2;

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

// With no presenter installed the message is dropped and the command goes on as if it had been
// shown.
void tell(std::string_view text) {
  if (XAlertPresenter* p = XAlertPresenter::Installed()) p->runAlert(localized(text), "", 0, "");
}

// Whether the first of two buttons was chosen; no presenter chooses nothing.
bool askFirstButton(std::string_view message, std::string_view explanation, std::string_view first,
                    std::string_view second) {
  XAlertPresenter* p = XAlertPresenter::Installed();
  // What false means depends on the caller's first button: itemRemove then removes nothing, while
  // selItemSaveReplacingSourceFile, whose first button is "NO", goes on with the next file.
  if (!p) return false;
  return p->runAlert(localized(message), localized(explanation), {localized(first), localized(second)}) ==
         kAlertFirstButtonReturn;
}

// The removal type of an item: audio file, input, recorder, instrument; -1
// for the other kinds.
int32_t removalType(const CfObject* item) {
  if (dynamic_cast<const XAudioDocsListAudioFileItem*>(item)) return kAudioFileType;
  if (dynamic_cast<const XAudioDocsListAudioInputItem*>(item)) return kAudioInputType;
  if (dynamic_cast<const XAudioDocsListAudioInputRecorderItem*>(item)) return kAudioInputRecorderType;
  if (dynamic_cast<const XAudioDocsListVirtualInstrumentItem*>(item)) return kVirtualInstrumentType;
  // A null item also ends here, because dynamic_cast of null gives null; itemRemove relies on this
  // for a row that has no item.
  return -1;
}

// An empty list counts as valid, so callers that need at least one file must test for that
// themselves.
bool allValid(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items) {
  for (const auto& i : items)
    if (!i->isValid()) return false;
  return true;
}

}  // namespace

XAudioDocsListItemCommands::XAudioDocsListItemCommands() = default;
XAudioDocsListItemCommands::~XAudioDocsListItemCommands() = default;

void XAudioDocsListItemCommands::setDocsListController(const Ref<XAudioDocsListController>& list) { list_ = list; }

// ---- Rows and the selection ----

Ref<CfObject> XAudioDocsListItemCommands::itemAtRow(int64_t row) const {
  // Refusing negative rows first means that a negative answer from rowForItem can never match an
  // untagged entry.
  if (!list_ || row < 0) return {};
  XOutlineViewListOutline* table = list_->outlineTable();
  if (!table) return {};
  // The search asks the table for the row of each root and of its direct children and compares it
  // with the wanted one; items nested deeper than that are not found.
  for (const Ref<XOutlineViewRootItem>& root : list_->items()) {
    if (table->rowForItem(root.get()) == row) return Ref<CfObject>(root);
    for (const Ref<XOutlineViewListItem>& child : root->children())
      if (table->rowForItem(child.get()) == row) return Ref<CfObject>(child);
  }
  return {};
}

// A non-null result also proves that list_ is set, since itemAtRow gives null without a list. The
// row commands below use list_ untested on the strength of this.
Ref<XAudioDocsListAudioFileItem> XAudioDocsListItemCommands::audioFileItemAtRow(int64_t row) const {
  return refCast<XAudioDocsListAudioFileItem>(itemAtRow(row));
}

// True implies that both list_ and its outline exist, which lets itemRemove and itemExport use
// list_ directly in their selected branches.
bool XAudioDocsListItemCommands::isRowSelected(int64_t row) const {
  XOutlineViewListOutline* table = list_ ? list_->outlineTable() : nullptr;
  return table && row >= 0 && table->isRowSelected(row);
}

// The result is a snapshot that holds its own references, so a loop over it keeps its items alive
// even if the list or the selection changes meanwhile.
std::vector<Ref<XAudioDocsListAudioFileItem>> XAudioDocsListItemCommands::selectedAudioFiles() const {
  std::vector<Ref<XAudioDocsListAudioFileItem>> files;
  if (!list_) return files;
  for (const Ref<XOutlineViewListItem>& item : list_->selectedItemsByType(kAudioFileType))
    if (auto file = refCast<XAudioDocsListAudioFileItem>(item)) files.push_back(file);
  return files;
}

std::vector<Ref<XAudioDocsListAudioFileItem>> XAudioDocsListItemCommands::audioFilesOfRow(int64_t row) const {
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemAtRow(row);
  if (!item) return {};
  // With audio files selected in rows 3 and 5, a command on row 5 takes both files, while one on
  // unselected row 7 takes only that row's file. A row that is not an audio file gives nothing,
  // even if it is selected along with audio files.
  if (isRowSelected(row)) return selectedAudioFiles();
  return {item};
}

int64_t XAudioDocsListItemCommands::numOfSelectedRemovableItems() const {
  if (!list_) return 0;
  int64_t n = 0;
  // One selected input and two selected audio files give 3. Selected items of other types add
  // nothing, so they neither enable the remove entry nor count against the single item that
  // selItemRename: requires.
  for (int32_t type : {kAudioInputType, kAudioInputRecorderType, kVirtualInstrumentType, kAudioFileType})
    n += list_->numOfSelectedItemsByType(type);
  return n;
}

// ---- The loops ----

void XAudioDocsListItemCommands::loadEach(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items, Load into) {
  // The items before a failure stay loaded; the ones after it are not tried.
  for (const Ref<XAudioDocsListAudioFileItem>& item : items) {
    // Tested on every pass, so that a detach during the previous load ends the loop instead of
    // calling through null.
    if (!list_) return;
    OSStatus s = 0;
    switch (into) {
      case Load::Editor: s = list_->loadItemIntoAudioFileEditor(item); break;
      case Load::CDLayout: s = list_->loadItemIntoAudioCDLayout(item); break;
      case Load::BatchProcessor: s = list_->loadItemIntoBatchProcessor(item); break;
    }
    if (s != 0) return;
  }
}

void XAudioDocsListItemCommands::importEach(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items) {
  for (const Ref<XAudioDocsListAudioFileItem>& item : items) {
    if (!list_) return;
    // A file that is already imported is passed over without ending the loop, unlike a failed
    // import below, which stops it and leaves the earlier imports in place.
    if (item->importedIntoProject()) continue;
    // The local reference keeps the URL alive while its raw pointer is in use.
    Ref<CfURL> source = item->sourceFileURL();
    if (!list_->importAudioFileIntoProject(source.get())) return;
  }
}

void XAudioDocsListItemCommands::exportItems(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items) {
  if (!list_ || items.empty()) return;
  Ref<XAudioProjectDocument> project = list_->audioProject();
  // A missing project is reported here, whereas selItemExport and the selected branch of
  // itemExport pass over it silently.
  if (!project) {
    ReportError("XAudioProjectDocumentsViewController itemExport", kCXErrNilP);
    return;
  }
  if (items.size() == 1)
    project->exportAudioFileItem(items.front().get(), 0);
  else
    project->exportAudioFileItems(items, 0);
}

// No selected file shows noneText, two or more show the one-item message, and both cases return
// null, so callers only test the result. Without a list the selection is empty too; callers
// therefore test list_ first, or the user would be told to select something.
Ref<XAudioDocsListAudioFileItem> XAudioDocsListItemCommands::singleSelectedAudioFile(std::string_view noneText) const {
  const auto files = selectedAudioFiles();
  if (files.empty())
    tell(noneText);
  else if (files.size() > 1)
    tell("Sorry, it is possible to apply this function to only one item at a time");
  else
    return files.front();
  return {};
}

// ---- Row commands ----

void XAudioDocsListItemCommands::itemRemove(int64_t row) {
  // The reference keeps the item alive while the question below is on screen.
  Ref<CfObject> item = itemAtRow(row);
  const int32_t type = removalType(item.get());
  if (type < 0) return;
  // On a selected row the clicked item supplies only its type: the controller is told to remove
  // selected items of that type, and this class asks no question of its own.
  if (isRowSelected(row)) {
    list_->removeSelectedItemByType(type, true);
    return;
  }
  if (!askFirstButton("Do you really want to remove this item?", "It won't be possibile to Undo this command", "Remove",
                      "Cancel"))
    return;
  // Tested again because the alert has run since the item was found, and the list may have been
  // detached in the meantime.
  if (list_) list_->removeItem(type, refCast<XOutlineViewListItem>(item));
}

void XAudioDocsListItemCommands::itemRename(int64_t row) {
  if (auto item = refCast<XOutlineViewListItem>(itemAtRow(row))) list_->renameItem(item);
}

void XAudioDocsListItemCommands::itemExport(int64_t row) {
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemAtRow(row);
  if (!item) return;
  // One item exports as a list of one, a selected row as the selection.
  if (isRowSelected(row)) {
    // The whole selection goes through the list export here, even when the clicked row is the only
    // one selected.
    Ref<XAudioProjectDocument> project = list_->audioProject();
    if (project) project->exportAudioFileItems(selectedAudioFiles(), 0);
    return;
  }
  exportItems({item});
}

// The row is resolved to a complete list before the first load, so what a load does to the
// selection cannot change which files follow. An empty list makes the command do nothing.
void XAudioDocsListItemCommands::itemOpenEditor(int64_t row) { loadEach(audioFilesOfRow(row), Load::Editor); }
void XAudioDocsListItemCommands::itemAddToAudioCDLayout(int64_t row) { loadEach(audioFilesOfRow(row), Load::CDLayout); }
void XAudioDocsListItemCommands::itemAddToBatchProcessor(int64_t row) {
  loadEach(audioFilesOfRow(row), Load::BatchProcessor);
}
void XAudioDocsListItemCommands::itemImportIntoProject(int64_t row) { importEach(audioFilesOfRow(row)); }

void XAudioDocsListItemCommands::itemReloadSourceFile(int64_t row) {
  // This command and the three below act on the clicked row's file alone, even when that row is
  // part of a larger selection, because they use audioFileItemAtRow and not audioFilesOfRow.
  if (auto item = audioFileItemAtRow(row)) list_->reloadSourceAudioFile(item, true);
}

void XAudioDocsListItemCommands::itemSaveReplacingSourceFile(int64_t row) {
  if (auto item = audioFileItemAtRow(row)) list_->exportAndReplaceSourceAudioFile(item.get(), true);
}

void XAudioDocsListItemCommands::itemReplaceProjectFile(int64_t row) {
  if (auto item = audioFileItemAtRow(row)) list_->replaceProjectAudioFile(item);
}

void XAudioDocsListItemCommands::itemShowOnTheFinder(int64_t row) {
  if (auto item = audioFileItemAtRow(row)) list_->showSourceURLOnTheFinder(item.get());
}

// ---- Selection commands ----

void XAudioDocsListItemCommands::selItemRemove() {
  // The action is tested because calling an empty std::function throws std::bad_function_call.
  if (list_ && removeDocButton_) removeDocButton_();
}

void XAudioDocsListItemCommands::selItemRename() {
  if (!list_) return;
  // Items of all kinds are counted here, not just audio files: one input and one audio file make
  // two and bring up the second message.
  const auto items = list_->selectedItems();
  if (items.empty())
    tell("Sorry, there are not selected items to rename");
  else if (items.size() > 1)
    tell("Sorry, only one item can be renamed at a time");
  else
    list_->renameItem(items.front());
}

void XAudioDocsListItemCommands::selItemExport() {
  if (!list_) return;
  Ref<XAudioProjectDocument> project = list_->audioProject();
  // An empty selection is passed on as an empty list; it is validateMenuItem that disables the
  // entry in that case.
  if (project) project->exportAudioFileItems(selectedAudioFiles(), 0);
}

void XAudioDocsListItemCommands::selItemOpenEditor() { loadEach(selectedAudioFiles(), Load::Editor); }
void XAudioDocsListItemCommands::selItemAddToAudioCDLayout() { loadEach(selectedAudioFiles(), Load::CDLayout); }
void XAudioDocsListItemCommands::selItemAddToBatchProcessor() { loadEach(selectedAudioFiles(), Load::BatchProcessor); }
void XAudioDocsListItemCommands::selItemImportIntoProject() { importEach(selectedAudioFiles()); }

void XAudioDocsListItemCommands::selItemReloadSourceFile() {
  // Without this test a detached list would look like an empty selection and bring up the alert.
  if (!list_) return;
  const auto files = selectedAudioFiles();
  if (files.empty())
    tell("Sorry, there are not selected items to reload");
  else if (files.size() > 1)
    tell("Sorry, it is possible to apply this function to only one item at a time");
  else
    list_->reloadSourceAudioFile(files.front(), true);
}

void XAudioDocsListItemCommands::selItemShowOnTheFinder() {
  if (!list_) return;
  if (auto item = singleSelectedAudioFile("Error: first select an audio file item on the table"))
    list_->showSourceURLOnTheFinder(item.get());
}

void XAudioDocsListItemCommands::selItemReplaceProjectFile() {
  if (!list_) return;
  if (auto item = singleSelectedAudioFile("Error: first select an audio file item on the table"))
    list_->replaceProjectAudioFile(item);
}

void XAudioDocsListItemCommands::selItemSaveReplacingSourceFile() {
  const auto files = selectedAudioFiles();
  // p counts from one, so p < files.size() means that files remain. With three files and a failure
  // on the second, 2 < 3 asks the question: "NO" returns, "YES" goes on to the third. A failure on
  // the third asks nothing, as 3 < 3 is false.
  for (size_t p = 1; p <= files.size() && list_; ++p) {
    const OSStatus s = list_->exportAndReplaceSourceAudioFile(files[p - 1].get(), true);
    // After a failure but the last, the user says whether to go on.
    if (s != 0 && p < files.size() && askFirstButton("Do you wish to continue?", "", "NO", "YES")) return;
  }
}

// ---- Validation and dispatch ----

bool XAudioDocsListItemCommands::validateMenuItem(std::string_view action, int64_t tag) const {
  const int64_t removable = numOfSelectedRemovableItems();
  // file below is a raw pointer into this item, so the reference has to last until the end of the
  // method.
  const Ref<CfObject> rowItem = itemAtRow(tag);
  const auto* file = dynamic_cast<const XAudioDocsListAudioFileItem*>(rowItem.get());
  // A true validFile implies a non-null file and, through itemAtRow, a non-null list_; the row
  // rules below dereference both on that basis.
  const bool validFile = file && file->isValid();
  // The comparison is exact, trailing colon included.
  auto is = [action](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (action == n) return true;
    return false;
  };
  if (is({"itemImportIntoProject:"})) return validFile && !file->importedIntoProject();
  if (is({"closeAllAudioFilesOnAudioEditor:", "saveAllAudioFilesOnAudioEditor:"}))
    return list_ && list_->numOfItems(kAudioFileType) != 0;
  if (is({"removeAllItems:"})) return list_ && list_->numOfRemovableItems() != 0;
  if (is({"itemReloadSourceFile:"})) return validFile;
  if (is({"itemSaveReplacingSourceFile:"})) return validFile && list_->isAudioFileItemDirty(file);
  if (is({"itemExport:", "itemOpenEditor:", "itemAddToAudioCDLayout:", "itemAddToBatchProcessor:",
          "itemShowOnTheFinder:"}))
    return validFile;
  // Only an invalid audio file disables renaming; other kinds of item, and a tag without an item,
  // leave the entry enabled.
  if (is({"itemRename:"})) return !file || file->isValid();
  if (is({"selItemRemove:"})) return removable > 0;
  const auto selected = selectedAudioFiles();
  // The two tests cover different kinds: a single selected input gives removable 1 and an empty
  // file list, which passes, while a single audio file must also be valid.
  if (is({"selItemRename:"})) return removable == 1 && allValid(selected);
  if (is({"selItemExport:", "selItemOpenEditor:", "selItemAddToAudioCDLayout:", "selItemAddToBatchProcessor:",
          "selItemImportIntoProject:", "selItemReloadSourceFile:", "selItemSaveReplacingSourceFile:",
          "selItemShowOnTheFinder:"}))
    return !selected.empty() && allValid(selected);
  if (is({"selItemReplaceProjectFile:"})) return selected.size() == 1 && selected.front()->isValid();
  // itemRemove: and itemReplaceProjectFile: have no rule above, so they are enabled whatever their
  // tag.
  return true;
}

bool XAudioDocsListItemCommands::perform(std::string_view action, int64_t tag) {
  using RowCommand = void (XAudioDocsListItemCommands::*)(int64_t);
  using SelCommand = void (XAudioDocsListItemCommands::*)();
  // The array size is written out, so a new command needs the count raised too. Raising it without
  // adding an entry would leave a pair with an empty name and a null member pointer, which an
  // empty action would match and call.
  static constexpr std::array<std::pair<std::string_view, RowCommand>, 11> kRow{{
      {"itemRemove:", &XAudioDocsListItemCommands::itemRemove},
      {"itemRename:", &XAudioDocsListItemCommands::itemRename},
      {"itemExport:", &XAudioDocsListItemCommands::itemExport},
      {"itemOpenEditor:", &XAudioDocsListItemCommands::itemOpenEditor},
      {"itemAddToAudioCDLayout:", &XAudioDocsListItemCommands::itemAddToAudioCDLayout},
      {"itemAddToBatchProcessor:", &XAudioDocsListItemCommands::itemAddToBatchProcessor},
      {"itemImportIntoProject:", &XAudioDocsListItemCommands::itemImportIntoProject},
      {"itemReloadSourceFile:", &XAudioDocsListItemCommands::itemReloadSourceFile},
      {"itemSaveReplacingSourceFile:", &XAudioDocsListItemCommands::itemSaveReplacingSourceFile},
      {"itemReplaceProjectFile:", &XAudioDocsListItemCommands::itemReplaceProjectFile},
      {"itemShowOnTheFinder:", &XAudioDocsListItemCommands::itemShowOnTheFinder},
  }};
  // These commands take no row, so the tag is ignored for them. The names have to stay identical
  // to those in validateMenuItem, or an entry would fall through to its default.
  static constexpr std::array<std::pair<std::string_view, SelCommand>, 11> kSel{{
      {"selItemRemove:", &XAudioDocsListItemCommands::selItemRemove},
      {"selItemRename:", &XAudioDocsListItemCommands::selItemRename},
      {"selItemExport:", &XAudioDocsListItemCommands::selItemExport},
      {"selItemOpenEditor:", &XAudioDocsListItemCommands::selItemOpenEditor},
      {"selItemAddToAudioCDLayout:", &XAudioDocsListItemCommands::selItemAddToAudioCDLayout},
      {"selItemAddToBatchProcessor:", &XAudioDocsListItemCommands::selItemAddToBatchProcessor},
      {"selItemImportIntoProject:", &XAudioDocsListItemCommands::selItemImportIntoProject},
      {"selItemReloadSourceFile:", &XAudioDocsListItemCommands::selItemReloadSourceFile},
      {"selItemShowOnTheFinder:", &XAudioDocsListItemCommands::selItemShowOnTheFinder},
      {"selItemReplaceProjectFile:", &XAudioDocsListItemCommands::selItemReplaceProjectFile},
      {"selItemSaveReplacingSourceFile:", &XAudioDocsListItemCommands::selItemSaveReplacingSourceFile},
  }};
  try {
    for (const auto& [name, command] : kRow)
      if (name == action) {
        (this->*command)(tag);
        return true;
      }
    for (const auto& [name, command] : kSel)
      if (name == action) {
        (this->*command)();
        return true;
      }
  } catch (const CXException& e) {
    // The action was recognised even though its command failed, so the answer is still true.
    // Exceptions of other types pass through to the caller.
    ReportError("XAudioProjectDocumentsViewController perform", e.GetCode());
    return true;
  }
  // Some actions that validateMenuItem knows, such as removeAllItems:, are in neither table and
  // end here, leaving the caller to carry them out.
  return false;
}
