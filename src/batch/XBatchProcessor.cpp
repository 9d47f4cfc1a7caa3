/*
 * Holds a batch job's settings: a fixed row of function slots, the list of files and the format of
 * the results. User edits of the slots register an undo step first, change the state and then
 * broadcast a message, so views follow the messages instead of being called directly. Both ways of
 * creating a processor end in the same common setup, which loads the class-wide defaults, builds
 * the slots and subscribes to document-list notifications. Menu actions and key presses arrive as
 * action names and are mapped to methods near the end.
 */
#include "batch/XBatchProcessor.h"

#include <mutex>

#include "batch/XBatchProcessorBlockMove.h"
#include "batch/XBatchProcessorPreviewWindowHost.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XForwardedSettings.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/model/XOutlineViewListController.h"

namespace {

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// These strings are the contract between keyDown, validateAction and performAction; a name changed
// in one place only would silently do nothing.
constexpr const char kImportAction[] = "batchProcessorImportAudioFile:";
constexpr const char kRemoveAllAction[] = "batchProcessorRemoveAllAudioFiles:";
constexpr const char kRemoveSelectedAction[] = "batchProcessorRemoveSelectedFiles:";
constexpr const char kPreviewAction[] = "batchProcessorPreviewProcessing:";
constexpr const char kProcessAllAction[] = "processAllFiles";

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

XBatchProcessor::XBatchProcessor(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  setTitle(CfString::fromUTF8("Batch Processor"));
  batchProcessorCommonInit();
}

// Leaves the common setup to initWithCoder, which runs it only once decoding has succeeded.
XBatchProcessor::XBatchProcessor(DecodeTag tag) : XAudioGenerator(tag) {}

XBatchProcessor::~XBatchProcessor() {
  // Observers are registered under this object's address, so they must be gone before that address
  // can be reused.
  if (observing_) NotificationCenter::defaultCenter().removeObserversOf(this);
  disposePreview();
  // Parameters are disposed explicitly, after the preview has been disposed; a slot may have none.
  for (const auto& slot : funcArray_)
    if (slot->funcPrms()) slot->funcPrms()->dispose();
}

// Answers null when decoding fails. The common setup runs after decoding, so the file list,
// destination settings and function slots start from their defaults whatever the archive held.
Ref<XBatchProcessor> XBatchProcessor::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XBatchProcessor> b = Ref<XBatchProcessor>::adopt(new XBatchProcessor(DecodeTag{}));
  if (!b->decodeWithCoder(coder)) return {};
  b->batchProcessorCommonInit();
  return b;
}

void XBatchProcessor::registerArchiveClass() {
  // Makes repeated calls harmless, from several threads too: the class is registered once for the
  // process.
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

// Resets the whole job state, so it belongs to creation only; calling it later would drop the file
// list and the chosen functions.
void XBatchProcessor::batchProcessorCommonInit() {
  destinationFolder_ = {};
  itemsList_.clear();
  replaceOrKeepExistingFiles_ = 1;
  addIDRowNumberToFileNames_ = true;
  loadAudioFilesAfterProcessing_ = false;
  // Without a framework manager the two extended-chunk flags keep the values they already have.
  if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager()) {
    saveAIFFExtendedChunks_ = fm->audioFileAIFFSaveExtendedChunks();
    saveWAVEExtendedChunks_ = fm->audioFileWAVESaveExtendedChunks();
  }
  destAudioFileTypeID_ = defaultDestAudioFileTypeID();
  destAudioFileBitDepth_ = defaultDestAudioFileBitDepth();
  destAudioFileSampleRate_ = defaultDestAudioFileSampleRate();
  destAudioFileSrcQuality_ = defaultDestAudioFileSrcQuality();
  destAudioFileNumOfChannels_ = defaultDestAudioFileNumOfChannels();
  initFuncArray();
  currentFuncEditorViewIndex_ = 0;
  observeDocsList();
}

