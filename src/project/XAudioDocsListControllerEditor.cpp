// Loading the project's audio files into the audio editor and the CD
// layout: every file goes in as the project's own copy, imported first when
// needed; the CD layout takes one sample rate only.
#include <string>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XLegacyAppChunk.h"
#include "cd/layout/XAudioCDImportCustomDLG.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAlerts.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

using docslistalerts::localized;

namespace {

// Both ways into the CD layout compare the import's error with this code to tell a file of the
// wrong sample rate from other failures and show kLayoutRateText for it.
constexpr OSStatus kSampleRateConflict = 2407;
// Nothing placed, or a region refused: the alert was shown.
constexpr OSStatus kCXErrCDLayoutRefused = FourCharCode("cdRf");
// Kept untranslated here, since it is the key that localized() looks up at the moment of showing.
constexpr const char kCannotLoadText[] = "Sorry, it was not possible to load this item on the AudioCD Layout.";
constexpr const char kLayoutRateText[] =
    "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already loaded.";

// A cancel by the person is a normal end and leaves no trace in the log.
void logFailure(const char* operation, OSStatus code) {
  if (code != kCXErrUserCanceled) SystemLogf("XAudioDocsListController %s %d", operation, int(code));
}

// The rate new files are copied at: the layout's once it holds regions.
float layoutImportRate(const XAudioCDLayout& layout) {
  // An empty layout has no rate to match yet, so it gives 0, the value the editor's imports pass
  // too. With regions at 44100 in place, the next file is imported at 44100.
  return layout.numOfAudioCDRegions() != 0 ? float(layout.audioCDSampleRate()) : 0.0f;
}

// Reads the CD text of the single tracks from a file's own chunk. A missing chunk, one of another
// kind, or one without track info gives an empty list.
std::vector<Ref<XAudioCDTextRecord>> trackRecords(const CfRef& chunk) {
  std::vector<Ref<XAudioCDTextRecord>> records;
  auto* app = dynamic_cast<XAppSpecificChunk*>(chunk.get());
  if (!app || !app->discImageTrackInfoArray()) return records;
  const CfArray& list = *app->discImageTrackInfoArray();
  // No entry is left out, because placeOnAudioCDLayout pairs records and regions by position.
  // Dropping one would shift the text of the tracks after it.
  for (size_t i = 0; i < list.count(); ++i)
    records.push_back(Ref<XAudioCDTextRecord>::retain(dynamic_cast<XAudioCDTextRecord*>(list.objectAt(i))));
  return records;
}

}  // namespace

// ---------------------------------------------------------------------------
// The audio editor

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioEditorByURL(const CfURL* url) {
  // Every failure inside is thrown and ends as an empty reference plus a log line, so callers need
  // to test only the result.
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrAsrt);
    Ref<CfURL> copy = importAudioFileIntoProject(url, 0.0f, nullptr);
    ThrowIfNil(copy.get());
    // The item is looked up by the project's copy, not by the URL passed in, so this can't come
    // before the import.
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByImportedURL(copy.get());
    ThrowIfNil(item.get());
    // The notification goes out only when the editor took the file, while the item is returned for
    // the import alone.
    if (handToAudioEditor(item)) post(kXAudioDocsListControllerLoadOnAudioEditor, item.get());
    return item;
  } catch (const CXException& e) {
    logFailure("loadAudioFileIntoAudioEditorByURL:", e.GetCode());
    return {};
  }
}

OSStatus XAudioDocsListController::loadItemIntoAudioFileEditor(const Ref<XAudioDocsListAudioFileItem>& item) {
  try {
    ThrowIfNil(item.get());
    ThrowIf(!checkIfAudioFileItemIsValid(item.get()), kCXErrParam);
    // Items made elsewhere (the editor's drops) join the list first.
    if (!isAudioFileItemOnList(item.get())) addAudioFileItem(item);
    // An item that already has its copy in the project is not imported again. The rate 0 asks for
    // no particular sample rate.
    if (!item->importedIntoProject()) {
      const OSStatus s = importAudioFileItemIntoProject(item, 0.0f, nullptr);
      // Thrown with the import's own status, so the caller gets that code back and a cancel stays
      // out of the log.
      ThrowIf(s != 0, s);
    }
    ThrowIfNil(item->currentURL().get());
    if (handToAudioEditor(item)) post(kXAudioDocsListControllerLoadOnAudioEditor, item.get());
    return 0;
  } catch (const CXException& e) {
    logFailure("loadItemIntoAudioFileEditor:", e.GetCode());
    return e.GetCode();
  }
}

