#pragma once
// The project's list of documents as its sound sources see it: whether a
// mixer strip is soloed (read on the audio I/O thread), the renaming of a
// source's item, the audio-file items with their names and source URLs, the
// test whether a URL lies inside the project package, and the hand-offs of
// a file to the audio-CD layout and the batch processor.
//
// Main thread only, except hasAStripSoloON.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class CfArray;
class QMenu;
class XAudioCDTextRecord;
class XAudioFileEditor;
class XAudioDocsListAudioFileItem;
class XAudioDocsListEditorLoader;
class XAudioGenerator;
class XAudioProjectDocument;
class XAudioSelection;
class XPhysicalAudioFile;

inline constexpr const char kXAudioDocsListControllerRenameItem[] = "kXAudioDocsListControllerRenameItem";
inline constexpr const char kXAudioDocsListControllerReplaceProjectAudioFile[] =
    "kXAudioDocsListControllerReplaceProjectAudioFile";

class XAudioDocsListController : public CfObject {
public:
  XAudioDocsListController();

  // Lock-free: the second pass of every source reads it.
  bool hasAStripSoloON() const noexcept { return stripSoloON_.load(std::memory_order_relaxed); }
  // The mixer reports its solo state here whenever a strip's solo changes.
  void setHasAStripSoloON(bool on) noexcept { stripSoloON_.store(on, std::memory_order_relaxed); }

  // Renames the source's item; false when the list refuses the name (an
  // empty one).
  virtual bool renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName);

  // ---- Audio-file items ----
  void addAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item);
  void removeAudioFileItem(const XAudioDocsListAudioFileItem* item);
  // Renames the item and posts "kXAudioDocsListControllerRenameItem".
  void renameAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item, const Ref<CfString>& name);
  // Points the item at another file and posts
  // "kXAudioDocsListControllerReplaceProjectAudioFile".
  void replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item, const Ref<CfURL>& url);
  // The item whose present URL is the given one, or null.
  Ref<XAudioDocsListAudioFileItem> audioFileItemByImportedURL(const CfURL* url) const;
  Ref<CfString> audioFileItemNameByURL(const CfURL* url) const;
  // The URL the item at that present URL was imported from, or null.
  Ref<CfURL> sourceAudioFileURLByCurrentURL(const CfURL* url) const;

  // The project package; null outside a saved project.
  Ref<CfURL> projectBundleURL() const { return projectBundleURL_; }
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
  // Whether those modules hold the file; NO until the project has them.
  virtual bool isAudioFileLoadedOnAudioCDLayout(const CfURL* url) const;
  virtual bool isAudioFileLoadedOnBatchProcessor(const CfURL* url) const;
  // Clears the "do not show again" choices (the application quitting).
  static void resetLengthChangeWarnings();

  // ---- Hand-offs to other modules ----
  // Until the project holds an audio-CD layout or a batch processor these
  // report that the module is missing and answer 'nilP'.
  virtual OSStatus loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool stop, int64_t index, int64_t preGap,
                                                       const XAudioSelection* selection,
                                                       const XAudioCDTextRecord* cdTextRecord);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);
  virtual OSStatus loadAudioFileIntoBatchProcessorByURL(const CfURL* url, bool stop, int64_t index,
                                                        const XAudioSelection* selection);
  virtual OSStatus audioFileMarkersToBatchProcessor(const CfURL* url);
  virtual OSStatus audioFileRegionsToBatchProcessor(const CfURL* url);

  // ---- New files and exports of the project's audio files
  // (XAudioDocsListControllerFiles.cpp) ----
  // The project the list belongs to (held weakly).
  Ref<XAudioProjectDocument> audioProject() const;
  void setAudioProject(const Ref<XAudioProjectDocument>& project);
  // Adds an item for the file (named after it) unless one is there; answers the item.
  Ref<XAudioDocsListAudioFileItem> addAudioFile(const CfURL* url);
  // Load targets of new files.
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
  // The whole file as a new project file.
  Ref<CfURL> newAudioFile(XPhysicalAudioFile* physicalFile, std::string_view preferredFileName);
  virtual OSStatus loadItemIntoBatchProcessor(const Ref<XAudioDocsListAudioFileItem>& item, bool stop, int64_t index,
                                              const XAudioSelection* selection);
  // Writes the file over the source its item was imported from, asking
  // first when told to; 0 when written, -128 when the user declined.
  OSStatus exportAndReplaceSourceAudioFile(XPhysicalAudioFile* physicalFile, bool askBeforeOverwrite);
  int showAlert(std::string_view message, OSStatus code);

  // ---- Loading into the audio editor; the list's own drag ----
  // The editor's loader, registered by the editor (not owned); null: none.
  void setAudioEditorLoader(XAudioDocsListEditorLoader* loader) noexcept { audioEditorLoader_ = loader; }
  XAudioDocsListEditorLoader* audioEditorLoader() const noexcept { return audioEditorLoader_; }
  // Checks that the file exists, imports it into the list (its item when it
  // is already there) and loads it into the editor: the item, or null.
  virtual Ref<XAudioDocsListAudioFileItem> loadAudioFileIntoAudioEditorByURL(const CfURL* url);
  // Imports the item when it is not in the list yet and loads it into the
  // editor: 0 or a failure status.
  OSStatus loadItemIntoAudioFileEditor(const Ref<XAudioDocsListAudioFileItem>& item);
  // A new menu "Loaded Audio Files" of the project's audio files for a host
  // (1 audio editor, 3 batch processor, other IDs the CD layout); choosing an
  // item brings that file into the host. The caller owns the menu. A widget
  // class: defined in project/gui, linked only with the GUI library.
  QMenu* audioDocListControllerAudioFilesMenu(int64_t selectorID);
  // The items being dragged out of the list; an empty array when none.
  Ref<CfArray> currentlyDraggedObjects() const;
  void setCurrentlyDraggedObjects(const Ref<CfArray>& items);
  const std::vector<Ref<XAudioDocsListAudioFileItem>>& audioFileItems() const { return audioFileItems_; }

  // ---- The audio editor ----
  // The project's editor model, made on first use with 2 channels and the
  // default number of effect slots, owned by this list.
  Ref<XAudioFileEditor> audioFileEditor();
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);
  // The present URL of the audio-file item of that name, or null.
  Ref<CfURL> audioFileURLByFileName(const Ref<CfString>& name) const;
  // The URL of the project's copy of the file: an item's file is already
  // the project's; null when the file cannot be read.
  Ref<CfURL> importAudioFileIntoProject(const CfURL* url);
  // The project closes: the editor stops every file and lets them go.
  void closeAudioFileEditor();

protected:
  ~XAudioDocsListController() override;

private:
  WeakRef<XAudioProjectDocument> audioProject_;
  XAudioDocsListEditorLoader* audioEditorLoader_ = nullptr;
  Ref<CfArray> currentlyDraggedObjects_;

  Ref<XAudioFileEditor> audioFileEditor_;
  std::atomic<bool> stripSoloON_{false};
  std::vector<Ref<XAudioDocsListAudioFileItem>> audioFileItems_;
  Ref<CfURL> projectBundleURL_;
};
