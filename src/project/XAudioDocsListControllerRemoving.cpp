// Taking items out of the documents list, with or without a confirmation,
// and exporting selected items or writing one back over its source.
#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListBatchProcessorItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

// Looks the text up in the default table, so the English wording itself serves as the key.
std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

constexpr const char kNothingToRemove[] = "Sorry, there are not items to remove";
constexpr const char kNothingSelectedToRemove[] = "Sorry, there are not selected items to remove";
constexpr const char kSelectToRemove[] = "First select one or more items to remove";

// Without a presenter the message is logged and the first button counts as pressed. The button
// lists here therefore put the go-ahead answer first: a removal or an overwrite then proceeds
// unasked.
int runAlert(std::string_view message, std::string_view explanation, const std::vector<std::string>& buttons) {
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) {
    SystemLogf("%.*s", static_cast<int>(message.size()), message.data());
    return kAlertFirstButtonReturn;
  }
  return p->runAlert(message, explanation, buttons);
}

void nothingToRemove(const char* message) {
  runAlert(localized(message), localized(kSelectToRemove), {localized("OK")});
}

// The confirmation of a removal: "Remove" goes on, anything else stops.
bool confirmRemoval(const std::string& message) {
  return runAlert(message, localized("It won't be possibile to Undo this command"),
                  {localized("Remove"), localized("Cancel")}) == kAlertFirstButtonReturn;
}

// A count of 1 with selected true gives "Do you want to remove the selected item?"; a count of 3
// with selected false gives "Do you want to remove 3 items?".
std::string removalMessage(int64_t count, bool selected) {
  const std::string head = "Do you want to remove ";
  if (count == 1) return head + (selected ? "the selected item?" : "the item?");
  return head + std::to_string(count) + (selected ? " selected items?" : " items?");
}

}  // namespace

// These are the four types removeAllItems empties. A type added in one place has to be added in
// the other, or the count in the warning no longer matches what goes.
int64_t XAudioDocsListController::numOfRemovableItems() const {
  return numOfItems(1) + numOfItems(3) + numOfItems(2) + numOfItems(4);
}

// Takes one item out through the base list, then releases what hung on it. Null, or an item of a
// class outside the documents list, answers true with nothing removed.
bool XAudioDocsListController::removeItem(int32_t type, const Ref<XOutlineViewListItem>& item) {
  try {
    auto* docItem = dynamic_cast<XAudioDocsListItem*>(item.get());
    if (!docItem) return true;
    auto* fileItem = dynamic_cast<XAudioDocsListAudioFileItem*>(docItem);
    // The CD layout, editor and batch processor items are refused before the base list is asked,
    // so they stay in place.
    if (!fileItem && (dynamic_cast<XAudioDocsListAudioCDLayoutItem*>(docItem) ||
                      dynamic_cast<XAudioDocsListAudioEditorItem*>(docItem) ||
                      dynamic_cast<XAudioDocsListBatchProcessorItem*>(docItem)))
      return false;
    // The caller's reference may be the list's own entry; this second one keeps the item alive,
    // since docItem and fileItem are plain pointers still used after the base removal.
    Ref<XOutlineViewListItem> keep = item;
    if (!XOutlineViewListController::removeItem(type, item)) return false;
    if (fileItem) {
      if (Ref<XAudioCDLayout> layout = audioCDLayout()) layout->cleanUndoRedoHistory();
      Ref<CfURL> current = fileItem->currentURL();
      XAudioFileFactory::stopAccessingSecurityScopedResource(current.get());
      if (Ref<XAudioFileFactory> factory = audioFileFactory(); factory && current)
        factory->removePhysicalFileFromListByURL(current.get());
      // Just a file imported into the project is noted for deletion; one used from elsewhere
      // leaves the list without a note.
      if (fileItem->importedIntoProject()) noteProjectUrlToDelete(current);
    }
    XAudioDocsListItem::disposeAudioGenerator(docItem->audioGenerator());
    reloadData();
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController removeItem", e.GetCode());
    return false;
  }
}

bool XAudioDocsListController::removeItemByAudioGenerator(const XAudioGenerator* source) {
  Ref<XAudioDocsListItem> item = itemByAudioGenerator(source);
  return item ? removeItem(itemType(item.get()), item) : false;
}

void XAudioDocsListController::removeSelectedItemByType(int32_t type) {
  // The selection is copied first because each removal changes the list; the copy also holds the
  // items alive. The walk runs from last to first, and a refused item does not stop the rest.
  const std::vector<Ref<XOutlineViewListItem>> selected = selectedItemsByType(type);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) removeItem(type, *it);
}

