#pragma once
// The documents list of one project: the roots (one per kind of document)
// and their items, the output buses, the common recorders, the mixer and,
// through its module items, the audio editor, the CD layout and the batch
// processor. It is the root object of the project archive.
//
// Main thread only, except hasAStripSoloON (read on the audio I/O thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "effects/XAudioEffectControl.h"
#include "engine/XAudioSourceList.h"
#include "project/XAudioDocsListInterfaces.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XRefusedProjectEntry.h"
#include "ui/controls/model/XOutlineViewListController.h"

class CfArray;
class CfData;
class CfDictionary;
struct Notification;
class UndoManager;
class XAudioCDLayout;
struct XKeyEvent;
class XAudioCDTextRecord;
class XAudioFilePrms;
class XAudioDocsListAudioFileItem;
class XAudioDocsListEditorLoader;
class XAudioDocsListOpenPanel;
class XAudioDocsListItem;
class XAudioFileEditor;
class XAudioFileFactory;
class XAudioFilePlayer;
class XAudioGenerator;
class XAudioInputOutputRecorder;
class XAudioMixer;
class XAudioOutputManager;
class XAudioOutputRecorder;
class XAudioProjectDocument;
class XAudioSelection;
class XBatchProcessor;
class XError;
class XPhysicalAudioFile;
class QMimeData;

inline constexpr const char kXAudioDocsListControllerRenameItem[] = "kXAudioDocsListControllerRenameItem";
inline constexpr const char kXAudioDocsListControllerReplaceProjectAudioFile[] =
    "kXAudioDocsListControllerReplaceProjectAudioFile";
inline constexpr const char kXAudioDocsListControllerReorderedItem[] = "kXAudioDocsListControllerReorderedItem";
inline constexpr const char kXAudioDocsListControllerLoadOnBatchProcessor[] =
    "kXAudioDocsListControllerLoadOnBatchProcessor";
inline constexpr const char kXAudioDocsListControllerImportAudioFileIntoProject[] =
    "kXAudioDocsListControllerImportAudioFileIntoProject";
inline constexpr const char kXAudioDocsListControllerUnloadedItem[] = "kXAudioDocsListControllerUnloadedItem";
inline constexpr const char kXAudioDocsListControllerLoadOnAudioEditor[] = "kXAudioDocsListControllerLoadOnAudioEditor";
inline constexpr const char kXAudioDocsListControllerLoadOnAudioCDLayout[] =
    "kXAudioDocsListControllerLoadOnAudioCDLayout";
inline constexpr const char kXAudioProjectDocumentProjectFolderChanged[] = "kXAudioProjectDocumentProjectFolderChanged";

// Load-target selector IDs.
enum : int64_t {
  kLoadIntoProjectOnlySelectorID = 0,
  kLoadAlsoIntoAudioEditorSelectorID = 1,
  kLoadAlsoIntoAudioCDLayoutSelectorID = 2,
  kLoadAlsoIntoBatchProcessorSelectorID = 3,
  kReplaceProjectAudioFileSelectorID = 4,
  kInsertIntoAudioCDLayoutSelectorID = 5,
  kAddRegionToAudioCDLayoutSelectorID = 6,
  kReplaceAudioCDRegionSelectorID = 7,
  kImportIntoProjectSelectorID = 8,
};

// What a drop on the outline hands to its deferred work: the files read
// from the drag (the drag's data is gone by then), whether the outline
// itself is the source, and the waveform view's answer when it is one.
struct XAudioDocsListDragInfo {
  std::vector<Ref<CfURL>> urls;
  bool fromOutline = false;
  std::function<void(int64_t)> waveformAcceptedDrag;
};

class XAudioDocsListController : public XOutlineViewListController, public XAudioSourceList {
public:
  static constexpr const char kClassName[] = "XAudioDocsListController";
  static constexpr int32_t kArchiveVersion = 562;

  // A new, empty project's list (roots under the switches, buses, mixer).
  XAudioDocsListController();
  // Makes the lists the ones the sound sources follow.
  static void installAsSourceList();

  // ---- Process-wide switches: which roots exist and which are shown ----
  struct RootSwitch {
    bool use = true;
    bool showOnItemsTable = true;
  };
  static RootSwitch appUseSwitch(int32_t type);
  static void setAppUse(int32_t type, bool use, bool showOnItemsTable);
  static bool appUseAudioFiles() { return appUseSwitch(4).use; }
  static bool appUseAudioEditor() { return appUseSwitch(6).use; }
  static bool appUseAudioCDLayout() { return appUseSwitch(5).use; }
  static bool appUseBatchProcessor() { return appUseSwitch(7).use; }
  static bool appUseAudioInputs() { return appUseSwitch(1).use; }
  static bool appUseAudioInputRecorders() { return appUseSwitch(3).use; }
  static bool appUseVirtualInstruments() { return appUseSwitch(2).use; }
  static void setAppUseCommonInputRecorder(bool use);
  static void setAppUseCommonOutputRecorder(bool use);
  static bool appUseCommonInputRecorder();
  static bool appUseCommonOutputRecorder();
  // Every switch back to its value at start (tests).
  static void resetAppSwitches();

