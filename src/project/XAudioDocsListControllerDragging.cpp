// Drops on the documents outline: which drops it takes, and the work they
// start once the drag has ended.

#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

// The answers of outlineViewValidateDrop: refuse the drop, copy the files to the target, or move
// rows within the list.
constexpr int32_t kDragNone = 0;
constexpr int32_t kDragCopy = 1;
constexpr int32_t kDragMove = 16;

constexpr const char kPromisedFileContentType[] = "com.apple.pasteboard.promised-file-content-type";
constexpr const char kPromisedFileURLType[] = "com.apple.pasteboard.promised-file-url";

// The type of a root, or of a module's own item; -1 for anything else.
int32_t rowType(const XAudioDocsListController& list, const CfObject* item) {
  if (auto* r = dynamic_cast<const XOutlineViewRootItem*>(item)) return r->type();
  return list.itemType(item);
}

// These rows take a drop on themselves, to load files into the module, but not between their
// children.
bool isModuleType(int32_t type) {
  return type == kXAudioDocsListAudioCDLayoutType || type == kXAudioDocsListAudioEditorType ||
         type == kXAudioDocsListBatchProcessorType;
}

// rowType gives the same kind of answer for a root and for an item below it, so code that means
// the root alone has to ask this too. A null item, the empty area of the outline, is not a root.
bool isRoot(const CfObject* item) { return dynamic_cast<const XOutlineViewRootItem*>(item) != nullptr; }

// Takes the audio files out of a mixed selection, in their order. The result holds its own
// references, so the items outlive the array they came from. A null array gives an empty list.
std::vector<Ref<XAudioDocsListAudioFileItem>> audioFileItemsOf(const Ref<CfArray>& items) {
  std::vector<Ref<XAudioDocsListAudioFileItem>> out;
  for (size_t i = 0; items && i < items->count(); ++i)
    if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(items->objectAt(i)))
      out.push_back(Ref<XAudioDocsListAudioFileItem>::retain(f));
  return out;
}

}  // namespace

std::vector<std::string> XAudioDocsListController::pasteboardAcceptableTypes() {
  return {"text/uri-list", "public.audio", kPromisedFileContentType, kAudioDocsListAudioFileItemPasteboardType,
          kPromisedFileURLType};
}

// Keeps the URLs that are local, point to a regular file and conform to at least one of the
// factory's audio types. The order of the drop is kept; folders, remote URLs and other files fall
// out silently.
std::vector<Ref<CfURL>> XAudioDocsListController::acceptableURLsFromPasteboard(const QMimeData* data) {
  std::vector<Ref<CfURL>> out;
  if (!data || !data->hasUrls()) return out;
  Ref<CfArray> utis = XAudioFileFactory::audioFileUTIsArray();
  for (const QUrl& u : data->urls()) {
    if (!u.isLocalFile()) continue;
    Ref<CfURL> url = CfURL::fromFilePath(u.toLocalFile().toStdString());
    std::error_code ec;
    // The form with an error code returns false instead of throwing, so a file that is gone or
    // can't be reached is skipped and the others still go through.
    if (!url || !std::filesystem::is_regular_file(url->path(), ec)) continue;
    bool audio = false;
    // The search ends at the first type that fits. Without a type list no file is accepted.
    for (size_t i = 0; utis && i < utis->count() && !audio; ++i)
      if (auto* t = dynamic_cast<CfString*>(utis->objectAt(i)))
        audio = XFileUtilities::fileConformsToType(url.get(), t->toUTF8());
    if (audio) out.push_back(url);
  }
  return out;
}

bool XAudioDocsListController::containsAcceptableURLsFromPasteboard(const QMimeData* data) {
  if (!data) return false;
  // List items and promised files are accepted by their format alone, before the disk is looked
  // at. Other drops need at least one file that passes the filter.
  if (data->hasFormat(kAudioDocsListAudioFileItemPasteboardType) || data->hasFormat(kPromisedFileURLType)) return true;
  return !acceptableURLsFromPasteboard(data).empty();
}