void XAudioDocsListController::removeAllItemsByType(int32_t type) {
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  if (!root) return;
  // A copy again, as removeItem shrinks the root's children during the loop: three children go in
  // the order 2, 1, 0.
  const std::vector<Ref<XOutlineViewListItem>> children = root->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) removeItem(type, *it);
}

void XAudioDocsListController::removeSelectedItemByType(int32_t type, bool showWarning) {
  if (!showWarning) return removeSelectedItemByType(type);
  const int64_t n = numOfSelectedItemsByType(type);
  if (n == 0) return nothingToRemove(kNothingSelectedToRemove);
  if (!confirmRemoval(removalMessage(n, true))) return;
  removeSelectedItemByType(type);
}

void XAudioDocsListController::removeAllItemsByType(int32_t type, bool showWarning) {
  if (!showWarning) return removeAllItemsByType(type);
  const int64_t n = numOfItems(type);
  if (n == 0) return nothingToRemove(kNothingToRemove);
  if (!confirmRemoval(removalMessage(n, false))) return;
  removeAllItemsByType(type);
}

void XAudioDocsListController::removeAllItems(bool showWarning) {
  const int64_t n = numOfRemovableItems();
  if (showWarning) {
    if (n == 0) return nothingToRemove(kNothingToRemove);
    if (!confirmRemoval(removalMessage(n, false))) return;
  }
  // canCloseAll is asked even when no warning is shown, and before the first removal, so a refusal
  // leaves the whole list in place.
  if (n == 0 || !canCloseAll()) return;
  for (int32_t type : {1, 3, 2, 4}) removeAllItemsByType(type);
}

void XAudioDocsListController::exportSelectedItemByType(int32_t type) {
  // Selected items that are not audio files are left out; a selection holding none but those gets
  // the same alert as an empty one.
  std::vector<Ref<XAudioDocsListAudioFileItem>> files;
  for (const auto& item : selectedItemsByType(type))
    if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(item.get()))
      files.push_back(Ref<XAudioDocsListAudioFileItem>::retain(f));
  if (files.empty()) {
    runAlert(localized("Sorry, there are not selected items"), localized("First select an item to export"),
             {localized("OK")});
    return;
  }
  // An installed exporter takes the files over completely; the project's own export then does not
  // run.
  if (selectedItemsExporter_) return selectedItemsExporter_(files);
  // The project's export of items, as the documents pane's row commands use.
  if (Ref<XAudioProjectDocument> project = audioProject()) project->exportAudioFileItems(files, 0);
}

// True when the item has a source, that source still exists on disk and it lies outside the
// project bundle. A null item answers false.
bool XAudioDocsListController::canExportAndReplaceSourceFile(const XAudioDocsListAudioFileItem* item) const {
  Ref<CfURL> source = item ? item->sourceFileURL() : Ref<CfURL>();
  return source && XFileUtilities::existsOnDisk(source.get()) && !isSourceAudioFileURLIntoProjectBundle(source.get());
}

OSStatus XAudioDocsListController::exportAndReplaceSourceAudioFileByURL(const CfURL* sourceURL,
                                                                        bool askBeforeOverwrite) {
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemBySourceURL(sourceURL);
  return item ? exportAndReplaceSourceAudioFile(item.get(), askBeforeOverwrite) : kCXErrParam;
}

// The throws stay inside: the catch below turns them into a reported status. The user's Cancel
// returns directly and so is not reported as an error.
OSStatus XAudioDocsListController::exportAndReplaceSourceAudioFile(const XAudioDocsListAudioFileItem* item,
                                                                   bool askBeforeOverwrite) {
  try {
    ThrowIfNil(item);
    ThrowIf(!canExportAndReplaceSourceFile(item), kCXErrParam);
    Ref<CfURL> source = item->sourceFileURL();
    Ref<CfURL> current = item->currentURL();
    // Checked before the question, so nobody is asked to overwrite a source when there is no
    // edited file to copy.
    ThrowIf(!current || !XFileUtilities::existsOnDisk(current.get()), kCXErrFileNotFound);
    if (XFileUtilities::compareURLs(source.get(), current.get())) return 0;  // used in place: nothing to write
    if (askBeforeOverwrite &&
        runAlert(localized("Do you want to overwrite the source audio file with the edited audio?"), source->path(),
                 {localized("YES"), localized("Cancel")}) != kAlertFirstButtonReturn)
      return kCXErrUserCanceled;
    // Written beside the source, then renamed over it: the source is never
    // half-written.
    const int err = SafeFileReplace::copyFile(current->path(), source->path());
    ThrowIf(err != 0, kCXErrIErr);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController exportAndReplaceSourceAudioFile", e.GetCode());
    return e.GetCode();
  }
}