  // ---- Archive (XAudioDocsListControllerArchive.cpp) ----
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {XOutlineViewListController::kClassName}; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // The rebuilt list; null when a step of reading failed (the alert is
  // shown): a half-built list is never answered as whole.
  static Ref<XAudioDocsListController> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClasses();
  // The classes a project archive may hold.
  static std::set<std::string> archiveClasses();
  // The bounds a project's archive is read within: room for a CD layout of
  // the most regions and tracks it holds beside the other items, so that
  // every project the model allows opens again.
  static const KeyedUnarchiver::Limits& archiveLimits();
  // Other bounds for both the save's check and the read (a test's small
  // ones); null puts the model's back.
  static void setArchiveLimits(const KeyedUnarchiver::Limits* limits);
  // The archive bytes of the list; empty with the error text on failure,
  // and when it would not be read back within archiveLimits().
  std::vector<uint8_t> archivedData(std::string* error = nullptr, const KeyedArchiver::Progress& progress = {}) const;
  static Ref<XAudioDocsListController> unarchive(const std::vector<uint8_t>& bytes, std::string* error);

  // ---- End ----
  void dispose();
  void projectWillClose() { dispose(); }
  void initCommonAudioOutputRecorder();
  void initCommonAudioInputRecorder();

  // ---- Roots and modules ----
  Ref<XOutlineViewRootItem> rootItemByType(int64_t type) const;
  Ref<XAudioFileEditor> audioFileEditor() const;
  Ref<XAudioCDLayout> audioCDLayout() const;
  Ref<XBatchProcessor> batchProcessor() const;
  Ref<XAudioOutputRecorder> audioOutputRecorder() const;
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder() const;
  Ref<XAudioMixer> audioMixer() const;
  uint64_t numOfAudioOutputManagers() const { return audioOutputManagerList_.size(); }
  Ref<XAudioOutputManager> audioOutputManagerByIndex(uint64_t index) const;
  std::string audioOutputManagerNameByIndex(uint64_t index) const;
  int64_t audioOutputManagerIndex(const XAudioOutputManager* bus) const;
  Ref<UndoManager> undoManager() const;
  Ref<XAudioFileFactory> audioFileFactory() const;
  // The project's factory, else the current project's (a list being read
  // has no project yet).
  Ref<XAudioFileFactory> projectAudioFileFactory() const;
  void expandRootItemByType(int32_t type, bool expand);
  bool isRootItemExpanded(int32_t type) const;

  // Lock-free: the second pass of every source reads it.
  bool hasAStripSoloON() const noexcept override { return stripSoloON_.load(std::memory_order_relaxed); }
  // The mixer reports its solo state here whenever a strip's solo changes.
  void setHasAStripSoloON(bool on) noexcept { stripSoloON_.store(on, std::memory_order_relaxed); }

  // ---- Classification ----
  int32_t itemType(const CfObject* item) const override;
  XAudioDocsListControllerDelegate* audioDocsListControllerDelegate() const { return delegate_; }
  void setAudioDocsListControllerDelegate(XAudioDocsListControllerDelegate* d) { delegate_ = d; }
  bool alwaysShowSourceFilePath();