bool XAudioDocsListController::handToAudioEditor(const Ref<XAudioDocsListAudioFileItem>& item) {
  // A registered loader stands in for the project's own editor model.
  if (audioEditorLoader_) return audioEditorLoader_->loadAudioFileItemIntoAudioEditor(item) == 0;
  // Without a loader the editor gets the file's URL rather than the item. No editor, no item or a
  // nonzero status all count as not loaded. When a loader is registered its answer is final and
  // this part isn't reached.
  Ref<XAudioFileEditor> editor = audioFileEditor();
  return editor && item && editor->loadAudioFileItemIntoAudioEditor(item->currentURL()) == 0;
}

// ---------------------------------------------------------------------------
// The selected items

OSStatus XAudioDocsListController::loadSelectedAudioFileItemsIntoAudioFileEditor() {
  return loadSelectedAudioFileItems(
      [this](const Ref<XAudioDocsListAudioFileItem>& i) { loadItemIntoAudioFileEditor(i); });
}

OSStatus XAudioDocsListController::loadSelectedAudioFileItemsIntoBatchProcessor() {
  return loadSelectedAudioFileItems(
      [this](const Ref<XAudioDocsListAudioFileItem>& i) { loadItemIntoBatchProcessor(i); });
}

OSStatus XAudioDocsListController::loadSelectedAudioFileItemsIntoAudioCDLayout() {
  return loadSelectedAudioFileItems(
      [this](const Ref<XAudioDocsListAudioFileItem>& i) { loadItemIntoAudioCDLayout(i); });
}

// Runs one load function over the selected audio files. The lambdas drop the status of each load,
// so a file that fails doesn't stop the next.
OSStatus XAudioDocsListController::loadSelectedAudioFileItems(
    const std::function<void(const Ref<XAudioDocsListAudioFileItem>&)>& load) {
  XOutlineViewListOutline* outline = outlineTable();
  // Row numbers are remembered, not items, and must be read before the first load changes the
  // outline.
  const std::vector<int64_t> rows = outline ? outline->selectedRowIndexes() : std::vector<int64_t>();
  // The selected items are fetched once, before the loop, so changes to the selection during
  // loading don't affect which files are loaded.
  for (const auto& i : selectedItemsByType(4))
    if (auto* file = dynamic_cast<XAudioDocsListAudioFileItem*>(i.get()))
      load(Ref<XAudioDocsListAudioFileItem>::retain(file));
  // Loading may have changed the outline; the person's selection stays.
  if (XOutlineViewListOutline* now = outlineTable()) now->selectRowIndexes(rows);
  // Zero whatever became of the single files; their failures are logged or shown by the load
  // functions themselves.
  return 0;
}

