// The batch processor's file table: adding, removing, ordering, renaming and
// editing rows, the queries, and the documents-list hooks.
#include <algorithm>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorBlockMove.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

// Keeps the ordered list of rows that a batch run works through, and answers queries about it by
// index, source URL, name or selection. User edits share one sequence: check the input, record an
// undo step while the table still holds its old state, change the rows, then broadcast so that
// views follow. Marker and region splits feed the same add path as a single file, with undo
// recording switched off around them. The documents-list hooks match rows by their source URL and
// change them without asking the user. Selection and processed flags change without an undo step.
std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// Null on either side never matches, so a row without a URL is not found by a search for a null
// one.
bool sameURL(const CfURL* a, const CfURL* b) { return a && b && a->isEqual(b); }

constexpr const char kPrevSourceKey[] = "kXAudioDocsListControllerPrevSourceFileURLKey";

}  // namespace

// ---------------------------------------------------------------------------
// Queries

Ref<XBatchProcessorItem> XBatchProcessor::batchProcessorItemByIndex(int64_t index) const {
  // The range check also covers kNotFound: INT64_MAX lies past the last row, so a failed
  // batchProcessorItemIndex result can be passed straight in and gives null.
  if (index < 0 || static_cast<uint64_t>(index) >= itemsList_.size()) return {};
  return itemsList_[static_cast<size_t>(index)];
}

Ref<CfURL> XBatchProcessor::audioFileURLByIndex(int64_t index) const {
  Ref<XBatchProcessorItem> item = batchProcessorItemByIndex(index);
  return item ? item->itemURL() : Ref<CfURL>();
}

// All or nothing: one index past the end empties the whole answer. With three rows, {0, 3} gives
// no URLs rather than the URL of row 0. The removal and move methods differ here, as they drop the
// bad indexes and go on with the rest.
std::vector<Ref<CfURL>> XBatchProcessor::audioFileURLsByIndexSet(const IndexSet& indexes) const {
  std::vector<Ref<CfURL>> urls;
  // The set is ordered, so its last element is the largest and testing it alone covers the others.
  // The empty test must come first, because rbegin of an empty set cannot be dereferenced.
  if (indexes.empty() || *indexes.rbegin() >= itemsList_.size()) return urls;
  for (uint64_t i : indexes) urls.push_back(itemsList_[i]->itemURL());
  return urls;
}

// Compares by identity, not by URL or name, since several rows can share one source file. A null
// item ends the loop at once and gives kNotFound.
int64_t XBatchProcessor::batchProcessorItemIndex(const XBatchProcessorItem* item) const {
  for (size_t i = 0; item && i < itemsList_.size(); ++i)
    if (itemsList_[i].get() == item) return static_cast<int64_t>(i);
  return kNotFound;
}

// Can name many rows, because a marker or region split adds one row per span of the same source.
// The indexes come out in ascending order, which the removal code relies on when it erases from
// the back.
XBatchProcessor::IndexSet XBatchProcessor::batchProcessorItemsIndexByURL(const CfURL* url) const {
  IndexSet found;
  for (size_t i = 0; url && i < itemsList_.size(); ++i)
    if (sameURL(itemsList_[i]->itemURL().get(), url)) found.insert(i);
  return found;
}

std::vector<Ref<XBatchProcessorItem>> XBatchProcessor::batchProcessorItemsByURL(const CfURL* url) const {
  std::vector<Ref<XBatchProcessorItem>> found;
  for (uint64_t i : batchProcessorItemsIndexByURL(url)) found.push_back(itemsList_[i]);
  return found;
}

// Rows are keyed by source file URL, while the caller here holds the URL the project currently
// uses for that file. The documents list translates one into the other; without a list or a
// matching entry no row is found.
std::vector<Ref<XBatchProcessorItem>> XBatchProcessor::batchProcessorItemsByProjectCurrentURL(const CfURL* url) const {
  Ref<XAudioDocsListController> list = docsListController();
  if (!url || !list) return {};
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByURL(url);
  if (!item) return {};
  Ref<CfURL> source = item->sourceFileURL();
  return batchProcessorItemsByURL(source.get());
}