  // ---- Audio-file lookups (the children of the audio-files root) ----
  std::vector<Ref<XAudioDocsListAudioFileItem>> audioFileItemsList() const;
  std::vector<Ref<XAudioDocsListAudioFileItem>> audioFileItems() const;
  int64_t audioFileItemIndex(const XAudioDocsListAudioFileItem* item) const;
  Ref<CfURL> audioFileURL(int64_t index) const;
  Ref<XAudioDocsListAudioFileItem> audioFileItemByURL(const CfURL* url) const;
  Ref<XAudioDocsListAudioFileItem> audioFileItemBySourceURL(const CfURL* url) const;
  Ref<XAudioDocsListAudioFileItem> audioFileItemByImportedURL(const CfURL* url) const;
  Ref<XAudioDocsListAudioFileItem> audioFileItemByFileName(const std::string& name) const;
  // The item whose own unique ID is the one given.
  Ref<XAudioDocsListAudioFileItem> audioFileItemByUniqueID(int64_t uniqueID) const;
  Ref<CfString> audioFileItemNameByURL(const CfURL* url) const;
  Ref<CfString> audioFileItemNameByImportedURL(const CfURL* url) const;
  Ref<CfURL> audioFileURLByFileName(const Ref<CfString>& name) const;
  Ref<CfURL> sourceAudioFileURLByCurrentURL(const CfURL* url) const;
  Ref<CfURL> sourceAudioFileURLByImportedURL(const CfURL* url) const;
  bool setSourceAudioFileURLtoImportedURL(const CfURL* url);
  bool sourceAudioFileIsATempFile(const CfURL* url) const;
  bool isItANewAudioFile(const CfURL* url) const;
  void setItIsANewAudioFile(const CfURL* url, bool flag);
  bool isAudioFileOnList(const CfURL* url) const;
  Ref<XAudioDocsListAudioFileItem> isAudioFileImportedIntoProject(const CfURL* url) const;
  bool isAudioFileItemOnList(const XAudioDocsListAudioFileItem* item) const;
  bool isAudioFileItemDirty(const XAudioDocsListAudioFileItem* item) const;

  // ---- Lookups over all kinds (shown roots only) ----
  Ref<XAudioDocsListItem> itemByAudioGenerator(const XAudioGenerator* source) const;
  Ref<XAudioDocsListItem> itemByUniqueID(int64_t uniqueID) const;

  // ---- Names ----
  bool isItemNameUsed(const std::string& name, int32_t docType) const;
  bool isItemNameUsed(const XOutlineViewListItem* item, const std::string& name) const;
  bool isAudioFileItemNameUsed(const std::string& name) const { return isItemNameUsed(name, 4); }
  // A name no item of the type has: the proposed one when free, else the
  // base with " - " and the type's next seed.
  std::string itemUniqueName(const std::string* name, int32_t docType);
  std::string audioFileItemUniqueName(const std::string& name) { return itemUniqueName(&name, 4); }
  // The type's counter, then counted on; they run across projects.
  static int64_t numOfDocsSeedIDByDocType(int32_t docType);
  static void resetDocsSeedIDs();

  // ---- Selection ----
  std::vector<Ref<XOutlineViewListItem>> selectedItemsByType(int32_t type) const;
  std::vector<Ref<XOutlineViewListItem>> selectedItems() const;
  int64_t numOfSelectedItemsByType(int32_t type) const;

  // ---- Validity and the file manager ----
  bool checkIfAudioFileItemIsValid(const XAudioDocsListAudioFileItem* item);
  void showSourceURLOnTheFinder(const XAudioDocsListAudioFileItem* item);
  static void setWorkspace(XAudioDocsListWorkspace* workspace);
  static XAudioDocsListWorkspace* workspace();