int32_t XAudioDocsListController::outlineViewValidateDrop(const QMimeData* data, bool fromOutline, const CfObject* item,
                                                          int64_t childIndex) const {
  // Either copy or none, so the places below that return it still refuse a drop without usable
  // content.
  const int32_t copy = containsAcceptableURLsFromPasteboard(data) ? kDragCopy : kDragNone;
  const int32_t type = rowType(*this, item);
  const bool moduleRow = isModuleType(type);
  const bool audioFilesRoot = isRoot(item) && type == kXAudioDocsListAudioFilesType;
  // For the list's own rows, index -1 means on the target itself and 0 or more means between its
  // children. On a module row the drag loads files; between the children of the audio files root
  // it reorders them. Onto the root itself it is refused.
  if (fromOutline) {
    if (moduleRow && childIndex == -1) return copy;
    if (audioFilesRoot && childIndex >= 0) return kDragMove;
    return kDragNone;
  }
  // Drops from outside may also land on the empty area, or anywhere on the audio files root, where
  // the index later decides the position of the new files.
  if (!item && childIndex == -1) return copy;
  if (moduleRow && childIndex == -1) return copy;
  if (audioFilesRoot) return copy;
  return kDragNone;
}

// Chooses the work by the target and returns at once. Loads and inserts start from a timer after
// the drag has ended; only reordering runs right here. True therefore means the drop was taken,
// not that the files were loaded.
bool XAudioDocsListController::outlineViewAcceptDrop(const XAudioDocsListDragInfo& info, const CfObject* item,
                                                     int64_t childIndex) {
  const int32_t type = rowType(*this, item);
  // The timers fire after this call has returned, so the controller and the target are held by
  // references that the lambdas copy.
  Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
  Ref<CfObject> target = Ref<CfObject>::retain(const_cast<CfObject*>(item));
  // Copies the dragged items into an array of the controller's own, since the list's drag may be
  // over, or another begun, when the timer fires. A drop from outside leaves it null, which makes
  // the load functions turn to the URLs in info.
  auto keepDragged = [this] {
    Ref<CfArray> dragged = currentlyDraggedObjects();
    tempDraggedObjects_ = {};
    if (!dragged->count()) return;
    tempDraggedObjects_ = CfArray::make();
    for (size_t i = 0; i < dragged->count(); ++i)
      tempDraggedObjects_->appendObject(CfRef::retain(dragged->objectAt(i)));
  };
  using Load = void (XAudioDocsListController::*)(const XAudioDocsListDragInfo&, const CfObject*);
  Load load = nullptr;
  if (type == kXAudioDocsListAudioCDLayoutType)
    load = &XAudioDocsListController::performAudioCDLayoutLoadWithDragInfo;
  else if (type == kXAudioDocsListBatchProcessorType)
    load = &XAudioDocsListController::performBatchProcessorLoadWithDragInfo;
  else if (type == kXAudioDocsListAudioEditorType)
    load = &XAudioDocsListController::performAudioEditorLoadWithDragInfo;
  // A module type on either the root or its item leads here. The dragged items must be saved
  // before the timer is set, because the load reads them from tempDraggedObjects_.
  if (load) {
    keepDragged();
    QTimer::singleShot(10, [self, info, target, load] { ((*self).*load)(info, target.get()); });
  } else if (isRoot(item) && type == kXAudioDocsListAudioFilesType && info.fromOutline) {
    // Reordering works on the saved copy as well, so a change to the current drag can't disturb
    // the loop.
    keepDragged();
    performDragReorderWithDragInfo(info, childIndex);
  } else if ((isRoot(item) && type == kXAudioDocsListAudioFilesType) || (!item && !info.fromOutline)) {
    // A delay of zero still waits for the event loop, so the import and its possible alerts don't
    // run inside the drop.
    QTimer::singleShot(0, [self, info, target, childIndex] {
      self->performAudioFileInsertWithDragInfo(info, target.get(), childIndex);
    });
  }
  return true;
}

Ref<CfArray> XAudioDocsListController::tempDraggedObjects() const { return tempDraggedObjects_; }