// ---------------------------------------------------------------------------
// The CD layout

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url) {
  // The cast picks the overload with the stop pointer, as there is also a form that takes a plain
  // bool in that place.
  return loadAudioFileIntoAudioCDLayoutByURL(url, static_cast<bool*>(nullptr), -1);
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url,
                                                                                               bool* stop) {
  return loadAudioFileIntoAudioCDLayoutByURL(url, stop, -1);
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url,
                                                                                               bool* stop,
                                                                                               int64_t index) {
  // The shorter forms end here with their defaults: no selection, which stands for the whole file,
  // and no text record, which lets the records in the file's own chunk be used.
  return loadAudioFileIntoAudioCDLayoutByURL(url, stop, index, -1, nullptr, nullptr);
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(
    const CfURL* url, bool* stop, int64_t index, int32_t preGap, const XAudioSelection* selection,
    const XAudioCDTextRecord* cdTextRecord) {
  // The item is filled in just before a successful return, so it stays empty after any failure.
  Ref<XAudioDocsListAudioFileItem> item;
  loadAudioFileIntoAudioCDLayout(url, stop, index, preGap, selection, cdTextRecord, &item);
  return item;
}

// Imports the file, then places it on the layout. stop becomes true when the import fails or the
// layout refuses a region and false on success. It is left alone for a missing file, a missing
// layout or a canceled question, so the caller must give it a starting value.
OSStatus XAudioDocsListController::loadAudioFileIntoAudioCDLayout(const CfURL* url, bool* stop, int64_t index,
                                                                  int32_t preGap, const XAudioSelection* selection,
                                                                  const XAudioCDTextRecord* cdTextRecord,
                                                                  Ref<XAudioDocsListAudioFileItem>* loaded) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrAsrt);
    Ref<XAudioCDLayout> layout = audioCDLayout();
    ThrowIfNil(layout.get());
    // Needed further down for the text records and the length; checking it here ends the call
    // before anything has been imported.
    Ref<XAudioFileFactory> factory = projectAudioFileFactory();
    ThrowIfNil(factory.get());

    Ref<XError> error;
    // The file goes in at the layout's rate because a CD layout holds one rate only. An empty
    // layout sets no condition.
    Ref<CfURL> copy = importAudioFileIntoProject(url, layoutImportRate(*layout), &error);
    // Import failures are shown to the person here and returned directly rather than thrown, so
    // they don't appear in the log as well.
    if (!copy) {
      if (!error)
        showAlert(localized(kCannotLoadText), 0);
      else if (error->code() == kSampleRateConflict)
        showAlert(localized(kLayoutRateText), kSampleRateConflict);
      else
        showAlert(error->localizedDescription(), kSampleRateConflict);
      if (stop) *stop = true;
      return error ? error->code() : kCXErrIErr;
    }

    std::vector<Ref<XAudioCDTextRecord>> chunkRecords;
    // The text records are read from the original file, and only if the caller brought no record
    // of its own.
    if (!cdTextRecord) chunkRecords = trackRecords(factory->loadBREVv4AppSpecificChunk(url));
    const uint64_t length = factory->audioFileLength(copy.get());
    // The alert doesn't end the load. Regions of length zero are skipped during placing, and if
    // that leaves nothing, the file is refused there.
    if (length == 0) showAlert(localized("Sorry, this audio file is empty."), 0);

    // The track is named after the file the person chose, while the audio comes from the project's
    // copy.
    CDLayoutPlacement placement{copy,         index,
                                preGap,       selection,
                                cdTextRecord, CfString::fromUTF8(XFileUtilities::fileName(url)),
                                length,       std::move(chunkRecords)};
    Ref<XError> layoutError;
    const OSStatus s = placeOnAudioCDLayout(*layout, placement, &layoutError);
    // Both a refusal and a canceled regions question leave through here; the handler below tells
    // them apart by their code.
    ThrowIf(s != 0, s);
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByImportedURL(copy.get());
    post(kXAudioDocsListControllerLoadOnAudioCDLayout, item.get());
    if (stop) *stop = false;
    if (loaded) *loaded = item;
    return 0;
  } catch (const CXException& e) {
    // Only a refusal stops a batch. The person has already seen its alert, so no second one is
    // shown.
    if (e.GetCode() == kCXErrCDLayoutRefused && stop) *stop = true;
    logFailure("loadAudioFileIntoAudioCDLayoutByURL:stop:index:preGap:audioSelection:cdTextRecord:", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDocsListController::loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item) {
  return loadItemIntoAudioCDLayout(item, nullptr, -1);
}

OSStatus XAudioDocsListController::loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop,
                                                             int64_t index) {
  return loadItemIntoAudioCDLayout(item, stop, index, -1, nullptr, nullptr);
}

