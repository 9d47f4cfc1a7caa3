// The batch processor's undo steps (file table, one slot or the chain,
// destination settings, or the whole state) and its project entry.
#include <algorithm>

#include "audiofile/XUndoStateValues.h"
#include "batch/XBatchProcessor.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// These names key both the undo dictionaries and the project entry. The code that writes a key and
// the code that reads it share the constant, so changing a string would also leave the entries of
// saved projects unread.
constexpr const char kItemIndexKey[] = "itemIndex";
constexpr const char kEditorIndexKey[] = "currentFuncEditorViewIndex";
constexpr const char kItemDataKey[] = "itemData";
constexpr const char kNamesKey[] = "listOfItemNames";
constexpr const char kItemsKey[] = "batchProcessorItemsProjectRestore";
constexpr const char kFuncsKey[] = "funcArrayProjectRestores";
constexpr const char kTypeKey[] = "destAudioFileTypeID";
constexpr const char kBitDepthKey[] = "destAudioFileBitDepth";
constexpr const char kRateKey[] = "destAudioFileSampleRate";
constexpr const char kQualityKey[] = "destAudioFileSrcQuality";
constexpr const char kChannelsKey[] = "destAudioFileNumOfChannels";
constexpr const char kReplaceKey[] = "replaceOrKeepExistingFiles";
constexpr const char kRowNumbersKey[] = "addIDRowNumberToFileNames";
constexpr const char kLoadKey[] = "loadAudioFilesAfterProcessing";
constexpr const char kAIFFChunksKey[] = "saveAIFFExtendedChunks";
constexpr const char kWAVEChunksKey[] = "saveWAVEExtendedChunks";

// Limits for a stored destination rate. They apply to non-zero rates; zero is let through by
// destFormatFrom.
constexpr int64_t kMinDestRate = 8000, kMaxDestRate = 192000;

Ref<CfNumber> integer(int64_t v) { return CfNumber::fromInt64(v); }

// Null when absent; anything but an array is damaged.
CfArray* arrayEntry(const CfDictionary& d, std::string_view key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return nullptr;
  auto* a = dynamic_cast<CfArray*>(o);
  // A wrong type throws instead of passing as absent, so the restore that asked for the array
  // fails and doesn't treat damage as an empty list.
  ThrowIf(!a, kCXErrIErr);
  return a;
}

// Starts the user data of an undo step with its kind, which prepareUndoState and doUndoState later
// branch on. The dictionary is made mutable because prepareUndoState adds the slot data to it
// afterwards.
Ref<CfDictionary> newUserData(int64_t kind) {
  Ref<CfDictionary> u = CfDictionary::make(true);
  u->setObject(kBPUndoDataID, integer(kind));
  return u;
}

// The values the destination format menus offer; anything else is "as the
// source file" (0).
int64_t menuBitDepth(int64_t v) {
  // The value -32 is the 32-bit float entry of the format menu, distinct from 32 for integers. So
  // -32 passes unchanged, while 20 comes back as 0.
  for (int64_t ok : {0, 8, 16, 24, 32, -32})
    if (v == ok) return v;
  return 0;
}