// Puts the dragged files at destIndex in the order they were dragged. d goes up only after an item
// came from below it: rows 2 and 3 dropped at 0 are sent to 0 and 1, while rows 0 and 1 dropped at
// 4 are both sent to 4.
void XAudioDocsListController::performDragReorderWithDragInfo(const XAudioDocsListDragInfo&, int64_t destIndex) {
  try {
    int64_t d = destIndex;
    for (const Ref<XAudioDocsListAudioFileItem>& item : audioFileItemsOf(tempDraggedObjects_)) {
      const int64_t s = audioFileItemIndex(item.get());
      // An item that has left the list since the drag began is passed over and d stays put, so it
      // leaves no gap.
      if (s == kNotFound) continue;
      reorderAudioFileItem(item.get(), d);
      if (s > d) ++d;
    }
  } catch (const CXException& e) {
    ReportError("performDragReorderWithDragInfo", e.status());
  }
}

// Takes the files from the first source that applies: a waveform drag, which its own callback
// completes, then the saved list items, then the URLs of an outside drop. The CD layout and batch
// processor versions follow the same order.
void XAudioDocsListController::performAudioEditorLoadWithDragInfo(const XAudioDocsListDragInfo& info,
                                                                  const CfObject* item) {
  try {
    // The target is checked again because this runs from a timer, apart from the call that chose
    // it.
    if (rowType(*this, item) != kXAudioDocsListAudioEditorType) return;
    if (Ref<XAudioProjectDocument> p = audioProject()) p->switchProjectMainView(1);
    if (info.waveformAcceptedDrag) {
      // The callback gets the number of the main view just switched to, and nothing is loaded
      // here.
      info.waveformAcceptedDrag(1);
    } else if (tempDraggedObjects_ && tempDraggedObjects_->count()) {
      SystemLog("Using _tempDraggedObjects to load files into Audio Editor");
      bool loaded = false;
      for (const Ref<XAudioDocsListAudioFileItem>& f : audioFileItemsOf(tempDraggedObjects_))
        if (loadItemIntoAudioFileEditor(f) == 0) loaded = true;
      // Follows the posts that loadItemIntoAudioFileEditor makes for single items: one more,
      // without an item, after the whole batch.
      if (loaded) post(kXAudioDocsListControllerLoadOnAudioEditor, nullptr);
    } else {
      bool loaded = false;
      for (const Ref<CfURL>& url : info.urls) loaded = static_cast<bool>(loadAudioFileIntoAudioEditorByURL(url.get()));
      if (loaded) post(kXAudioDocsListControllerLoadOnAudioEditor, nullptr);
    }
  } catch (const CXException& e) {
    ReportError("performAudioEditorLoadWithDragInfo", e.status());
  }
  // Stands after the try block so that a reported exception also releases the saved items.
  tempDraggedObjects_ = {};
}

void XAudioDocsListController::performAudioCDLayoutLoadWithDragInfo(const XAudioDocsListDragInfo& info,
                                                                    const CfObject* item) {
  try {
    if (rowType(*this, item) != kXAudioDocsListAudioCDLayoutType) return;
    if (Ref<XAudioProjectDocument> p = audioProject()) p->switchProjectMainView(2);
    if (info.waveformAcceptedDrag) {
      info.waveformAcceptedDrag(2);
    } else if (tempDraggedObjects_ && tempDraggedObjects_->count()) {
      SystemLog("Using _tempDraggedObjects to load files into AudioCDLayout");
      bool stop = false;
      // Files are appended one by one in drag order. A failed import or a refused region sets
      // stop, which spares the person the same alert for each remaining file. Canceling the
      // question about a file's regions leaves stop false, so the next file still gets its turn.
      for (const Ref<XAudioDocsListAudioFileItem>& f : audioFileItemsOf(tempDraggedObjects_)) {
        loadItemIntoAudioCDLayout(f, &stop, -1);
        post(kXAudioDocsListControllerLoadOnAudioCDLayout, nullptr);
        if (stop) break;
      }
    } else {
      bool stop = false;
      for (const Ref<CfURL>& url : info.urls) {
        loadAudioFileIntoAudioCDLayoutByURL(url.get(), &stop);
        post(kXAudioDocsListControllerLoadOnAudioCDLayout, nullptr);
        if (stop) break;
      }
    }
  } catch (const CXException& e) {
    ReportError("performAudioCDLayoutLoadWithDragInfo", e.status());
  }
  tempDraggedObjects_ = {};
}

