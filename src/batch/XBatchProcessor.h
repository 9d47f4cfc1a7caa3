#pragma once
// The project's batch processor: a table of source files (rows, whole files
// or ranges of them), a chain of eleven function slots and the settings of
// the destination files, with undo of every edit and project restore, and
// the run that writes each row through the chain into a destination folder.
//
// Main thread only; the recursive lock is taken while slots are moved.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch/XBatchProcessorFuncItem.h"
#include "batch/XBatchProcessorItem.h"
#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/LocalizedStrings.h"

class CfURL;
class XAudioDocsListAudioFileItem;
class XAudioFilePlayer;
class XAudioSendsManager;
class XBatchProcessorPreviewWindowHost;
class XPhysicalAudioFile;
class XAudioSelection;
struct Notification;

// Messages broadcast to the receivers.
inline constexpr const char kXBatchProcessorAddAudioFile[] = "kXBatchProcessorAddAudioFile";
inline constexpr const char kXBatchProcessorRemoveAllFiles[] = "kXBatchProcessorRemoveAllFiles";
inline constexpr const char kXBatchProcessorUpdateAudioFile[] = "kXBatchProcessorUpdateAudioFile";
inline constexpr const char kXBatchProcessorSelectAllItems[] = "kXBatchProcessorSelectAllItems";
inline constexpr const char kXBatchProcessorUnselectAllItems[] = "kXBatchProcessorUnselectAllItems";
inline constexpr const char kXBatchProcessorProcFuncListChanged[] = "kXBatchProcessorProcFuncListChanged";
inline constexpr const char kXBatchProcessorProcFuncIDChanged[] = "kXBatchProcessorProcFuncIDChanged";
inline constexpr const char kXBatchProcessorProcFuncPrmsChanged[] = "kXBatchProcessorProcFuncPrmsChanged";
inline constexpr const char kXBatchProcessorProcFuncShowEditor[] = "kXBatchProcessorProcFuncShowEditor";
// Notifications posted with the batch processor as object.
inline constexpr const char kXBatchProcessorUpdateAudioFileSettings[] = "kXBatchProcessorUpdateAudioFileSettings";
inline constexpr const char kXBatchProcessorWillProcess[] = "kXBatchProcessorWillProcess";
inline constexpr const char kXBatchProcessorDidProcess[] = "kXBatchProcessorDidProcess";
// User-data key of the batch processor's undo steps.
inline constexpr const char kBPUndoDataID[] = "kBPUndoDataID";