// Accepts 0, 1 and 2; a stored 6 becomes 0.
int64_t menuChannels(int64_t v) { return v >= 0 && v <= 2 ? v : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Recorders

bool XBatchProcessor::prepareFuncPrmUndo(int64_t index, std::string_view undoText) {
  SystemLog("prepareFuncPrmUndo:");
  Ref<CfDictionary> u = newUserData(kUndoFunctions);
  // An index that names no slot is recorded as -1, which prepareUndoState and doFuncPrmUndo take
  // to mean the whole chain. With three slots, for example, index 1 records one slot, while an
  // index without a slot records all three.
  u->setObject(kItemIndexKey, integer(funcItemByIndex(index) ? index : -1));
  u->setObject(kEditorIndexKey, integer(currentFuncEditorViewIndex_));
  setupUndo(undoText, u.get());
  return true;
}

bool XBatchProcessor::prepareFxTableUndo(int64_t index, std::string_view undoText) {
  SystemLog("prepareFxTableUndo:");
  // Shares its kind and index rule with prepareFuncPrmUndo, so both kinds of step are recorded and
  // undone by the same branches.
  Ref<CfDictionary> u = newUserData(kUndoFunctions);
  u->setObject(kItemIndexKey, integer(funcItemByIndex(index) ? index : -1));
  u->setObject(kEditorIndexKey, integer(currentFuncEditorViewIndex_));
  setupUndo(undoText, u.get());
  return true;
}

bool XBatchProcessor::prepareItemsTableUndo(std::string_view undoText) {
  SystemLog("prepareItemsTableUndo:");
  // Only the kind and the editor are noted here. The rows themselves are collected by
  // prepareUndoState.
  Ref<CfDictionary> u = newUserData(kUndoItemsTable);
  u->setObject(kEditorIndexKey, integer(currentFuncEditorViewIndex_));
  setupUndo(undoText, u.get());
  return true;
}

bool XBatchProcessor::prepareExportPrmsUndo(std::string_view undoText) {
  // The kind alone is enough, since prepareUndoState reads the settings from the members when it
  // runs.
  setupUndo(undoText, newUserData(kUndoExportPrms).get());
  return true;
}

// ---------------------------------------------------------------------------
// The parts of a state

Ref<CfArray> XBatchProcessor::itemNamesArray() const {
  // Gives one name for each row, in table order, so that entry i here belongs to entry i of
  // itemRestoresArray. The restores match the two arrays by index.
  Ref<CfArray> names = CfArray::make(true);
  Ref<XAudioDocsListController> list = docsListController();
  for (const auto& item : itemsList_) {
    Ref<CfString> name = list ? list->audioFileItemNameByURL(item->itemURL().get()) : Ref<CfString>();
    if (!name) {
      SystemLogf("[XBatchProcessor] the documents list knows no file for the row \"%s\"",
                 item->itemName() ? item->itemName()->toUTF8().c_str() : "");
      // A placeholder keeps the two arrays the same length; skipping the row would pair every
      // later name with the wrong row data. On a restore the placeholder is looked up like any
      // other name.
      name = CfString::fromUTF8("Unknown");
    }
    names->appendObject(name);
  }
  return names;
}

Ref<CfArray> XBatchProcessor::itemRestoresArray() const {
  Ref<CfArray> rows = CfArray::make(true);
  for (const auto& item : itemsList_) {
    Ref<CfDictionary> d = CfDictionary::make(true);
    // One row that can't describe itself stops the whole recording, so a table with a gap is never
    // stored.
    ThrowIf(!item->prepareProjectRestore(*d, nullptr), kCXErrAsrt);
    rows->appendObject(d);
  }
  return rows;
}

// Stores the slots in processing order, and funcItemsFromRestores rebuilds them in that same
// order. A slot that refuses throws, as a row does in itemRestoresArray.
Ref<CfArray> XBatchProcessor::funcRestoresArray() const {
  Ref<CfArray> madeSlots = CfArray::make(true);
  for (const auto& slot : funcArray_) {
    Ref<CfDictionary> d = CfDictionary::make(true);
    ThrowIf(!slot->prepareProjectRestore(*d, nullptr), kCXErrAsrt);
    madeSlots->appendObject(d);
  }
  return madeSlots;
}

// Writes every key that applyExportPrms reads. The two flags for rows and loading are stored as
// the integers 0 and 1, the two chunk flags as booleans.
void XBatchProcessor::writeExportPrms(CfDictionary& d) const {
  writeDestFormat(d);
  d.setObject(kReplaceKey, integer(replaceOrKeepExistingFiles_));
  d.setObject(kRowNumbersKey, integer(addIDRowNumberToFileNames_ ? 1 : 0));
  d.setObject(kLoadKey, integer(loadAudioFilesAfterProcessing_ ? 1 : 0));
  d.setObject(kAIFFChunksKey, CfBoolean::from(saveAIFFExtendedChunks_));
  d.setObject(kWAVEChunksKey, CfBoolean::from(saveWAVEExtendedChunks_));
}

// Turns stored values into ones the setters may be given, without changing any member. Bit depth
// and channels fall back to 0 when no menu offers them; type and quality are passed on as read.
XBatchProcessor::DestFormat XBatchProcessor::destFormatFrom(const CfDictionary& d) {
  DestFormat f;
  f.type = static_cast<uint32_t>(xundostate::integer(d, kTypeKey));
  f.bitDepth = menuBitDepth(xundostate::integer(d, kBitDepthKey));
  f.rate = xundostate::integer(d, kRateKey);
  // Zero has to skip the clamp, which would turn it into 8000. Otherwise 4000 becomes 8000, 400000
  // becomes 192000 and 44100 stays.
  if (f.rate != 0) f.rate = std::clamp(f.rate, kMinDestRate, kMaxDestRate);
  f.quality = xundostate::integer(d, kQualityKey);
  f.channels = menuChannels(xundostate::integer(d, kChannelsKey));
  return f;
}

// Goes through the public setters, not the members, so a restored format takes the same path as
// one chosen in the panels.
void XBatchProcessor::applyDestFormat(const DestFormat& f) {
  setDestAudioFileTypeID(f.type);
  setDestAudioFileBitDepth(f.bitDepth);
  setDestAudioFileSampleRate(f.rate);
  setDestAudioFileSrcQuality(f.quality);
  setDestAudioFileNumOfChannels(f.channels);
}

// The counterpart of destFormatFrom: both must handle the same five keys.
void XBatchProcessor::writeDestFormat(CfDictionary& d) const {
  d.setObject(kTypeKey, integer(destAudioFileTypeID_));
  d.setObject(kBitDepthKey, integer(destAudioFileBitDepth_));
  d.setObject(kRateKey, integer(destAudioFileSampleRate_));
  d.setObject(kQualityKey, integer(destAudioFileSrcQuality_));
  d.setObject(kChannelsKey, integer(destAudioFileNumOfChannels_));
}

// Serves both the undo step and the project entry. With chunksOnlyWhenPresent set, a dictionary
// without a chunk key leaves that setting as it is; without it, both chunk settings are always
// assigned.
void XBatchProcessor::applyExportPrms(const CfDictionary& d, bool chunksOnlyWhenPresent) {
  // Read and checked in full before the setters run.
  const DestFormat format = destFormatFrom(d);
  const int64_t replace = xundostate::integer(d, kReplaceKey);
  // Only the low byte decides here and for the load flag: 1 and 257 count as on, 256 as off.
  const bool rowNumbers = (xundostate::integer(d, kRowNumbersKey) & 0xFF) != 0;
  const bool load = (xundostate::integer(d, kLoadKey) & 0xFF) != 0;
  const bool aiff = xundostate::integer(d, kAIFFChunksKey) != 0;
  const bool wave = xundostate::integer(d, kWAVEChunksKey) != 0;
  applyDestFormat(format);
  setReplaceOrKeepExistingFiles(replace);
  setAddIDRowNumberToFileNames(rowNumbers);
  setLoadAudioFilesAfterProcessing(load);
  if (!chunksOnlyWhenPresent || d.objectForKey(kAIFFChunksKey)) setSaveAIFFExtendedChunks(aiff);
  if (!chunksOnlyWhenPresent || d.objectForKey(kWAVEChunksKey)) setSaveWAVEExtendedChunks(wave);
}

// Builds a complete new chain beside the one in use and returns it. It throws at the first bad
// entry, so a caller that swaps afterwards gets all the slots or keeps its old chain.
std::vector<Ref<XBatchProcessorFuncItem>> XBatchProcessor::funcItemsFromRestores(const CfArray& restores) {
  std::vector<Ref<XBatchProcessorFuncItem>> madeSlots;
  for (size_t i = 0; i < restores.count(); ++i) {
    auto* d = dynamic_cast<CfDictionary*>(restores.objectAt(i));
    Ref<XBatchProcessorFuncItem> slot = makeRef<XBatchProcessorFuncItem>(this);
    // The test for a null dictionary must come first, as the second half dereferences it. An entry
    // of any other type fails here too.
    ThrowIf(!d || !slot->projectRestore(*d, nullptr), kCXErrAsrt);
    madeSlots.push_back(slot);
  }
  return madeSlots;
}

// Finds a row's file by its name in the documents list, so that list must already hold the file
// when a table is restored. The result is null without a list, without a name, for an unknown
// name, or when the file is no longer on disk.
Ref<CfURL> XBatchProcessor::resolveItemName(const CfString* name) const {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list || !name) return {};
  Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByFileName(name->toUTF8());
  Ref<CfURL> source = item ? item->sourceFileURL() : Ref<CfURL>();
  return source && XFileUtilities::existsOnDisk(source.get()) ? source : Ref<CfURL>();
}