bool XBatchProcessor::isLoadedOnBatchProcessor(const CfURL* url) const {
  return url && !batchProcessorItemsIndexByURL(url).empty();
}

// The given row is left out of the search, so renaming a row to the name it already has is no
// conflict; a null item checks the whole table. The comparison is exact, so "Take" and "take"
// count as different names.
bool XBatchProcessor::isItemNameUsed(const XBatchProcessorItem* item, const CfString* name) const {
  if (!name) return false;
  for (const auto& row : itemsList_)
    if (row.get() != item && row->itemName() && row->itemName()->utf16() == name->utf16()) return true;
  return false;
}

// A null name is treated as an empty one. The names of all rows are compared, including that of a
// row about to be renamed, as there is no parameter to leave one out.
Ref<CfString> XBatchProcessor::itemUniqueName(const CfString* name) const {
  const std::string wanted = name ? name->toUTF8() : std::string();
  if (itemsList_.empty()) return CfString::fromUTF8(wanted);
  std::vector<std::string> names;
  for (const auto& row : itemsList_) names.push_back(row->itemName() ? row->itemName()->toUTF8() : std::string());
  return CfString::fromUTF8(XUtilities::itemUniqueName(names, wanted, 0));
}

XBatchProcessor::IndexSet XBatchProcessor::selectedItemsByIndexSet() const {
  IndexSet selected;
  for (size_t i = 0; i < itemsList_.size(); ++i)
    if (itemsList_[i]->itemIsSelected()) selected.insert(i);
  return selected;
}

// ---------------------------------------------------------------------------
// Adding

Ref<XBatchProcessorItem> XBatchProcessor::addBatchProcessorItemByURL(const CfURL* url) {
  return addBatchProcessorItemByURL(url, -1, nullptr, {});
}

Ref<XBatchProcessorItem> XBatchProcessor::addBatchProcessorItemByURL(const CfURL* url, int64_t index,
                                                                     const XAudioSelection* selection,
                                                                     const Ref<CfString>& fileName) {
  try {
    // Checked before the undo step, so a null URL or a file missing on disk leaves neither a step
    // nor a row behind.
    ThrowIf(!url || !XFileUtilities::existsOnDisk(url), kCXErrAsrt);
    prepareItemsTableUndo(localized("Undo Add Item"));
    Ref<CfString> wanted = fileName ? fileName : CfString::fromUTF8(XFileUtilities::fileNameDeletingExtension(url));
    Ref<CfString> name = itemUniqueName(wanted.get());
    Ref<XBatchProcessorItem> item =
        XBatchProcessorItem::initByURL(this, Ref<CfURL>::retain(const_cast<CfURL*>(url)), name, selection);
    // A null row must not enter the list: the queries and edits dereference its entries without
    // checking them.
    ThrowIfNil(item.get());
    setupUndo(localized("Add File Table Item"), nullptr);
    // With three rows, index 1 inserts before the second row, while -1, 3 or 7 append.
    if (index < 0 || static_cast<uint64_t>(index) >= itemsList_.size())
      itemsList_.push_back(item);
    else
      itemsList_.insert(itemsList_.begin() + index, item);
    SystemLog("New file added on BatchProcessor");
    broadcast(kXBatchProcessorAddAudioFile, item);
    postNotification(kXAudioProjectDocumentProjectSetDirty);
    return item;
  } catch (const CXException& e) {
    // Failures end here and the caller just gets null. The splits ignore that result, so one row
    // that cannot be added does not stop those after it.
    ReportError("addBatchProcessorItemByURL failed", e.GetCode());
    return {};
  }
}