// Also works on a filled array: the old parameters are disposed before their slots are dropped.
// Afterwards there are kNumOfFunctions slots, created with function ID -1, which stands for no
// function.
void XBatchProcessor::initFuncArray() {
  for (const auto& slot : funcArray_)
    if (slot->funcPrms()) slot->funcPrms()->dispose();
  funcArray_.clear();
  for (uint64_t i = 0; i < kNumOfFunctions; ++i)
    funcArray_.push_back(makeRef<XBatchProcessorFuncItem>(this, -1, false));
  broadcast(kXBatchProcessorProcFuncListChanged);
}

void XBatchProcessor::observeDocsList() {
  // A second registration would run each hook twice for one notification.
  if (observing_) return;
  observing_ = true;
  auto& nc = NotificationCenter::defaultCenter();
  // The callbacks hold the processor weakly, so a subscription does not keep it alive. Each call
  // takes a strong reference first, which keeps the object in place until the hook returns.
  WeakRef<XBatchProcessor> self(this);
  using Hook = void (XBatchProcessor::*)(const CfRef&);
  // Pairs each notification with the member that handles it; the hook receives the notification's
  // object. A new notification needs only another row here.
  const std::pair<const char*, Hook> hooks[] = {
      {kXAudioDocsListControllerImportAudioFileIntoProject, &XBatchProcessor::docsListControllerImportFileIntoProject},
      {kXOutlineViewListControllerRemoveItemNotificationID, &XBatchProcessor::docsListControllerRemoveItem},
      {kXAudioDocsListControllerRenameItem, &XBatchProcessor::docsListControllerRenameItem},
      {kXAudioDocsListControllerReplaceProjectAudioFile, &XBatchProcessor::docsListControllerReplaceProjectAudioFile},
      {kXAudioFilePlayerEditingDone, &XBatchProcessor::audioFilePlayerEditingDone},
  };
  for (const auto& [name, hook] : hooks) {
    nc.addObserver(this, name, nullptr, [self, hook = hook](const Notification& n) {
      if (Ref<XBatchProcessor> b = self.lock()) ((*b).*hook)(n.object);
    });
  }
}

// ---------------------------------------------------------------------------
// Class-wide destination defaults

uint32_t XBatchProcessor::defaultDestAudioFileTypeID() { return XForwardedSettings::defaultDestAudioFileTypeID(); }
// The class-wide defaults live in XForwardedSettings. A processor copies them during its common
// setup, so setting one here does not change the fields of processors that already exist.
void XBatchProcessor::setDefaultDestAudioFileTypeID(uint32_t v) {
  XForwardedSettings::setDefaultDestAudioFileTypeID(v);
}
int64_t XBatchProcessor::defaultDestAudioFileBitDepth() { return XForwardedSettings::defaultDestAudioFileBitDepth(); }
void XBatchProcessor::setDefaultDestAudioFileBitDepth(int64_t v) {
  XForwardedSettings::setDefaultDestAudioFileBitDepth(v);
}
int64_t XBatchProcessor::defaultDestAudioFileSampleRate() {
  return XForwardedSettings::defaultDestAudioFileSampleRate();
}
void XBatchProcessor::setDefaultDestAudioFileSampleRate(int64_t v) {
  XForwardedSettings::setDefaultDestAudioFileSampleRate(v);
}
int64_t XBatchProcessor::defaultDestAudioFileSrcQuality() {
  return XForwardedSettings::defaultDestAudioFileSrcQuality();
}
void XBatchProcessor::setDefaultDestAudioFileSrcQuality(int64_t v) {
  XForwardedSettings::setDefaultDestAudioFileSrcQuality(v);
}
int64_t XBatchProcessor::defaultDestAudioFileNumOfChannels() {
  return XForwardedSettings::defaultDestAudioFileNumOfChannels();
}
void XBatchProcessor::setDefaultDestAudioFileNumOfChannels(int64_t v) {
  XForwardedSettings::setDefaultDestAudioFileNumOfChannels(v);
}