// The same steps as the URL form, for an item of the list. stop follows the same rule: true after
// a failed import or a refusal, false on success, otherwise unchanged.
OSStatus XAudioDocsListController::loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop,
                                                             int64_t index, int32_t preGap,
                                                             const XAudioSelection* selection,
                                                             const XAudioCDTextRecord* cdTextRecord) {
  try {
    ThrowIfNil(item.get());
    ThrowIf(!checkIfAudioFileItemIsValid(item.get()), kCXErrParam);
    Ref<XAudioCDLayout> layout = audioCDLayout();
    ThrowIfNil(layout.get());
    Ref<XAudioFileFactory> factory = projectAudioFileFactory();
    ThrowIfNil(factory.get());
    // A new file is copied at the layout's rate; one imported at another
    // rate is refused as the URL form refuses it.
    {
      Ref<XError> error;
      // Called even for items that already have a copy, unlike in loadItemIntoAudioFileEditor,
      // because the rate has to be compared with the layout's each time.
      const OSStatus s = importAudioFileItemIntoProject(item, layoutImportRate(*layout), &error);
      if (s != 0) {
        if (s == kSampleRateConflict)
          showAlert(localized(kLayoutRateText), kSampleRateConflict);
        else if (error)
          showAlert(error->localizedDescription(), kSampleRateConflict);
        else
          showAlert(localized(kCannotLoadText), s);
        if (stop) *stop = true;
        return s;
      }
    }
    Ref<CfURL> file = item->currentURL();
    // The record list is left empty here, so the CD text can come only from cdTextRecord. Without
    // a file the length is 0 and the placement isn't used.
    CDLayoutPlacement placement{file,
                                index,
                                preGap,
                                selection,
                                cdTextRecord,
                                item->nameString(),
                                file ? factory->audioFileLength(file.get()) : 0,
                                {}};
    Ref<XError> layoutError;
    // A missing file is treated as a refusal without asking the layout.
    const OSStatus s = file ? placeOnAudioCDLayout(*layout, placement, &layoutError) : kCXErrCDLayoutRefused;
    // placeOnAudioCDLayout shows its own alert when it refuses. Only the missing file, which never
    // got there, needs one here.
    if (s == kCXErrCDLayoutRefused && !file) refusedOnAudioCDLayout(nullptr);
    if (s == kCXErrCDLayoutRefused) {
      if (stop) *stop = true;
      // Nothing placed is never a completed load, error code or not.
      return layoutError && layoutError->code() != 0 ? layoutError->code() : kCXErrIErr;
    }
    ThrowIf(s != 0, s);
    post(kXAudioDocsListControllerLoadOnAudioCDLayout, item.get());
    if (stop) *stop = false;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController loadItemIntoAudioCDLayout", e.GetCode());
    return e.GetCode();
  }
}

// The one place that tells the person about a refusal. Without an error from the layout a general
// sentence is shown.
void XAudioDocsListController::refusedOnAudioCDLayout(const XError* layoutError) {
  const std::string message = layoutError ? layoutError->localizedDescription()
                                          : localized("Sorry, it was not possible to complete the operation.");
  docslistalerts::ask(message, "", {"OK"});
}