  // ---- Adding (XAudioDocsListControllerAdding.cpp) ----
  // The one way an audio file enters the project: null when the URL is
  // already listed. A negative index appends.
  Ref<XAudioDocsListAudioFileItem> insertAudioFile(const CfURL* url, int64_t index);
  Ref<XAudioDocsListAudioFileItem> addAudioFile(const CfURL* url);
  // Puts an item made elsewhere under the audio-files root (the players' tests and
  // the editor's drops hand over items they made).
  void addAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item);
  Ref<XAudioDocsListItem> addDocItem(int32_t type);
  Ref<XAudioDocsListItem> addDocItem(int32_t type, const std::string& name);
  // The instrument menu's entry: its title and its menu's title.
  void addVirtualInstruments(const XAudioDocsListMenuEntry& entry, const std::string& menuTitle);
  void addVirtualInstrument(const std::string& plugInName, const std::string& manName);
  void reorderAudioFileItem(const XAudioDocsListAudioFileItem* item, int64_t destIndex);
  // The instruments menu: one submenu per maker of the plug-ins manager.
  std::vector<XAudioDocsListMenu> virtualInstrumentsMenu() const;
  // The mute warnings of new inputs and recorders (until their box is ticked).
  static void resetMuteWarnings();

  // ---- Batch loads ----
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoBatchProcessorByURL(const CfURL* url);
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoBatchProcessorByURL(const CfURL* url, bool* stop, int64_t index,
                                                                        const XAudioSelection* selection);
  OSStatus loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item);
  OSStatus loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop, int64_t index,
                                      const XAudioSelection* selection);
  // The players' forms: a status instead of the item.
  virtual OSStatus loadAudioFileIntoBatchProcessorByURL(const CfURL* url, bool stop, int64_t index,
                                                        const XAudioSelection* selection);
  virtual OSStatus loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item, bool stop, int64_t index,
                                              const XAudioSelection* selection);
  virtual OSStatus audioFileMarkersToBatchProcessor(const CfURL* url);
  virtual OSStatus audioFileRegionsToBatchProcessor(const CfURL* url);

  // ---- Removing and exporting (XAudioDocsListControllerRemoving.cpp) ----
  int64_t numOfRemovableItems() const;
  void removeAllItems(bool showWarning);
  void removeAllItemsByType(int32_t type, bool showWarning);
  void removeAllItemsByType(int32_t type);
  void removeSelectedItemByType(int32_t type, bool showWarning);
  void removeSelectedItemByType(int32_t type);
  bool removeItem(int32_t type, const Ref<XOutlineViewListItem>& item) override;
  bool removeItemByAudioGenerator(const XAudioGenerator* source);
  // Hands the selected audio files of the type to the exporter (without
  // one, to the project's export of items); the alert when none is selected.
  void exportSelectedItemByType(int32_t type);
  using ItemsExporter = std::function<void(const std::vector<Ref<XAudioDocsListAudioFileItem>>&)>;
  void setSelectedItemsExporter(ItemsExporter exporter) { selectedItemsExporter_ = std::move(exporter); }
  bool canExportAndReplaceSourceFile(const XAudioDocsListAudioFileItem* item) const;
  OSStatus exportAndReplaceSourceAudioFileByURL(const CfURL* sourceURL, bool askBeforeOverwrite);
  // The item's current file written over its source: beside it first, then
  // renamed into place; 0, -128 when the user declined, or the failure.
  OSStatus exportAndReplaceSourceAudioFile(const XAudioDocsListAudioFileItem* item, bool askBeforeOverwrite);
  // The player's form: the physical file over the source of its item.
  OSStatus exportAndReplaceSourceAudioFile(XPhysicalAudioFile* physicalFile, bool askBeforeOverwrite);

  // ---- Package file lists ----
  const std::vector<Ref<CfURL>>& projectUrlsToDelete() const { return projectUrlsToDelete_; }
  const std::vector<Ref<CfURL>>& projectUrlsToConfirm() const { return projectUrlsToConfirm_; }
  // Settling them (XAudioDocsListControllerProjectFolder.cpp): a save trashes
  // the delete list and forgets the confirm list; a close deletes the
  // confirm list and forgets the delete list. A URL an item still uses, or
  // one that is not directly in the package's "AudioFiles", is skipped.
  void keepProjectUrlsToConfirm();
  void keepProjectUrlsToDelete();
  void trashProjectUrlsToDelete();
  void trashProjectUrlsToConfirm();
  int64_t newAudioLoadSelectorID() const { return newAudioLoadSelectorID_; }
  void setNewAudioLoadSelectorID(int64_t id) { newAudioLoadSelectorID_ = id; }

  // ---- Renaming, menus, bookmarks, recent project (XAudioDocsListControllerRenaming.cpp) ----
  void renameItem(const Ref<XOutlineViewListItem>& item);
  bool renameItem(const Ref<XOutlineViewListItem>& item, const std::string& newName);
  bool renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName) override;
  // Renames the item through the uniqueness rule and posts the notification.
  void renameAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item, const Ref<CfString>& name);
  static void setRenameSheet(XAudioDocsListRenameSheet* sheet);
  void hideAllPluginsWindows(bool hide);
  XAudioDocsListMenu audioDocListControllerAudioFilesMenu(int64_t selectorID);
  XAudioDocsListMenu audioDocListControllerAudioFilesMenu(const CfRef& target, const std::string& action) const;
  bool validateMenuItem(const XAudioDocsListMenuEntry& entry) const;
  std::vector<Ref<CfData>> audioDocAudioFileBookmarks() const;
  std::vector<Ref<CfData>> audioDocSourceAudioFileBookmarks() const;
  bool shouldRestoreLastProjectAudioFiles();
  bool shouldRestoreLastProjectAudioFilesOnEditor();
  bool shouldRestoreLastProjectBatchProcessor();
  void restoreLastProjectAudioFiles();
  void restoreLastProjectAudioFilesOnEditor(const CfURL* url);
  void restoreRecentProjectBatchProcessor(const CfURL* url);
  void saveRecentProjectEditorAudioFileURLs(const CfURL* url);
  void saveRecentProjectBatchProcessor(const CfURL* url);

  // The project package; null outside a saved project.
  Ref<CfURL> projectBundleURL() const;
  void setProjectBundleURL(const Ref<CfURL>& url) { projectBundleURL_ = url; }
  // Whether the URL lies inside the package, after resolving "." and "..".
  bool isSourceAudioFileURLIntoProjectBundle(const CfURL* url) const;

  // ---- Permissions of edits ----
  // Whether the file's length may change now. A file the audio-CD layout or
  // the batch processor also uses is first warned about (each warning can
  // be switched off until the application quits); Cancel answers NO.
  bool canChangeFileLength(const CfURL* url);
  // NO, after an alert, for a file the audio-CD layout uses.
  bool canChangeSampleRate(const CfURL* url);
  virtual bool isAudioFileLoadedOnAudioCDLayout(const CfURL* url) const;
  virtual bool isAudioFileLoadedOnBatchProcessor(const CfURL* url) const;
  // Clears the "do not show again" choices (the application quitting).
  static void resetLengthChangeWarnings();

  // ---- Hand-offs to the CD layout ----
  virtual OSStatus loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool stop, int64_t index, int64_t preGap,
                                                       const XAudioSelection* selection,
                                                       const XAudioCDTextRecord* cdTextRecord);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);

  // ---- New files of the project (XAudioDocsListControllerFiles.cpp) ----
  Ref<XAudioProjectDocument> audioProject() const;
  void setAudioProject(const Ref<XAudioProjectDocument>& project);
  static constexpr int32_t kLoadNowhere = 0;
  static constexpr int32_t kLoadIntoAudioEditor = 1;
  static constexpr int32_t kLoadIntoAudioCDLayout = 2;
  static constexpr int32_t kLoadIntoBatchProcessor = 3;
  // A new file in the project's audio-files folder under a free name made
  // from the preferred one, holding the range (one channel when the range
  // names one) in the type given, added to the list and loaded where the
  // selector says. Null on failure.
  Ref<CfURL> audioFileFromSelectionWithOptions(XPhysicalAudioFile* physicalFile, uint32_t audioFileTypeID,
                                               std::string_view preferredFileName, const XAudioSelection* selection,
                                               int32_t loadSelectorID, bool itIsANewFile);
  // An alert with the code; answers the button (the first).
  int showAlert(std::string_view message, OSStatus code);

  // ---- Loading into the audio editor; the list's own drag ----
  // The editor's loader, registered by the editor (not owned); null: none.
  void setAudioEditorLoader(XAudioDocsListEditorLoader* loader) noexcept { audioEditorLoader_ = loader; }
  XAudioDocsListEditorLoader* audioEditorLoader() const noexcept { return audioEditorLoader_; }
  // The items being dragged out of the list; an empty array when none.
  Ref<CfArray> currentlyDraggedObjects() const;
  void setCurrentlyDraggedObjects(const Ref<CfArray>& items);

  // ---- Drops on the outline (XAudioDocsListControllerDragging.cpp) ----
  // The formats the outline takes, in order.
  static std::vector<std::string> pasteboardAcceptableTypes();
  // The dropped local files of an audio type the system reads, in drag order.
  static std::vector<Ref<CfURL>> acceptableURLsFromPasteboard(const QMimeData* data);
  static bool containsAcceptableURLsFromPasteboard(const QMimeData* data);
  // Answers none (0), copy (1) or move (16). A child index of -1 is a drop
  // onto the item; a null item the outline as a whole.
  int32_t outlineViewValidateDrop(const QMimeData* data, bool fromOutline, const CfObject* item,
                                  int64_t childIndex) const;
  // Starts the work of an accepted drop (deferred on the main loop); always true.
  bool outlineViewAcceptDrop(const XAudioDocsListDragInfo& info, const CfObject* item, int64_t childIndex);
  void performDragReorderWithDragInfo(const XAudioDocsListDragInfo& info, int64_t destIndex);
  void performAudioEditorLoadWithDragInfo(const XAudioDocsListDragInfo& info, const CfObject* item);
  void performAudioCDLayoutLoadWithDragInfo(const XAudioDocsListDragInfo& info, const CfObject* item);
  void performBatchProcessorLoadWithDragInfo(const XAudioDocsListDragInfo& info, const CfObject* item);
  void performAudioFileInsertWithDragInfo(const XAudioDocsListDragInfo& info, const CfObject* item, int64_t childIndex);
  Ref<CfArray> tempDraggedObjects() const;
  // The buttons of the outline's cells.
  void audioFileItemTableCellViewInfoButton(int64_t index);
  // Types 1 and 3 add an item, 4 opens the file panel; the instruments'
  // menu of type 2 is the view's to show.
  void audioDocsListItemTableCellViewAddItem(int32_t type);
  void audioDocsListItemTableCellViewRemoveItem(int32_t type);
  void audioDocsListItemTableCellViewSaveItem(int32_t type);
  // Selects the file in the file manager.
  void revealInFileManager(const Ref<CfURL>& url);
  // The row menus of the item kinds (not owned); a right-click on a row
  // shows its kind's menu.
  QMenu* audioFileItemMenu() const { return audioFileItemMenu_; }
  void setAudioFileItemMenu(QMenu* m) { audioFileItemMenu_ = m; }
  QMenu* audioInputItemMenu() const { return audioInputItemMenu_; }
  void setAudioInputItemMenu(QMenu* m) { audioInputItemMenu_ = m; }
  QMenu* audioInputRecorderItemMenu() const { return audioInputRecorderItemMenu_; }
  void setAudioInputRecorderItemMenu(QMenu* m) { audioInputRecorderItemMenu_ = m; }
  QMenu* virtualInstrumentsItemMenu() const { return virtualInstrumentsItemMenu_; }
  void setVirtualInstrumentsItemMenu(QMenu* m) { virtualInstrumentsItemMenu_ = m; }
  QMenu* defaultMenuForRow(int64_t row) override;

  // Replaces the project's editor (the editor item's).
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);
  // The project closes: the editor stops every file and lets them go.
  void closeAudioFileEditor();

  // ---- The project's copies (XAudioDocsListControllerImport.cpp) ----
  // The URL the project now uses for the file (a file not listed is added
  // first, one not imported is copied into "AudioFiles" at the rate asked
  // for, 0: its own); null on failure, reported through the error when one
  // is asked for, else by an alert.
  Ref<CfURL> importAudioFileIntoProject(const CfURL* url);
  Ref<CfURL> importAudioFileIntoProject(const CfURL* url, float destSampleRate);
  Ref<CfURL> importAudioFileIntoProject(const CfURL* url, float destSampleRate, Ref<XError>* error);
  // 0 when the item is the project's at that rate; 2407 for an imported
  // item at another rate; 'iErr' when the copy failed (after its alert).
  OSStatus importAudioFileItemIntoProject(const Ref<XAudioDocsListAudioFileItem>& item, float destSampleRate,
                                          Ref<XError>* error);
  bool askBeforeToReplace(const XAudioDocsListAudioFileItem* item, const CfURL* url);
  // The open panel chooses the new file.
  void replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item);
  // The new file copied into the project becomes the item's file for every
  // player of the old one; 0, -128 when the user declined, or the failure.
  OSStatus replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item, const CfURL* url, bool showWarning,
                                   bool renameItem);
  bool reloadSourceAudioFile(const Ref<XAudioDocsListAudioFileItem>& item, bool showWarning);
  // The list was told the project folder moved or a plug-in loaded.
  void projectFolderChanged(const Notification& note);
  void audioEffectControlPluginLoaded(const Notification& note);
  // Every copy of a file that lies elsewhere is deleted; its item uses its
  // source again.
  void cleanUpImportedAudioFileItems();
  void moveAudioFileOverviewsIntoProjectFolder();

  // Keys no module took; the list handles none and answers NO. Virtual so
  // that a list standing in for it can see them.
  virtual bool keyDown(const CfRef& sender, const XKeyEvent& event);
  virtual bool keyUp(const CfRef& sender, const XKeyEvent& event);

  // ---- Loads into the editor and the CD layout (XAudioDocsListControllerEditor.cpp) ----
  // The file imported and opened in the editor as the project's copy; its
  // item, or null.
  virtual Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioEditorByURL(const CfURL* url);
  // 0 or the failure status.
  OSStatus loadItemIntoAudioFileEditor(const Ref<XAudioDocsListAudioFileItem>& item);
  OSStatus loadSelectedAudioFileItemsIntoAudioFileEditor();
  OSStatus loadSelectedAudioFileItemsIntoBatchProcessor();
  OSStatus loadSelectedAudioFileItemsIntoAudioCDLayout();
  // A negative index appends; a pre-gap of -1 is the layout's default. The
  // stop flag is set after an alert and cleared after a load.
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url);
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool* stop);
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool* stop, int64_t index);
  Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool* stop, int64_t index,
                                                                       int32_t preGap, const XAudioSelection* selection,
                                                                       const XAudioCDTextRecord* cdTextRecord);
  OSStatus loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item);
  OSStatus loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop, int64_t index);
  OSStatus loadItemIntoAudioCDLayout(const Ref<XAudioDocsListAudioFileItem>& item, bool* stop, int64_t index,
                                     int32_t preGap, const XAudioSelection* selection,
                                     const XAudioCDTextRecord* cdTextRecord);
  // Appends or inserts the menu entry's file (or files the user chooses,
  // without an entry) as the append-or-insert sheet or its stored choice says.
  void addAudioRegionToAudioCDLayoutFromFile(const XAudioDocsListMenuEntry* sender);
  CfRef audioCDImportCustomDLG() const { return audioCDImportCustomDLG_; }
  void setAudioCDImportCustomDLG(const CfRef& dialog) { audioCDImportCustomDLG_ = dialog; }

  // ---- The audio editor's counterpart (XAudioDocsListControllerCoordination.cpp) ----
  // Whether the editor's files may close, their unsaved changes settled
  // (saved or discarded); false when the user cancels or saving fails.
  bool canCloseAll();
  bool canCloseAllFilesOnAudioEditor();
  bool editorCanCloseAudioFile(const CfURL* url);
  bool editorWillCloseAudioFile(const CfURL* url);
  bool editorSaveAudioFile(const CfURL* url);
  bool editorWillDiscardAudioFile(const CfURL* url);
  void closeAllAudioFilesOnAudioEditor();
  void closeCurrentAudioFileOnAudioEditor();
  bool closeAudioFilesOnAudioEditor(const Ref<XAudioFilePlayer>& player);
  void saveAllAudioFilesOnAudioEditor();
  // The menu entry's tag is the index of an audio-file item.
  void loadAudioFileIntoAudioEditorByMenuItemCmd(const XAudioDocsListMenuEntry* sender);
  void appendAudioFileIntoAudioCDLayoutByMenuItemCmd(const XAudioDocsListMenuEntry* sender);
  void insertAudioFileIntoAudioCDLayoutByMenuItemCmd(const XAudioDocsListMenuEntry* sender);
  void loadAudioFileIntoAudioCDLayoutReplacingByMenuItemCmd(const XAudioDocsListMenuEntry* sender);
  void loadAudioFileIntoBatchProcessorByMenuItemCmd(const XAudioDocsListMenuEntry* sender);
  void loadAudioFileByMenuItemCmd(const XAudioDocsListMenuEntry* sender, int64_t selectorID);
  void doubleClickOnItem(const CfRef& item) override;

  // ---- New files and imports (XAudioDocsListControllerNewFiles.cpp) ----
  // The open panel (not owned); null: none, and nothing is chosen.
  static void setOpenPanel(XAudioDocsListOpenPanel* panel);
  static XAudioDocsListOpenPanel* installedOpenPanel();
  // A new file in the temporary folder, empty or a copy of the file, listed
  // and loaded where newAudioLoadSelectorID says; its URL, or null.
  Ref<CfURL> newAudioFile(XPhysicalAudioFile* physicalFile, std::string_view preferredFileName);
  Ref<CfURL> newAudioFile();
  Ref<CfURL> newAudioFileFromClipboard();
  // A file just recorded, appended with its new-file flag.
  Ref<XAudioDocsListAudioFileItem> addNewAudioFile(const CfURL* url);
  // Runs the panel as a sheet (one file for ID 4, else several); the chosen
  // files go to the target of the ID (for ID 4 the user data is the item
  // whose file they replace).
  void openAudioFile(const CfRef& userData, int64_t selectorID);
  // The settings sheet chooses the new file's name and format (-1: the
  // source's); made in "AudioFiles" when the sheet ends with OK, holding
  // the source's audio when there is one.
  void newAudioFileByPrms(XPhysicalAudioFile* physicalFile, bool loadIntoEditor, std::string_view preferredFileName,
                          bool asSourceOption);
  CfRef xNewAudioFileSettingsDLG() const { return xNewAudioFileSettingsDLG_; }
  void importDualMonoToStereo(int64_t selectorID);
  // The two chosen mono files as one stereo file, handed to the load target.
  void importDualMonoFiles(const std::vector<Ref<CfURL>>& urls, int64_t selectorID);
  void importBinaryAudioFile(int64_t selectorID);
  // One headerless data file, read with the record, as a new project file.
  void importBinaryAudioFile(const CfURL* url, const Ref<XAudioFilePrms>& prms, int64_t selectorID);
  // Receives a sample from a hardware sampler over MIDI (the shared
  // sampler's dialog) and imports its file into the project: 0, -128 after
  // a Cancel or a failed reception, or the import's error.
  OSStatus midiSDSReceive();