class XBatchProcessor : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XBatchProcessor";
  static constexpr int64_t kNotFound = INT64_MAX;
  static constexpr uint64_t kNumOfFunctions = 11;
  // Undo kinds of the user data.
  enum : int64_t { kUndoFunctions = 1, kUndoItemsTable = 3, kUndoExportPrms = 4 };
  using IndexSet = std::set<uint64_t>;

  // init:
  explicit XBatchProcessor(uint32_t numOfChannels);
  // Decodes with the sound-source base's keys; null on a bad archive.
  static Ref<XBatchProcessor> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // Class-wide destination defaults (the settings manager forwards them).
  static uint32_t defaultDestAudioFileTypeID();
  static void setDefaultDestAudioFileTypeID(uint32_t v);
  static int64_t defaultDestAudioFileBitDepth();
  static void setDefaultDestAudioFileBitDepth(int64_t v);
  static int64_t defaultDestAudioFileSampleRate();
  static void setDefaultDestAudioFileSampleRate(int64_t v);
  static int64_t defaultDestAudioFileSrcQuality();
  static void setDefaultDestAudioFileSrcQuality(int64_t v);
  static int64_t defaultDestAudioFileNumOfChannels();
  static void setDefaultDestAudioFileNumOfChannels(int64_t v);

  double sampleRate() const override { return static_cast<double>(destAudioFileSampleRate_); }
  bool canRenderOffLine() const override;
  // The project's factory (through the documents list when the source has
  // no project of its own), or the current project's without one.
  Ref<XAudioFileFactory> projectFactory() const;

  // ---- Function chain ----
  uint64_t numOfFunctions() const { return funcArray_.size(); }
  Ref<XBatchProcessorFuncItem> funcItemByIndex(int64_t index) const;
  Ref<XBatchProcessorFuncPrms> funcPrmsByIndex(int64_t index) const;
  int64_t funcIDByIndex(int64_t index) const;
  Ref<CfString> funcNameByIndex(int64_t index) const;
  bool isFuncON(int64_t index) const;
  bool hasFuncEditor(int64_t index) const;
  int64_t funcItemIndex(const XBatchProcessorFuncItem* item) const;
  int64_t funcPrmsIndex(const XBatchProcessorFuncPrms* prms) const;
  void turnOnOffFunc(int64_t index, bool on);
  void setItemFuncID(int64_t index, int64_t funcID);
  void setFuncEditorViewIndex(int64_t index);
  void setCurrentFuncEditorViewIndex(int64_t index);
  int64_t currentFuncEditorViewIndex() const noexcept { return currentFuncEditorViewIndex_; }
  void resetAllFunc();
  void reorderBatchProcessorFuncItems(const IndexSet& indexes, int64_t dropIndex);
  void moveBatchProcessorFuncItems(const IndexSet& indexes, int64_t dropIndex);
  // Broadcasts a parameter object's change message with its slot index.
  void broadcastFuncPrmsChange(std::string_view message, int64_t index);

  // ---- Destination settings ----
  Ref<CfURL> destinationFolder() const { return destinationFolder_; }
  void setDestinationFolder(const Ref<CfURL>& url) { destinationFolder_ = url; }
  uint32_t destAudioFileTypeID() const noexcept { return destAudioFileTypeID_; }
  void setDestAudioFileTypeID(uint32_t v);
  int64_t destAudioFileBitDepth() const noexcept { return destAudioFileBitDepth_; }
  void setDestAudioFileBitDepth(int64_t v);
  int64_t destAudioFileSampleRate() const noexcept { return destAudioFileSampleRate_; }
  // 0 or less is ignored.
  void setDestAudioFileSampleRate(int64_t v);
  int64_t destAudioFileSrcQuality() const noexcept { return destAudioFileSrcQuality_; }
  void setDestAudioFileSrcQuality(int64_t v);
  int64_t destAudioFileNumOfChannels() const noexcept { return destAudioFileNumOfChannels_; }
  void setDestAudioFileNumOfChannels(int64_t v);
  bool saveAIFFExtendedChunks() const noexcept { return saveAIFFExtendedChunks_; }
  void setSaveAIFFExtendedChunks(bool v);
  bool saveWAVEExtendedChunks() const noexcept { return saveWAVEExtendedChunks_; }
  void setSaveWAVEExtendedChunks(bool v);
  int64_t replaceOrKeepExistingFiles() const noexcept { return replaceOrKeepExistingFiles_; }
  void setReplaceOrKeepExistingFiles(int64_t v) noexcept { replaceOrKeepExistingFiles_ = v; }
  bool addIDRowNumberToFileNames() const noexcept { return addIDRowNumberToFileNames_; }
  void setAddIDRowNumberToFileNames(bool v) noexcept { addIDRowNumberToFileNames_ = v; }
  bool loadAudioFilesAfterProcessing() const noexcept { return loadAudioFilesAfterProcessing_; }
  void setLoadAudioFilesAfterProcessing(bool v) noexcept { loadAudioFilesAfterProcessing_ = v; }
  bool wasFilePlayerWindowVisible() const noexcept { return wasFilePlayerWindowVisible_; }
  void setWasFilePlayerWindowVisible(bool v) noexcept { wasFilePlayerWindowVisible_ = v; }

  // ---- Actions and keys ----
  void batchProcessorImportAudioFile(const CfRef& sender);
  void batchProcessorRemoveAllAudioFiles(const CfRef& sender);
  void batchProcessorRemoveSelectedFiles(const CfRef&) {}
  // The preview of the first selected row (of the first row without a selection).
  void batchProcessorPreviewProcessing(const CfRef& sender);
  // The run over the whole table into `destinationFolder` with the
  // setting `replaceOrKeepExistingFiles`; the files written.
  std::vector<Ref<CfURL>> processAllFiles();

  // ---- Batch run (XBatchProcessorRun.cpp) ----
  // The rows at the indexes (all rows for none or an empty set) into the
  // folder; replace-or-keep code -1 ask, 0 replace, 1 keep both. Answers the
  // files written, in row order.
  std::vector<Ref<CfURL>> processFiles(const CfURL* folder, const IndexSet* indexes, int64_t replaceOrKeepCode);
  // One row; the file written, or null with the error set.
  Ref<CfURL> processItem(const CfURL* folder, XBatchProcessorItem* item, int64_t replaceOrKeepCode, Ref<XError>* error);
  // A temporary file a processing step made for the row in work on the
  // calling thread; removed when the row is done.
  void noteRowTempFile(const Ref<CfURL>& url);
  // The worker threads of a run: 0 for one per core (at most one per row),
  // 1 for the rows in turn on the calling thread.
  unsigned runThreads() const noexcept { return runThreads_; }
  void setRunThreads(unsigned n) noexcept { runThreads_ = n; }
  bool validateAction(std::string_view action) const override;
  void performAction(std::string_view action, const CfRef& argument) override;
  bool keyDown(const CfRef& sender, const XKeyEvent& event) override;

  // ---- File table (XBatchProcessorFileTable.cpp) ----
  uint64_t numOfAudioFiles() const { return itemsList_.size(); }
  uint64_t numOfBatchProcessorItems() const { return itemsList_.size(); }
  const std::vector<Ref<XBatchProcessorItem>>& itemsList() const noexcept { return itemsList_; }
  Ref<XBatchProcessorItem> batchProcessorItemByIndex(int64_t index) const;
  Ref<CfURL> audioFileURLByIndex(int64_t index) const;
  std::vector<Ref<CfURL>> audioFileURLsByIndexSet(const IndexSet& indexes) const;
  int64_t batchProcessorItemIndex(const XBatchProcessorItem* item) const;
  IndexSet batchProcessorItemsIndexByURL(const CfURL* url) const;
  std::vector<Ref<XBatchProcessorItem>> batchProcessorItemsByURL(const CfURL* url) const;
  std::vector<Ref<XBatchProcessorItem>> batchProcessorItemsByProjectCurrentURL(const CfURL* url) const;
  bool isLoadedOnBatchProcessor(const CfURL* url) const;
  bool isItemNameUsed(const XBatchProcessorItem* item, const CfString* name) const;
  Ref<CfString> itemUniqueName(const CfString* name) const;
  IndexSet selectedItemsByIndexSet() const;

  Ref<XBatchProcessorItem> addBatchProcessorItemByURL(const CfURL* url);
  // A negative index, or one at or past the row count, appends.
  Ref<XBatchProcessorItem> addBatchProcessorItemByURL(const CfURL* url, int64_t index, const XAudioSelection* selection,
                                                      const Ref<CfString>& fileName);
  bool audioFileMarkersToBatchProcessor(const CfURL* url);
  bool audioFileRegionsToBatchProcessor(const CfURL* url);

  bool removeBatchProcessorItemByURL(const CfURL* url);
  bool removeBatchProcessorItemsByIndexSet(const IndexSet& indexes);
  bool removeAllBatchProcessorItems();
  void reorderBatchProcessorItems(const IndexSet& indexes, int64_t dropIndex);
  void moveBatchProcessorItems(const IndexSet& indexes, int64_t dropIndex);
  bool moveBatchProcessorItem(int64_t index, int64_t destIndex);
  bool copyBatchProcessorItem(int64_t, int64_t) { return false; }
  bool renameBatchProcessorItemByIndex(int64_t index, const Ref<CfString>& name);
  bool setBatchProcessorItemSelStart(int64_t index, uint64_t value);
  bool setBatchProcessorItemSelEnd(int64_t index, uint64_t value);
  bool setBatchProcessorItemUseRegion(int64_t index, bool value);
  bool setBatchProcessorAllItemsUseRegion(bool value);
  void resetAllProcessedItems();
  void setSelectedItemsByIndexSet(const IndexSet& indexes);
  void selectAllItems();
  void deselectAllItems();

  // Documents-list hooks; the object of each notification is a dictionary.
  void docsListControllerImportFileIntoProject(const CfRef&) {}
  void docsListControllerRemoveItem(const CfRef& object);
  void docsListControllerRenameItem(const CfRef& object);
  void docsListControllerReplaceProjectAudioFile(const CfRef& object);
  void audioFilePlayerEditingDone(const CfRef& object);

  // ---- Preview (XBatchProcessorPreview.cpp) ----
  void previewProcessing(int64_t index);
  // Replaces the preview player (and deletes the previous preview file);
  // without a URL, by one on a new empty file. Whether a player exists.
  bool initPreviewAudioFilePlayer(const CfURL* url);
  void showHidePreviewFilePlayerWindow(bool show);
  bool isPreviewFilePlayerWindowVisible() const;
  const Ref<XAudioFilePlayer>& previewFilePlayer() const noexcept { return previewFilePlayer_; }
  const Ref<XBatchProcessorPreviewWindowHost>& previewFilePlayerWindow() const noexcept {
    return previewFilePlayerWindow_;
  }
  void hideAllPlugInEditorWindows(bool hide) override;
  void restoreAllPlugInEditorWindowsState() override;

  // ---- Preset files (XBatchProcessorPreset.cpp) ----
  static constexpr OSStatus kNotAPreset = FourCharCode("bPnv");
  // The panels, run window-modal on the project window.
  void savePreset();
  void loadPreset();
  // 0, or the failure's code; kNotAPreset for a file that is no preset.
  OSStatus savePreset(const CfURL* url);
  OSStatus loadPreset(const CfURL* url);

  // ---- Undo and project restore (XBatchProcessorUndo.cpp) ----
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  // Whether the last project restore left out a row or the whole entry.
  bool refusedOnRestore() const noexcept { return refusedOnRestore_; }
  bool prepareCommonBatchProcessorRestore(CfDictionary& dict, Ref<XError>* error);
  bool doBatchProcessorCommonRestore(const CfDictionary& dict, Ref<XError>* error);
  using XAudioGenerator::doUndoState;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool prepareRedoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool prepareFuncPrmUndo(int64_t index, std::string_view undoText);
  bool prepareFxTableUndo(int64_t index, std::string_view undoText);
  bool prepareItemsTableUndo(std::string_view undoText);
  bool prepareExportPrmsUndo(std::string_view undoText);
  bool doFuncPrmUndo(const CfDictionary& userData, Ref<XError>* error);
  bool doItemsTableUndo(const CfDictionary& state);
  bool doExportPrmsUndo(const CfDictionary& state);
  // The restore announces itself once, however it ends.
  void projectRestored() override {}

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }

protected:
  explicit XBatchProcessor(DecodeTag tag);
  ~XBatchProcessor() override;

private:
  bool refusedOnRestore_ = false;
  void batchProcessorCommonInit();
  void initFuncArray();
  void broadcast(std::string_view message, const CfRef& prms = {});
  void broadcastIndex(std::string_view message, int64_t index);
  void postNotification(const char* name);
  // A destination setter's steps: the undo step, the value, the notification.
  template <class T>
  void changeExportPrm(T& field, T value, const char* undoText) {
    prepareExportPrmsUndo(LocalizedString({}, undoText, ""));
    field = value;
    postNotification(kXBatchProcessorUpdateAudioFileSettings);
  }
  void observeDocsList();
  bool isFromMyDocsList(const CfDictionary* note) const;
  // Rows and slots of a state, checked before anything is replaced.
  Ref<CfArray> itemNamesArray() const;
  Ref<CfArray> itemRestoresArray() const;
  Ref<CfArray> funcRestoresArray() const;
  void writeExportPrms(CfDictionary& d) const;
  // The five destination-format values, read, checked and clamped as the
  // format menus offer them before any is applied.
  struct DestFormat {
    uint32_t type = 0;
    int64_t bitDepth = 0, rate = 0, quality = 0, channels = 0;
  };
  static DestFormat destFormatFrom(const CfDictionary& d);
  void applyDestFormat(const DestFormat& f);
  void writeDestFormat(CfDictionary& d) const;
  void applyExportPrms(const CfDictionary& d, bool chunksOnlyWhenPresent);
  // New slots from their dictionaries; throws 'asrt' when one refuses.
  std::vector<Ref<XBatchProcessorFuncItem>> funcItemsFromRestores(const CfArray& restores);
  Ref<CfURL> resolveItemName(const CfString* name) const;
  // The file a marker or region split reads, and its documents-list item.
  Ref<XPhysicalAudioFile> splitSource(const CfURL* url, Ref<XAudioDocsListAudioFileItem>& item) const;
  Ref<XBatchProcessorItem> restoredItem(const CfURL* url, const Ref<CfString>& name, const CfDictionary* restore);

  struct RunFiles;
  struct RowPlan;
  // What a row's outcome depends on, settled on the calling thread in row
  // order before the work: the output's name (the collision answer, the
  // numbering), the source. False with the error set when the row fails.
  bool planItem(const CfURL* folder, XBatchProcessorItem* item, int64_t replaceOrKeepCode, RowPlan& plan,
                Ref<XError>* error);
  // The row's work into a hidden file beside its output; any thread.
  bool renderItem(RowPlan& plan, Ref<XError>* error);
  // Puts the hidden file in place; the output, or null with the error set.
  // A deferred folder flush leaves the row's replace in the plan until the
  // run flushes the folder once for the rows put in place together.
  Ref<CfURL> commitItem(RowPlan& plan, Ref<XError>* error, bool deferFolderFlush = false);
  // The worker threads for a run of `rows` rows.
  unsigned runThreadsFor(size_t rows) const;
  XAudioSendsManager* shownPluginsChain() const;
  void disposePreview();
  // The row's name fit for a file, with its row number when asked for.
  std::string outputBaseName(const XBatchProcessorItem* item) const;

  // The run in progress, null outside one.
  RunFiles* run_ = nullptr;
  unsigned runThreads_ = 0;
  Ref<XAudioFilePlayer> previewFilePlayer_;
  Ref<XBatchProcessorPreviewWindowHost> previewFilePlayerWindow_;
  std::vector<Ref<XBatchProcessorItem>> itemsList_;
  std::vector<Ref<XBatchProcessorFuncItem>> funcArray_;
  int64_t currentFuncEditorViewIndex_ = 0;
  Ref<CfURL> destinationFolder_;
  uint32_t destAudioFileTypeID_ = 0;
  int64_t destAudioFileBitDepth_ = 0;
  int64_t destAudioFileSampleRate_ = 44100;
  int64_t destAudioFileSrcQuality_ = 3;
  int64_t destAudioFileNumOfChannels_ = 0;
  bool saveAIFFExtendedChunks_ = false;
  bool saveWAVEExtendedChunks_ = false;
  int64_t replaceOrKeepExistingFiles_ = 1;
  bool addIDRowNumberToFileNames_ = true;
  bool loadAudioFilesAfterProcessing_ = false;
  bool wasFilePlayerWindowVisible_ = false;
  bool observing_ = false;
};