// Turns one file into one or more CD tracks. Returns 0 if at least one region was placed and none
// refused, kCXErrUserCanceled if the person backed out of the question, and kCXErrCDLayoutRefused
// after showing the alert otherwise.
OSStatus XAudioDocsListController::placeOnAudioCDLayout(XAudioCDLayout& layout, const CDLayoutPlacement& p,
                                                        Ref<XError>* layoutError) {
  Ref<XAudioFileFactory> factory = projectAudioFileFactory();
  // The file's name titles its region and track, without the extension.
  const Ref<CfString> title = p.fallbackName
                                  ? CfString::fromUTF8(XFileUtilities::nameDeletingExtension(p.fallbackName->toUTF8()))
                                  : p.fallbackName;
  // The fallback track: the caller's selection if there is one, else the file from 0 to its full
  // length. It is used when the file stores no regions or the person answers No.
  Ref<XAudioRegion> whole =
      p.selection ? XAudioRegion::initWithSelection(p.selection, title) : makeRef<XAudioRegion>(-1, 0, p.length, title);
  std::vector<Ref<XAudioRegion>> regions;
  if (Ref<CfArray> stored = factory ? factory->regionsList(p.file.get()) : Ref<CfArray>())
    for (size_t i = 0; i < stored->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(stored->objectAt(i))) regions.push_back(Ref<XAudioRegion>::retain(r));
  // Chunk records go with the tracks by position, so the first one also serves a file without
  // stored regions.
  bool useChunkRecords = !p.chunkRecords.empty();
  if (regions.empty()) {
    regions = {whole};
  } else {
    const size_t n = regions.size();
    const std::string message =
        n == 1 ? std::string(
                     "This audio file contains an audio region. Do you wish to create a CD-Track using this "
                     "audio region?")
               : "This audio file contains " + std::to_string(n) +
                     " audio regions. Do you wish to create a CD-Track for each audio region?";
    const int answer = docslistalerts::ask(
        message, localized("Choose NO to create only one CD-Track which uses the entire audio file."),
        {"Yes", "Cancel", "No"});
    // Canceling returns before anything has been placed and without the refusal alert.
    if (answer == kAlertSecondButtonReturn) return kCXErrUserCanceled;
    if (answer == kAlertThirdButtonReturn) {
      // With the whole file as one track, records meant for its parts no longer fit, so the
      // caller's record, if any, is used.
      regions = {whole};
      useChunkRecords = false;
    }
  }

  int64_t index = p.index;
  size_t added = 0;
  bool refused = false;
  // Ends at the first refusal. Regions placed before it stay on the layout, although the file as a
  // whole is then reported as refused.
  for (size_t k = 0; k < regions.size() && !refused; ++k) {
    const XAudioCDTextRecord* record = p.cdTextRecord;
    // Paired by k, which counts skipped regions too. With three regions of which the second is
    // empty, the third still gets record 2.
    if (useChunkRecords && k < p.chunkRecords.size()) record = p.chunkRecords[k].get();
    const XAudioRegion& r = *regions[k];
    // An empty region makes no track and takes no position: with index 4 and an empty second of
    // three regions, the first goes to 4 and the third to 5.
    if (r.length() == 0) continue;
    bool ok = false;
    if (index >= 0) {
      ok =
          layout.insertAudioCDRegionByURL(p.file.get(), index, p.preGap, &r, r.regionName(), true, record, layoutError);
      // Moving on keeps the tracks in the file's order; inserting each at the same index would
      // reverse them. Appending needs no count.
      ++index;
    } else {
      ok = layout.appendAudioCDRegionByURL(p.file.get(), p.preGap, &r, r.regionName(), true, record, layoutError);
    }
    if (ok)
      ++added;
    else
      refused = true;
  }
  // A file whose regions were all empty ends below as well: nothing was refused, but nothing was
  // placed either.
  if (added != 0 && !refused) return 0;
  refusedOnAudioCDLayout(layoutError ? layoutError->get() : nullptr);
  return kCXErrCDLayoutRefused;
}

// The players' form: a status.
OSStatus XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool, int64_t index,
                                                                       int64_t preGap, const XAudioSelection* selection,
                                                                       const XAudioCDTextRecord* cdTextRecord) {
  // The flag is ignored, and neither a stop signal nor the item goes back to the caller. The
  // pre-gap is narrowed to 32 bits on the way.
  return loadAudioFileIntoAudioCDLayout(url, nullptr, index, int32_t(preGap), selection, cdTextRecord, nullptr);
}

// ---------------------------------------------------------------------------
// Regions or markers as CD tracks

Ref<CfURL> XAudioDocsListController::projectFileForSplit(const CfURL* url) {
  // The file may be known by its project copy, be new to the list, or be listed under its source
  // URL, and the three lookups try these in turn. Failures are thrown, so the caller needs a try
  // block, as splitIntoAudioCDLayout has.
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemByImportedURL(url);
  if (!item) item = addAudioFile(url);
  if (!item) item = audioFileItemByURL(url);
  ThrowIfNil(item.get());
  Ref<CfURL> file = item->importedIntoProject() ? item->currentURL() : importAudioFileIntoProject(url);
  ThrowIfNil(file.get());
  return file;
}