protected:
  struct DecodeTag {};
  explicit XAudioDocsListController(DecodeTag);
  ~XAudioDocsListController() override;

private:
  friend class XAudioDocsListArchiveReader;

  void makeOutputBuses(uint64_t count);
  void makeMixerAndObserve();
  void observeNotifications();
  Ref<XOutlineViewRootItem> audioFilesRoot() const { return rootItemByType(4); }
  void post(const char* name, const CfObject* item);
  // Adds the URL to the list of files to delete, taking it off the list to
  // confirm instead when it waits there (and the reverse for confirm).
  void noteProjectUrlToDelete(const Ref<CfURL>& url);
  void noteProjectUrlToConfirm(const Ref<CfURL>& url);
  // Whether a settling pass may remove the file (XAudioDocsListControllerProjectFolder.cpp).
  bool mayRemoveProjectFile(const CfURL* url) const;
  void removeProjectFiles(std::vector<Ref<CfURL>>& urls, bool toTrash);

  // Where copies go: the project's, else the current project's.
  Ref<CfURL> projectAudioFilesFolderURL() const;
  Ref<CfURL> copyIntoProject(const Ref<XAudioDocsListAudioFileItem>& item, const CfURL* from, float destSampleRate,
                             Ref<XError>* error, OSStatus* status = nullptr);
  // An item listed by an import that did not finish goes again, with the
  // project's change count as it was before it was listed.
  void withdrawAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item, int64_t changesBefore,
                             int64_t changesListed);
  bool handToAudioEditor(const Ref<XAudioDocsListAudioFileItem>& item);
  OSStatus loadSelectedAudioFileItems(const std::function<void(const Ref<XAudioDocsListAudioFileItem>&)>& load);
  struct CDLayoutPlacement {
    Ref<CfURL> file;
    int64_t index;
    int32_t preGap;
    const XAudioSelection* selection;
    const XAudioCDTextRecord* cdTextRecord;
    Ref<CfString> fallbackName;
    uint64_t length;
    std::vector<Ref<XAudioCDTextRecord>> chunkRecords;
  };
  // The file's regions (or the whole file) onto the layout, after the
  // region question; 0, -128, or a refusal (after its alert).
  OSStatus placeOnAudioCDLayout(XAudioCDLayout& layout, const CDLayoutPlacement& placement, Ref<XError>* layoutError);
  void refusedOnAudioCDLayout(const XError* layoutError);
  OSStatus loadAudioFileIntoAudioCDLayout(const CfURL* url, bool* stop, int64_t index, int32_t preGap,
                                          const XAudioSelection* selection, const XAudioCDTextRecord* cdTextRecord,
                                          Ref<XAudioDocsListAudioFileItem>* loaded);
  Ref<CfURL> projectFileForSplit(const CfURL* url);
  OSStatus splitIntoAudioCDLayout(const CfURL* url, const char* operation,
                                  OSStatus (XAudioCDLayout::*split)(const CfURL*));
  void loadNewAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item);
  Ref<XAudioDocsListAudioFileItem> handToLoadTarget(const CfURL* url, int64_t selectorID, bool imported,
                                                    const char* operation);

  XAudioDocsListControllerDelegate* delegate_ = nullptr;
  WeakRef<XAudioProjectDocument> audioProject_;
  XAudioDocsListEditorLoader* audioEditorLoader_ = nullptr;
  Ref<CfArray> currentlyDraggedObjects_;
  Ref<CfArray> tempDraggedObjects_;
  QMenu* audioFileItemMenu_ = nullptr;
  QMenu* audioInputItemMenu_ = nullptr;
  QMenu* audioInputRecorderItemMenu_ = nullptr;
  QMenu* virtualInstrumentsItemMenu_ = nullptr;

  std::vector<Ref<XAudioOutputManager>> audioOutputManagerList_;
  Ref<XAudioOutputRecorder> audioOutputRecorder_;
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder_;
  Ref<XAudioMixer> audioMixer_;
  Ref<XOutlineViewRootItem> audioFileEditorRootItem_;
  Ref<XOutlineViewRootItem> audioCDLayoutRootItem_;
  Ref<XBatchProcessor> batchProcessor_;
  // Entries of the opened archive that could not be restored, saved back.
  mutable XRefusedProjectEntry refusedCDLayoutEntry_;
  mutable XRefusedProjectEntry refusedBatchEntry_;
  std::vector<Ref<CfURL>> projectUrlsToDelete_;
  std::vector<Ref<CfURL>> projectUrlsToConfirm_;
  // Items whose copy is being made (the window answers meanwhile).
  std::vector<const XAudioDocsListAudioFileItem*> itemsBeingCopied_;
  int64_t newAudioLoadSelectorID_ = 0;
  std::vector<uint64_t> observers_;
  ItemsExporter selectedItemsExporter_;

  std::atomic<bool> stripSoloON_{false};
  Ref<CfURL> projectBundleURL_;
  CfRef xNewAudioFileSettingsDLG_;
  CfRef audioCDImportCustomDLG_;
};