namespace {

// Undo recording off for the rows a split adds, the progress ended and
// recording back on however the split ends (the source's own switch is off
// only while a step is being recorded or applied, never around a split).
class SplitGuard {
public:
  explicit SplitGuard(XBatchProcessor& b) : b_(b) { b_.setUndoRedoEnabled(false); }
  // Progress is null when the split returned before starting it, or when there is no default
  // progress object.
  ~SplitGuard() {
    if (progress_) progress_->progressEnd();
    b_.setUndoRedoEnabled(true);
  }
  void startProgress(int64_t total, const std::string& what) {
    progress_ = XProgress::defaultProgress();
    if (!progress_) return;
    progress_->progressSet(total, localized("Importing Audio Regions..."), localized(what), false);
    progress_->progressStart();
  }
  void update(int64_t n) {
    if (progress_) progress_->progressUpdate(n);
  }

private:
  XBatchProcessor& b_;
  Ref<XProgress> progress_;
};

}  // namespace

// Returns a file only when the documents list also has an item for the URL. Callers can therefore
// test the file alone and then use the item, whose source URL goes into the new rows.
Ref<XPhysicalAudioFile> XBatchProcessor::splitSource(const CfURL* url, Ref<XAudioDocsListAudioFileItem>& item) const {
  Ref<XAudioDocsListController> list = docsListController();
  item = list && url ? list->audioFileItemByURL(url) : Ref<XAudioDocsListAudioFileItem>();
  Ref<XAudioFileFactory> factory = projectFactory();
  return item && factory ? factory->physicalFileByURL(url, false, false) : Ref<XPhysicalAudioFile>();
}

// Makes one row per marker, from its position to the next marker, with the last one running to the
// end of the file. Markers at 1000 and 5000 in a file of 8000 frames give rows 1000 to 5000 and
// 5000 to 8000; the frames before the first marker get no row. A file without markers counts as
// success, and false means that the file could not be found.
bool XBatchProcessor::audioFileMarkersToBatchProcessor(const CfURL* url) {
  SplitGuard guard(*this);
  Ref<XAudioDocsListAudioFileItem> item;
  Ref<XPhysicalAudioFile> file = splitSource(url, item);
  if (!file) return false;
  Ref<CfArray> markers = XAudioMarker::markersListSortedByPosition(file->genericMarkersList().get());
  // Sorting is essential, because each row's end is read from the marker that follows it in the
  // list.
  if (!markers || markers->count() == 0) return true;
  guard.startProgress(static_cast<int64_t>(markers->count()) + 1, "Markers to process");
  Ref<CfURL> source = item->sourceFileURL();
  const uint64_t frames = file->numOfFrames();
  for (size_t i = 0; i < markers->count(); ++i) {
    auto* marker = dynamic_cast<XAudioMarker*>(markers->objectAt(i));
    if (!marker) continue;
    const uint64_t start = marker->position();
    uint64_t end = frames;
    if (i + 1 < markers->count())
      if (auto* next = dynamic_cast<XAudioMarker*>(markers->objectAt(i + 1))) end = next->position();
    // Drops empty spans: of two markers at the same position only the later one gets a row, and a
    // last marker at or past the end of the file gets none.
    if (end > start) {
      Ref<XAudioSelection> span = XAudioSelection::initStartEnd(-1, start, end);
      addBatchProcessorItemByURL(source.get(), -1, span.get(), marker->markerName());
    }
    guard.update(static_cast<int64_t>(i) + 1);
  }
  return true;
}