// The common part of the two commands below, which pass the layout's method and a name for the
// error report.
OSStatus XAudioDocsListController::splitIntoAudioCDLayout(const CfURL* url, const char* operation,
                                                          OSStatus (XAudioCDLayout::*split)(const CfURL*)) {
  try {
    // The file is settled before the view changes, so a failure here leaves the person where they
    // were.
    Ref<CfURL> file = projectFileForSplit(url);
    if (Ref<XAudioProjectDocument> project = audioProject()) project->switchProjectMainView(2);
    Ref<XAudioCDLayout> layout = audioCDLayout();
    ThrowIfNil(layout.get());
    const OSStatus s = ((*layout).*split)(file.get());
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError(std::string("XAudioDocsListController ") + operation, e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioDocsListController::audioFileRegionsToAudioCDLayout(const CfURL* url) {
  return splitIntoAudioCDLayout(url, "audioFileRegionsToAudioCDLayout",
                                &XAudioCDLayout::audioFileRegionsToAudioCDLayout);
}

OSStatus XAudioDocsListController::audioFileMarkersToAudioCDLayout(const CfURL* url) {
  return splitIntoAudioCDLayout(url, "audioFileMarkersToAudioCDLayout",
                                &XAudioCDLayout::audioFileMarkersToAudioCDLayout);
}

// ---------------------------------------------------------------------------
// The list's own drag; the editor's lifetime

Ref<CfArray> XAudioDocsListController::currentlyDraggedObjects() const {
  // Never null, so callers such as outlineViewAcceptDrop can count without a check. When there is
  // no drag, the empty array is a new one each time and changes to it are not kept.
  return currentlyDraggedObjects_ ? currentlyDraggedObjects_ : CfArray::make();
}

void XAudioDocsListController::setCurrentlyDraggedObjects(const Ref<CfArray>& items) {
  // The array is shared with the caller rather than copied, one more reason for the drop code to
  // make its own copy.
  currentlyDraggedObjects_ = items;
}

void XAudioDocsListController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  // The editor is kept by the first child under the root of type 6. If the root or that child is
  // missing, the call does nothing.
  Ref<XOutlineViewRootItem> root = rootItemByType(6);
  auto* item = root && !root->children().empty()
                   ? dynamic_cast<XAudioDocsListAudioEditorItem*>(root->children().front().get())
                   : nullptr;
  if (!item) return;
  item->setAudioFileEditor(editor);
  // The editor gets the list in return, so the two know each other. Passing null only clears the
  // item.
  if (editor) editor->setDocsListController(Ref<XAudioDocsListController>::retain(this));
}

void XAudioDocsListController::closeAudioFileEditor() {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor) return;
  // Playback is stopped while the editor is still whole; after dispose it would be too late to ask
  // for it.
  editor->doStop();
  editor->dispose();
}

// ---------------------------------------------------------------------------
// Append or insert

void XAudioDocsListController::addAudioRegionToAudioCDLayoutFromFile(const XAudioDocsListMenuEntry* sender) {
  // The entry is copied: the sheet may end after the menu that owned it is gone.
  const bool hasEntry = sender != nullptr;
  const XAudioDocsListMenuEntry entry = hasEntry ? *sender : XAudioDocsListMenuEntry{};
  Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
  // The choice is read when this runs, not when it is made, so it picks up what the person has
  // just set in the dialog. With an entry the chosen file is loaded; without one openAudioFile is
  // called with the same selector.
  auto load = [self, hasEntry, entry] {
    const int64_t selectorID = XAudioCDImportCustomDLG::userChoice() == XAudioCDImportCustomDLG::kAppend
                                   ? kAddRegionToAudioCDLayoutSelectorID
                                   : kInsertIntoAudioCDLayoutSelectorID;
    if (hasEntry)
      self->loadAudioFileByMenuItemCmd(&entry, selectorID);
    else
      self->openAudioFile(CfRef::retain(self.get()), selectorID);
  };
  try {
    // When the dialog is turned off, the stored choice applies at once. Returning here also comes
    // before the plug-in windows are hidden, so they need no showing again.
    if (XAudioCDImportCustomDLG::doNotShowAgain()) return load();
    Ref<XAudioCDImportCustomDLG> dialog = XAudioCDImportCustomDLG::create();
    ThrowIfNil(dialog.get());
    // The controller holds the dialog while the sheet is open; the handler clears this when it
    // ends.
    audioCDImportCustomDLG_ = dialog;
    dialog->setOwnerWindow({});
    // Hidden while the sheet is up and shown again by the handler, whichever button ended it.
    hideAllPluginsWindows(true);
    dialog->beginSheet([self, dialog, load](int response) {
      // The sheet goes away first, because loading may bring up alerts and questions of its own.
      // The dialog is released after the load, which still reads its choice.
      dialog->orderOut();
      if (response == kAlertFirstButtonReturn) load();
      self->setAudioCDImportCustomDLG({});
      self->hideAllPluginsWindows(false);
    });
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController addAudioRegionToAudioCDLayoutFromFile", e.GetCode());
  }
}