void XAudioDocsListController::performBatchProcessorLoadWithDragInfo(const XAudioDocsListDragInfo& info,
                                                                     const CfObject* item) {
  try {
    if (rowType(*this, item) != kXAudioDocsListBatchProcessorType) return;
    if (Ref<XAudioProjectDocument> p = audioProject()) p->switchProjectMainView(3);
    if (info.waveformAcceptedDrag) {
      info.waveformAcceptedDrag(3);
    } else if (tempDraggedObjects_ && tempDraggedObjects_->count()) {
      SystemLog("Using _tempDraggedObjects to load files into BatchProcessor");
      for (const Ref<XAudioDocsListAudioFileItem>& f : audioFileItemsOf(tempDraggedObjects_)) {
        // Here the status decides: the first error ends the batch, and the files loaded before it
        // stay.
        const OSStatus err = loadItemIntoBatchProcessor(f);
        post(kXAudioDocsListControllerLoadOnBatchProcessor, nullptr);
        if (err != 0) break;
      }
    } else {
      Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
      // Each URL gets its own timer call, so the files load one at a time from the event loop and
      // a failed one doesn't hold back the others. The lambdas own what they use, as info is gone
      // by then.
      for (const Ref<CfURL>& url : info.urls)
        QTimer::singleShot(0, [self, url] {
          self->loadAudioFileIntoBatchProcessorByURL(url.get());
          self->post(kXAudioDocsListControllerLoadOnBatchProcessor, nullptr);
        });
    }
  } catch (const CXException& e) {
    ReportError("performBatchProcessorLoadWithDragInfo", e.status());
  }
  tempDraggedObjects_ = {};
}

void XAudioDocsListController::performAudioFileInsertWithDragInfo(const XAudioDocsListDragInfo& info,
                                                                  const CfObject* item, int64_t childIndex) {
  try {
    // A null item is the empty area of the outline, which takes new files just as the audio files
    // root does.
    if (item && !(isRoot(item) && rowType(*this, item) == kXAudioDocsListAudioFilesType)) return;
    if (info.waveformAcceptedDrag) {
      info.waveformAcceptedDrag(kLoadIntoProjectOnlySelectorID);
      return;
    }
    Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
    // At 0 or more, the index moves on with each file added: three files dropped at 2 go to 2, 3
    // and 4, and one that can't be added uses up no position. A negative index is passed on
    // unchanged for all of them.
    int64_t i = childIndex;
    for (const Ref<CfURL>& url : info.urls) {
      Ref<XAudioDocsListAudioFileItem> added = insertAudioFile(url.get(), i);
      if (!added) continue;
      // Copied now, so a change of the setting before the timer fires doesn't redirect this file.
      const int64_t loadTarget = newAudioLoadSelectorID_;
      // The range check carries the last branch of the lambda, which takes any value that is
      // neither editor nor CD layout as the batch processor. A selector outside the range just
      // leaves the file in the list.
      if (loadTarget >= kLoadAlsoIntoAudioEditorSelectorID && loadTarget <= kLoadAlsoIntoBatchProcessorSelectorID)
        QTimer::singleShot(0, [self, added, loadTarget] {
          if (loadTarget == kLoadAlsoIntoAudioEditorSelectorID)
            self->loadItemIntoAudioFileEditor(added);
          else if (loadTarget == kLoadAlsoIntoAudioCDLayoutSelectorID)
            self->loadItemIntoAudioCDLayout(added);
          else
            self->loadItemIntoBatchProcessor(added);
        });
      if (i >= 0) ++i;
    }
  } catch (const CXException& e) {
    ReportError("performAudioFileInsertWithDragInfo", e.status());
  }
}