// Each region carries its own start and end, so no sorting is needed, overlapping regions are fine
// and the rows follow the order of the region list. The region itself serves as the new row's
// selection.
bool XBatchProcessor::audioFileRegionsToBatchProcessor(const CfURL* url) {
  SplitGuard guard(*this);
  Ref<XAudioDocsListAudioFileItem> item;
  Ref<XPhysicalAudioFile> file = splitSource(url, item);
  if (!file) return false;
  Ref<CfArray> regions = file->audioFileRegionsList();
  if (!regions || regions->count() == 0) return true;
  guard.startProgress(static_cast<int64_t>(regions->count()), "Regions to process");
  Ref<CfURL> source = item->sourceFileURL();
  for (size_t i = 0; i < regions->count(); ++i) {
    auto* region = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
    if (region && region->length() > 0) addBatchProcessorItemByURL(source.get(), -1, region, region->regionName());
    guard.update(static_cast<int64_t>(i));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Removing

bool XBatchProcessor::removeBatchProcessorItemByURL(const CfURL* url) {
  // Takes out every row made from this source, not just the first. The false answer for no match
  // lets docsListControllerRemoveItem leave the undo history alone.
  const IndexSet found = batchProcessorItemsIndexByURL(url);
  if (found.empty()) return false;
  prepareItemsTableUndo(localized("Remove Files Table Items"));
  // Erasing from the back keeps the remaining indexes valid. For rows 1 and 3, erasing 3 first
  // leaves row 1 in place; erasing 1 first would shift the old row 3 to index 2.
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    itemsList_.erase(itemsList_.begin() + static_cast<ptrdiff_t>(*it));
  // The add message is sent without a row here, so receivers must accept it with no object and
  // take it as a change of the table.
  broadcast(kXBatchProcessorAddAudioFile);
  postNotification(kXAudioProjectDocumentProjectSetDirty);
  return true;
}

bool XBatchProcessor::removeBatchProcessorItemsByIndexSet(const IndexSet& indexes) {
  const std::vector<uint64_t> valid = xbatchmove::validIndexes(indexes, itemsList_.size());
  // Having nothing valid to remove counts as success, and returning here avoids an undo step that
  // would change nothing.
  if (valid.empty()) return true;
  prepareItemsTableUndo(localized("Remove Files Table Items"));
  for (auto it = valid.rbegin(); it != valid.rend(); ++it)
    itemsList_.erase(itemsList_.begin() + static_cast<ptrdiff_t>(*it));
  broadcast(kXBatchProcessorAddAudioFile);
  postNotification(kXAudioProjectDocumentProjectSetDirty);
  return true;
}

bool XBatchProcessor::removeAllBatchProcessorItems() {
  if (itemsList_.empty()) return false;
  prepareItemsTableUndo(localized("Remove All Files Table Items"));
  itemsList_.clear();
  broadcast(kXBatchProcessorRemoveAllFiles);
  postNotification(kXAudioProjectDocumentProjectSetDirty);
  return true;
}

// ---------------------------------------------------------------------------
// Order

void XBatchProcessor::reorderBatchProcessorItems(const IndexSet& indexes, int64_t dropIndex) {
  moveBatchProcessorItems(indexes, dropIndex);
}

void XBatchProcessor::moveBatchProcessorItems(const IndexSet& indexes, int64_t dropIndex) {
  // Tested ahead of the move so that a drop which leaves the order as it is records no undo step.
  if (xbatchmove::changesNothing(xbatchmove::validIndexes(indexes, itemsList_.size()), dropIndex)) return;
  prepareItemsTableUndo(localized("Reorder Files Table Items"));
  // The drop index counts rows as they stand before the move. With A B C D, moving rows 0 and 2 to
  // index 4 takes out A and C, lowers the target to 2 and gives B D A C.
  if (!xbatchmove::moveBlock(itemsList_, indexes, dropIndex)) return;
  broadcast(kXBatchProcessorUpdateAudioFile);
  postNotification(kXAudioProjectDocumentProjectSetDirty);
}

// Exchanges two rows and leaves those between them in place, unlike the block move: with A B C D,
// indexes 0 and 3 give D B C A. Both indexes must name existing rows.
bool XBatchProcessor::moveBatchProcessorItem(int64_t index, int64_t destIndex) {
  if (!batchProcessorItemByIndex(index) || !batchProcessorItemByIndex(destIndex)) return false;
  prepareItemsTableUndo(localized("Reorder Files Table Items"));
  std::swap(itemsList_[static_cast<size_t>(index)], itemsList_[static_cast<size_t>(destIndex)]);
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

// ---------------------------------------------------------------------------
// Row edits

bool XBatchProcessor::renameBatchProcessorItemByIndex(int64_t index, const Ref<CfString>& name) {
  Ref<XBatchProcessorItem> item = batchProcessorItemByIndex(index);
  if (!item || !name) return true;
  Ref<CfString> newName = name;
  if (isItemNameUsed(item.get(), name.get())) {
    const int answer = showAlert(
        localized("Sorry, an item with the same name already exists. This application can search for an unique name "
                  "automatically."),
        0, localized("BatchProcessor Item names must be unique to avoid conflicts on processed files."), nullptr,
        localized("Proceed"), localized("Cancel"), {}, {});
    // On cancel the row keeps its name, yet the update still goes out so that a view showing the
    // typed text can return to the stored name.
    if (answer != kAlertFirstButtonReturn) {
      broadcast(kXBatchProcessorUpdateAudioFile);
      return false;
    }
    newName = itemUniqueName(name.get());
  }
  // Recorded only after the question is answered, so a cancelled rename leaves no undo step.
  prepareItemsTableUndo(localized("Rename File Table Item"));
  item->setItemName(newName);
  postNotification(kXAudioProjectDocumentProjectSetDirty);
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

bool XBatchProcessor::setBatchProcessorItemSelStart(int64_t index, uint64_t value) {
  Ref<XBatchProcessorItem> item = batchProcessorItemByIndex(index);
  if (!item) return false;
  prepareItemsTableUndo(localized("Set Table Item Selection Start"));
  XAudioSelection& s = *item->itemAudioSelection();
  // The start cannot pass the end: for a selection of 100 to 500, a start of 800 becomes 500 and
  // the selection is empty.
  s.setStart(std::min(value, s.end()));
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

bool XBatchProcessor::setBatchProcessorItemSelEnd(int64_t index, uint64_t value) {
  Ref<XBatchProcessorItem> item = batchProcessorItemByIndex(index);
  if (!item) return false;
  prepareItemsTableUndo(localized("Set Table Item Selection End"));
  XAudioSelection& s = *item->itemAudioSelection();
  // A negative frame count is raised to 0 before the cast; as an unsigned number it would become a
  // huge limit and let any end through.
  const uint64_t frames = static_cast<uint64_t>(std::max<int64_t>(item->itemNumOfFrames(), 0));
  // With a start of 100 in a file of 1000 frames, 50 becomes 100, 2000 becomes 1000 and 600 stays.
  if (value < s.start())
    value = s.start();
  else if (value > frames)
    value = frames;
  s.setEnd(value);
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

bool XBatchProcessor::setBatchProcessorItemUseRegion(int64_t index, bool value) {
  Ref<XBatchProcessorItem> item = batchProcessorItemByIndex(index);
  if (!item) return false;
  prepareItemsTableUndo(localized("Set Table Item Use Region"));
  // The row stores the opposite flag, whether the whole file is used, hence the negation.
  item->setUseAllFileLength(!value);
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

bool XBatchProcessor::setBatchProcessorAllItemsUseRegion(bool value) {
  if (itemsList_.empty()) return true;
  // One step covers the whole table, so a single undo brings back the mixed settings of all rows.
  prepareItemsTableUndo(localized("Set Table Items Use Region"));
  for (const auto& item : itemsList_) item->setUseAllFileLength(!value);
  broadcast(kXBatchProcessorUpdateAudioFile);
  return true;
}

// ---------------------------------------------------------------------------
// Flags

void XBatchProcessor::resetAllProcessedItems() {
  for (const auto& item : itemsList_) item->setItemProcessed(false);
  broadcast(kXBatchProcessorUpdateAudioFile);
}

void XBatchProcessor::setSelectedItemsByIndexSet(const IndexSet& indexes) {
  // An empty set leaves the current selection as it is; clearing it is the job of
  // deselectAllItems. A set holding only indexes past the end does clear it. No message is sent
  // from this method.
  if (indexes.empty()) return;
  for (const auto& item : itemsList_) item->setItemIsSelected(false);
  for (uint64_t i : indexes)
    if (i < itemsList_.size()) itemsList_[i]->setItemIsSelected(true);
}

void XBatchProcessor::selectAllItems() {
  for (const auto& item : itemsList_) item->setItemIsSelected(true);
  broadcast(kXBatchProcessorSelectAllItems);
}

void XBatchProcessor::deselectAllItems() {
  for (const auto& item : itemsList_) item->setItemIsSelected(false);
  broadcast(kXBatchProcessorUnselectAllItems);
}

// ---------------------------------------------------------------------------
// Documents-list hooks

bool XBatchProcessor::isFromMyDocsList(const CfDictionary* note) const {
  // Compares the sender by identity, so notifications from another project's documents list are
  // ignored.
  Ref<XAudioDocsListController> list = docsListController();
  return note && list && note->objectForKey("sender") == static_cast<CfObject*>(list.get());
}

void XBatchProcessor::docsListControllerRemoveItem(const CfRef& object) {
  auto* note = dynamic_cast<CfDictionary*>(object.get());
  if (!isFromMyDocsList(note)) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(note->objectForKey("item"));
  if (!item) return;
  Ref<CfURL> source = item->sourceFileURL();
  // The history is dropped along with the rows, because an earlier step could bring back rows for
  // a file that the documents list no longer holds.
  if (removeBatchProcessorItemByURL(source.get())) cleanUndoRedoHistory();
}

void XBatchProcessor::docsListControllerRenameItem(const CfRef& object) {
  auto* note = dynamic_cast<CfDictionary*>(object.get());
  if (!isFromMyDocsList(note)) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(note->objectForKey("item"));
  if (!item) return;
  Ref<CfURL> source = item->sourceFileURL();
  const std::vector<Ref<XBatchProcessorItem>> rows = batchProcessorItemsByURL(source.get());
  const std::string name = item->name();
  Ref<CfString> wanted = CfString::fromUTF8(name.empty() ? std::string("Untitled") : name);
  // Names are given one row at a time, so each search for a free name already sees those just
  // assigned to the rows before it. Rows split from markers or regions lose their own names here
  // too, as they share the source.
  for (const auto& row : rows) row->setItemName(itemUniqueName(wanted.get()));
  if (!rows.empty()) broadcast(kXBatchProcessorUpdateAudioFile);
}

void XBatchProcessor::docsListControllerReplaceProjectAudioFile(const CfRef& object) {
  auto* note = dynamic_cast<CfDictionary*>(object.get());
  if (!isFromMyDocsList(note)) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(note->objectForKey("item"));
  auto* previous = dynamic_cast<CfURL*>(note->objectForKey(kPrevSourceKey));
  if (!item || !previous) return;
  // Rows still hold the old source at this point, so they are looked up by the previous URL and
  // then pointed at the item's new one.
  const std::vector<Ref<XBatchProcessorItem>> rows = batchProcessorItemsByURL(previous);
  Ref<CfURL> source = item->sourceFileURL();
  for (const auto& row : rows) row->setItemURL(source);
  if (!rows.empty()) broadcast(kXBatchProcessorUpdateAudioFile);
}

// Unlike the hooks above, this one does not check the sender. Its URL is the project's current one
// and is translated to the source through this project's list, so a file unknown there, or a
// missing "url" entry, matches no rows.
void XBatchProcessor::audioFilePlayerEditingDone(const CfRef& object) {
  auto* note = dynamic_cast<CfDictionary*>(object.get());
  if (!note) return;
  const std::vector<Ref<XBatchProcessorItem>> rows =
      batchProcessorItemsByProjectCurrentURL(dynamic_cast<CfURL*>(note->objectForKey("url")));
  for (const auto& row : rows) row->updateData();
  if (!rows.empty()) broadcast(kXBatchProcessorUpdateAudioFile);
}