Ref<XBatchProcessorItem> XBatchProcessor::restoredItem(const CfURL* url, const Ref<CfString>& name,
                                                       const CfDictionary* restore) {
  // The const_cast serves only to take a counted reference to the URL. A null result means that
  // the row data was absent or was refused by the new item, and the callers then treat the row as
  // failed.
  Ref<XBatchProcessorItem> item =
      XBatchProcessorItem::initByURL(this, Ref<CfURL>::retain(const_cast<CfURL*>(url)), name, nullptr);
  if (!restore || !item->projectRestore(*restore, nullptr)) return {};
  return item;
}

// ---------------------------------------------------------------------------
// The undo-state protocol

bool XBatchProcessor::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  SystemLog("prepareUndoState:");
  try {
    // Everything is gathered in a dictionary of its own and put into the caller's state at the
    // end. A failure on the way therefore leaves the state without a half-filled entry.
    Ref<CfDictionary> d = CfDictionary::make(true);
    const int64_t kind = userData ? xundostate::integer(*userData, kBPUndoDataID) : 0;
    const int64_t index = userData ? xundostate::integer(*userData, kItemIndexKey) : 0;
    // A step without user data covers the whole batch processor and reuses the project entry's
    // writer, so doUndoState can hand it to the project entry's reader.
    if (!userData) {
      ThrowIf(!prepareCommonBatchProcessorRestore(*d, nullptr), kCXErrAsrt);
    } else if (kind == kUndoFunctions) {
      // The slot data travels in the user data, which the recorder or the
      // adapter made mutable for it.
      auto* u = const_cast<CfDictionary*>(userData);
      // The slot data is written into the user data further down, so an immutable dictionary has
      // to be refused before that.
      ThrowIf(!u->isMutable(), kCXErrAsrt);
      // An index of zero or more stores that one slot, which must still exist. A negative index
      // stores the whole chain under another key. doFuncPrmUndo makes the same choice from the
      // same index.
      if (index >= 0) {
        Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
        ThrowIfNil(slot.get());
        Ref<CfDictionary> data = CfDictionary::make(true);
        ThrowIf(!slot->prepareProjectRestore(*data, nullptr), kCXErrAsrt);
        u->setObject(kItemDataKey, data);
      } else {
        u->setObject(kFuncsKey, funcRestoresArray());
      }
    } else if (kind == kUndoItemsTable) {
      d->setObject(kNamesKey, itemNamesArray());
      d->setObject(kItemsKey, itemRestoresArray());
    } else if (kind == kUndoExportPrms) {
      writeExportPrms(*d);
    }
    // The base class writes into the nested dictionary too, which is why doUndoState passes that
    // dictionary, not the outer state, back to the base.
    ThrowIf(!XAudioGenerator::prepareUndoState(*d, error, userData), kCXErrAsrt);
    state.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("XBatchProcessor prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XBatchProcessor::prepareRedoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  SystemLog("prepareRedoState:");
  // The redo reselects the editor shown now, after the change, not the one
  // the undo step recorded before it.
  if (userData && userData->isMutable() && userData->objectForKey(kEditorIndexKey))
    const_cast<CfDictionary*>(userData)->setObject(kEditorIndexKey, integer(currentFuncEditorViewIndex_));
  // The redo is recorded by the same code as the undo. For a function step this puts the present
  // slot data into the user data, replacing what was stored under that key.
  return prepareUndoState(state, error, userData);
}

bool XBatchProcessor::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  SystemLog("doUndoState:");
  try {
    const CfDictionary* d = xundostate::entry(state, kClassName);
    // The entry is required for every kind, even for function steps, whose values come from the
    // user data. prepareUndoState writes one in each case.
    ThrowIf(!d, kCXErrIErr);
    // The whole state is restored in two parts, first the batch processor's own and then the
    // base's. The base part runs only if the first succeeded.
    if (!userData) {
      ThrowIf(!doBatchProcessorCommonRestore(*d, nullptr), kCXErrAsrt);
      ThrowIf(!XAudioGenerator::doUndoState(*d, nullptr, nullptr), kCXErrAsrt);
      return true;
    }
    const int64_t kind = xundostate::integer(*userData, kBPUndoDataID);
    if (kind == kUndoFunctions)
      doFuncPrmUndo(*userData, nullptr);
    else if (kind == kUndoItemsTable)
      ThrowIf(!doItemsTableUndo(*d), kCXErrAsrt);
    else if (kind == kUndoExportPrms)
      ThrowIf(!doExportPrmsUndo(*d), kCXErrAsrt);
    return true;
  } catch (const CXException& e) {
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// Puts back either one slot or the whole chain, then selects the editor that was recorded with the
// step. The values come from the user data alone.
bool XBatchProcessor::doFuncPrmUndo(const CfDictionary& userData, Ref<XError>* error) {
  SystemLog("doFuncPrmUndo:");
  bool ok = true;
  try {
    const int64_t index = xundostate::integer(userData, kItemIndexKey);
    const int64_t editor = xundostate::integer(userData, kEditorIndexKey);
    if (index < 0) {
      // Built in full before the chain is replaced: a slot that refuses its
      // dictionary leaves the chain as it was.
      CfArray* restores = arrayEntry(userData, kFuncsKey);
      // A missing or empty list leaves the present chain alone, and only the editor is selected
      // again.
      if (restores && restores->count() > 0) {
        std::vector<Ref<XBatchProcessorFuncItem>> madeSlots = funcItemsFromRestores(*restores);
        // The lock covers just the swap, not the building of the slots. As the guard is declared
        // after the vector, it is released first, and the old slots are let go once the lock is
        // open.
        XLockGuard guard(*this);
        funcArray_.swap(madeSlots);
      }
    } else {
      // A single slot is changed in place, so its position and the other slots stay as they are. A
      // missing slot or missing data gives false, and the editor is still selected below.
      Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
      const CfDictionary* data = xundostate::entry(userData, kItemDataKey);
      ok = slot && data && slot->projectRestore(*data, nullptr);
    }
    setCurrentFuncEditorViewIndex(editor);
  } catch (const CXException& e) {
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
  return ok;
}

bool XBatchProcessor::doItemsTableUndo(const CfDictionary& state) {
  SystemLog("doItemsTableUndo:");
  try {
    CfArray* names = arrayEntry(state, kNamesKey);
    CfArray* rows = arrayEntry(state, kItemsKey);
    // An undo to an empty table has no names to resolve, so clearing the rows is the whole job.
    if (!names || names->count() == 0) {
      itemsList_.clear();
      return true;
    }
    // The new rows are collected apart from the table and swapped in at the end, so the user keeps
    // the present table when any file can't be found.
    std::vector<Ref<XBatchProcessorItem>> rebuilt;
    bool failed = false;
    for (size_t i = 0; i < names->count(); ++i) {
      auto* name = dynamic_cast<CfString*>(names->objectAt(i));
      Ref<CfURL> url = resolveItemName(name);
      if (!url) {
        showAlert(localized("Sorry, an error occurred. It is not possible to complete the Undo/Redo"), kCXErrIErr,
                  nullptr);
        // The loop goes on after a failure, so each name that can't be resolved raises its own
        // alert. With two files gone out of five, two alerts appear and the table stays unchanged.
        failed = true;
        continue;
      }
      auto* restore = rows ? dynamic_cast<CfDictionary*>(rows->objectAt(i)) : nullptr;
      Ref<XBatchProcessorItem> item = restoredItem(url.get(), Ref<CfString>::retain(name), restore);
      if (!item)
        failed = true;
      else
        rebuilt.push_back(item);
    }
    // One failed row is enough to drop all the rebuilt ones; a shortened table would not be the
    // state the step recorded.
    if (failed) return false;
    itemsList_.swap(rebuilt);
    return true;
  } catch (const CXException&) {
    return false;
  }
}

bool XBatchProcessor::doExportPrmsUndo(const CfDictionary& state) {
  SystemLog("doExportPrmsUndo:");
  try {
    // False is passed because writeExportPrms stored both chunk flags with the step, so both are
    // to be put back.
    applyExportPrms(state, false);
    return true;
  } catch (const CXException&) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Project entry

bool XBatchProcessor::prepareCommonBatchProcessorRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    // Writes the table, the chain, the settings and the editor under the class name inside the
    // given dictionary. It serves the project entry and the undo of the whole state alike, so a
    // key added here must be read in doBatchProcessorCommonRestore.
    Ref<CfDictionary> c = CfDictionary::make(true);
    c->setObject(kNamesKey, itemNamesArray());
    c->setObject(kItemsKey, itemRestoresArray());
    c->setObject(kFuncsKey, funcRestoresArray());
    writeExportPrms(*c);
    c->setObject(kEditorIndexKey, integer(currentFuncEditorViewIndex_));
    dict.setObject(kClassName, c);
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XBatchProcessor::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    // The class name occurs at two levels: the project holds this dictionary under it, and
    // prepareCommonBatchProcessorRestore adds its own entry under the same name inside.
    // projectRestore opens the outer level, doBatchProcessorCommonRestore the inner one.
    Ref<CfDictionary> d = CfDictionary::make(true);
    ThrowIf(!XAudioGenerator::prepareProjectRestore(*d, error), kCXErrAsrt);
    ThrowIf(!prepareCommonBatchProcessorRestore(*d, error), kCXErrAsrt);
    // Reached only when the base and the common part both succeeded, so the project gets a full
    // entry or none.
    dict.setObject(kClassName, d);
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XBatchProcessor::doBatchProcessorCommonRestore(const CfDictionary& dict, Ref<XError>* error) {
  // Rows are resolved through the documents list, so without it the restore ends here, before
  // anything has changed.
  if (!docsListController()) {
    SystemLogf("[%s] failed - err:'%s' - %d",
               "[BatchProcessor doBatchProcessorCommonRestore] - docsListController is NIL", "iErr",
               static_cast<int>(kCXErrIErr));
    SystemLog("");
    return false;
  }
  try {
    const CfDictionary* c = xundostate::entry(dict, kClassName);
    ThrowIf(!c, kCXErrNilP);
    // Checked before the table is touched: a damaged entry changes nothing.
    CfArray* names = arrayEntry(*c, kNamesKey);
    CfArray* rows = arrayEntry(*c, kItemsKey);
    CfArray* funcs = arrayEntry(*c, kFuncsKey);
    const int64_t editor = xundostate::integer(*c, kEditorIndexKey);
    // Starts clean for each restore and is set as soon as a row is refused or an exception ends
    // the work.
    refusedOnRestore_ = false;
    itemsList_.clear();
    bool cancelled = false;
    if (names && names->count() > 0) {
      // Entry i of both arrays describes the same row, so their counts must agree. Three names
      // with two row entries throw here, before objectAt could be asked for a third.
      ThrowIf(!rows || rows->count() != names->count(), kCXErrAsrt);
      for (size_t i = 0; i < names->count(); ++i) {
        auto* name = dynamic_cast<CfString*>(names->objectAt(i));
        // A row whose entry is damaged is asked about as a missing file is.
        Ref<CfURL> url = resolveItemName(name);
        if (url) {
          if (Ref<XBatchProcessorItem> item = restoredItem(url.get(), Ref<CfString>::retain(name),
                                                           dynamic_cast<CfDictionary*>(rows->objectAt(i)))) {
            itemsList_.push_back(item);
            // A row that was restored goes straight to the next one; everything below handles a
            // row that was refused.
            continue;
          }
        }
        refusedOnRestore_ = true;
        const std::string shown = name ? name->toUTF8() : std::string();
        const std::string message =
            localized("Sorry, an error happened finding the file titled") + "\"" + shown + "\"" +
            localized(" into the BatchProcessor. Do you wish to continue finding the other files?");
        const int answer = showAlert(
            message, kCXErrIErr,
            localized("The file could be missing, corrupted, or this application has not the privileges to open it."),
            nullptr, localized("Continue"), localized("Cancel"), {}, {});
        // Any answer but the first button counts as Cancel. The rows restored so far are dropped
        // as well, so the table ends up empty, not partly filled. With Continue only the refused
        // row is left out.
        if (answer != kAlertFirstButtonReturn) {
          itemsList_.clear();
          cancelled = true;
          break;
        }
      }
    }
    // After a cancel the present chain is kept, but the settings and the editor below are still
    // applied and the method returns true.
    if (!cancelled && funcs && funcs->count() > 0) {
      std::vector<Ref<XBatchProcessorFuncItem>> madeSlots = funcItemsFromRestores(*funcs);
      // As in doFuncPrmUndo, the chain is built before the lock is taken and only swapped under
      // it.
      XLockGuard guard(*this);
      funcArray_.swap(madeSlots);
    }
    // True is passed so that a project entry without the chunk keys leaves those two settings as
    // they are.
    applyExportPrms(*c, true);
    setCurrentFuncEditorViewIndex(editor);
    return true;
  } catch (const CXException& e) {
    refusedOnRestore_ = true;
    ReportError("doBatchProcessorCommonRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  } catch (...) {
    // Catches what isn't a CXException, so nothing thrown by a row or a slot leaves this method.
    // There is no code to report in that case.
    refusedOnRestore_ = true;
    return false;
  }
}

bool XBatchProcessor::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  bool ok = true;
  // Rebuilt madeSlots record nothing while the project loads (the base's
  // restore switches recording back on as well).
  setUndoRedoEnabled(false);
  try {
    // A project without an entry for this class is no error: nothing is restored and the result
    // stays true.
    if (const CfDictionary* d = xundostate::entry(dict, kClassName)) {
      ThrowIf(!doBatchProcessorCommonRestore(*d, error), kCXErrAsrt);
      ThrowIf(!XAudioGenerator::projectRestore(*d, error), kCXErrAsrt);
    }
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    ok = false;
  }
  // Reached after a failure as well, because the handler above doesn't rethrow. An early return
  // added before this line would leave undo recording switched off.
  setUndoRedoEnabled(true);
  // The notification and the message go out whatever the result, so listeners show what the batch
  // processor now holds even after a failed restore.
  NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
  broadcast(kXAudioGeneratorProjectRestored);
  return ok;
}