// Tries the processor's own factory, then the document list's, then the current project's, and
// answers null when none of them has one. Callers must check for that.
Ref<XAudioFileFactory> XBatchProcessor::projectFactory() const {
  if (Ref<XAudioFileFactory> f = audioFileFactory()) return f;
  if (Ref<XAudioDocsListController> list = docsListController())
    if (Ref<XAudioFileFactory> f = list->audioFileFactory()) return f;
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject();
  return project ? project->audioFileFactory() : Ref<XAudioFileFactory>();
}

// A slot that is switched off has no say, so a function that cannot render offline blocks the
// batch only while it is on.
bool XBatchProcessor::canRenderOffLine() const {
  if (!XAudioGenerator::canRenderOffLine()) return false;
  for (const auto& slot : funcArray_)
    if (slot->funcON() && !slot->canRenderOffLine()) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Messages

void XBatchProcessor::broadcast(std::string_view message, const CfRef& prms) {
  broadcastMessageToReceivers(message, prms);
}

void XBatchProcessor::broadcastIndex(std::string_view message, int64_t index) {
  broadcast(message, CfNumber::fromInt64(index));
}

void XBatchProcessor::broadcastFuncPrmsChange(std::string_view message, int64_t index) {
  broadcastIndex(message, index);
}

void XBatchProcessor::postNotification(const char* name) {
  NotificationCenter::defaultCenter().post(name, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Function chain

Ref<XBatchProcessorFuncItem> XBatchProcessor::funcItemByIndex(int64_t index) const {
  // The sign is tested before the cast, so the comparison sees the true index. Null is the answer
  // for any index outside the array, and the accessors below build on that.
  if (index < 0 || static_cast<uint64_t>(index) >= funcArray_.size()) return {};
  return funcArray_[static_cast<size_t>(index)];
}

Ref<XBatchProcessorFuncPrms> XBatchProcessor::funcPrmsByIndex(int64_t index) const {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  return slot ? slot->funcPrms() : Ref<XBatchProcessorFuncPrms>();
}

int64_t XBatchProcessor::funcIDByIndex(int64_t index) const {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  // kNotFound means the index is bad; a valid slot without a function answers its own ID, -1.
  return slot ? slot->funcID() : kNotFound;
}

Ref<CfString> XBatchProcessor::funcNameByIndex(int64_t index) const {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  // An empty string for a bad index.
  return slot ? slot->funcTitle() : CfString::fromUTF8("");
}

bool XBatchProcessor::isFuncON(int64_t index) const {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  return slot && slot->funcON();
}

bool XBatchProcessor::hasFuncEditor(int64_t index) const {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  return slot && slot->hasFuncEditor();
}

// Compares identity, not content. A null item skips the loop and gives kNotFound.
int64_t XBatchProcessor::funcItemIndex(const XBatchProcessorFuncItem* item) const {
  for (size_t i = 0; item && i < funcArray_.size(); ++i)
    if (funcArray_[i].get() == item) return static_cast<int64_t>(i);
  return kNotFound;
}

int64_t XBatchProcessor::funcPrmsIndex(const XBatchProcessorFuncPrms* prms) const {
  // The null test matters here: slots without parameters hold null, and a null argument would
  // otherwise match the first of them.
  for (size_t i = 0; prms && i < funcArray_.size(); ++i)
    if (funcArray_[i]->funcPrms().get() == prms) return static_cast<int64_t>(i);
  return kNotFound;
}

void XBatchProcessor::turnOnOffFunc(int64_t index, bool on) {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  if (!slot) return;
  // Prepared before the slot changes, while the old state can still be captured.
  prepareFxTableUndo(index, localized("Turn On/Off Processing Function"));
  slot->setFuncON(on);
  broadcastIndex(kXBatchProcessorProcFuncPrmsChanged, index);
}

// Choosing a function also switches the slot on, and choosing -1 switches it off. The ID message
// is sent before the on state is set, so receivers that show that state must go by the second
// message.
void XBatchProcessor::setItemFuncID(int64_t index, int64_t funcID) {
  Ref<XBatchProcessorFuncItem> slot = funcItemByIndex(index);
  if (!slot) return;
  prepareFuncPrmUndo(index, localized("Set Processing Function"));
  slot->setFuncID(funcID);
  broadcastIndex(kXBatchProcessorProcFuncIDChanged, index);
  // Shows the slot's editor unless the slot is already current and its new function has none.
  // Clearing the current slot therefore sends no editor message, while clearing another one makes
  // it current.
  if (slot->hasFuncEditor() || index != currentFuncEditorViewIndex_) setCurrentFuncEditorViewIndex(index);
  // Reads the ID back from the slot, so the on state follows what the slot holds, not what was
  // asked for.
  slot->setFuncON(slot->funcID() != -1);
  broadcastIndex(kXBatchProcessorProcFuncPrmsChanged, index);
}

// The user-facing, undoable selection. Code that already has an undo step of its own calls
// setCurrentFuncEditorViewIndex directly, so that one action does not leave two steps.
void XBatchProcessor::setFuncEditorViewIndex(int64_t index) {
  prepareFuncPrmUndo(index, localized("Set Current Processing Function"));
  setCurrentFuncEditorViewIndex(index);
}

void XBatchProcessor::setCurrentFuncEditorViewIndex(int64_t index) {
  // Keeps the current index on an existing slot; a bad index is ignored without a message.
  if (!funcItemByIndex(index)) return;
  currentFuncEditorViewIndex_ = index;
  // Sent even when the index is unchanged, since the function in that slot may be a different one
  // now.
  broadcastIndex(kXBatchProcessorProcFuncShowEditor, index);
}

void XBatchProcessor::resetAllFunc() {
  // One undo step covers all slots and must be set up before the loop clears them.
  setupUndo(localized("Reset Processing Functions"), nullptr);
  for (const auto& slot : funcArray_) {
    slot->setFuncID(-1);
    slot->setFuncON(false);
  }
  broadcast(kXBatchProcessorProcFuncListChanged);
  // Goes back to the first slot after the list message, so receivers have been told of the cleared
  // list before an editor is asked for.
  setCurrentFuncEditorViewIndex(0);
}

void XBatchProcessor::reorderBatchProcessorFuncItems(const IndexSet& indexes, int64_t dropIndex) {
  // Tested before the undo step is set up, so dropping a block where it already lies leaves
  // nothing to undo.
  if (xbatchmove::changesNothing(xbatchmove::validIndexes(indexes, funcArray_.size()), dropIndex)) return;
  setupUndo(localized("Reorder Functions"), nullptr);
  moveBatchProcessorFuncItems(indexes, dropIndex);
}

// Moves without registering undo; reorderBatchProcessorFuncItems is the undoable form.
void XBatchProcessor::moveBatchProcessorFuncItems(const IndexSet& indexes, int64_t dropIndex) {
  if (xbatchmove::validIndexes(indexes, funcArray_.size()).empty()) return;
  // Remembers the slot itself, since its index may change. With slots A, B, C and B current at 1,
  // moving A behind C gives B, C, A, and the current index becomes 0.
  Ref<XBatchProcessorFuncItem> current = funcItemByIndex(currentFuncEditorViewIndex_);
  bool moved = false;
  {
    // The lock covers only the change of the array. It is released before the messages below, so
    // receivers do not run under it.
    XLockGuard guard(*this);
    moved = xbatchmove::moveBlock(funcArray_, indexes, dropIndex);
  }
  if (!moved) return;
  if (current) setCurrentFuncEditorViewIndex(funcItemIndex(current.get()));
  broadcast(kXBatchProcessorProcFuncListChanged);
}

// ---------------------------------------------------------------------------
// Destination settings

void XBatchProcessor::setDestAudioFileTypeID(uint32_t v) {
  changeExportPrm(destAudioFileTypeID_, v, "Set Destination Audio File Type");
}

void XBatchProcessor::setDestAudioFileBitDepth(int64_t v) {
  changeExportPrm(destAudioFileBitDepth_, v, "Set Destination Audio File Bit Depth");
}

void XBatchProcessor::setDestAudioFileSampleRate(int64_t v) {
  // A rate of zero or less is ignored and the old one stays.
  if (v > 0) changeExportPrm(destAudioFileSampleRate_, v, "Set Destination Audio File Sample Rate");
}

void XBatchProcessor::setDestAudioFileSrcQuality(int64_t v) {
  changeExportPrm(destAudioFileSrcQuality_, v, "Set SRC Quality");
}

void XBatchProcessor::setDestAudioFileNumOfChannels(int64_t v) {
  changeExportPrm(destAudioFileNumOfChannels_, v, "Set Destination Audio File Num of Channels");
}

void XBatchProcessor::setSaveAIFFExtendedChunks(bool v) {
  changeExportPrm(saveAIFFExtendedChunks_, v, "Set Save Extended Chuncks");
}

void XBatchProcessor::setSaveWAVEExtendedChunks(bool v) {
  changeExportPrm(saveWAVEExtendedChunks_, v, "Set Save Extended Chuncks");
}

// ---------------------------------------------------------------------------
// Actions and keys

void XBatchProcessor::batchProcessorImportAudioFile(const CfRef&) {
  // Passes itself and a selector ID along with the request, which marks the chosen files for this
  // processor as well. Without a document list nothing happens.
  if (Ref<XAudioDocsListController> list = docsListController())
    list->openAudioFile(CfRef::retain(this), kLoadAlsoIntoBatchProcessorSelectorID);
}

void XBatchProcessor::batchProcessorRemoveAllAudioFiles(const CfRef&) { removeAllBatchProcessorItems(); }

void XBatchProcessor::batchProcessorPreviewProcessing(const CfRef&) {
  const IndexSet selected = selectedItemsByIndexSet();
  // Previews the first item of the selection, or item 0 when nothing is selected. validateAction
  // keeps this action disabled while the file list is empty.
  previewProcessing(selected.empty() ? 0 : int64_t(*selected.begin()));
}

bool XBatchProcessor::validateAction(std::string_view action) const {
  if (action == kRemoveAllAction || action == kPreviewAction) return !itemsList_.empty();
  // Every other name is allowed, including unknown ones and removal of the selection when nothing
  // is selected.
  return true;
}

// Names that match none of the branches are ignored without an error.
void XBatchProcessor::performAction(std::string_view action, const CfRef& argument) {
  if (action == kImportAction)
    batchProcessorImportAudioFile(argument);
  else if (action == kRemoveAllAction)
    batchProcessorRemoveAllAudioFiles(argument);
  else if (action == kRemoveSelectedAction)
    batchProcessorRemoveSelectedFiles(argument);
  else if (action == kPreviewAction)
    batchProcessorPreviewProcessing(argument);
  else if (action == kProcessAllAction)
    processAllFiles();
}

bool XBatchProcessor::keyDown(const CfRef& sender, const XKeyEvent& event) {
  using K = XKeyboardUtilities;
  // Drops flags such as Caps Lock, then the tests below ask for an exact match: Command-Return
  // starts processing, but Command-Option-Return does not.
  const uint64_t mods =
      event.modifierFlags & (K::kCommandKeyFlag | K::kShiftKeyFlag | K::kControlKeyFlag | K::kOptionKeyFlag);
  const std::string& c = event.charactersIgnoringModifiers;
  // Return and the keypad's Enter both type "\r".
  if (mods == K::kCommandKeyFlag && c == "\r") return doKeyActionWithoutArguments(kProcessAllAction);
  if (mods == (K::kCommandKeyFlag | K::kShiftKeyFlag)) {
    // The letters are capitals because Shift still applies to charactersIgnoringModifiers.
    if (c == "X") return doKeyAction(kRemoveAllAction);
    if (c == "O") return doKeyAction(kImportAction);
  }
  // Keys not handled above go on to the base class.
  return XAudioGenerator::keyDown(sender, event);
}
