#pragma once
// The document of one open project: it owns the documents list and the
// project's audio-file factory, makes the project window's controller
// through an installed factory, forwards commands and keys to the module in
// view, turns every change of the project into its edited state, and reads
// and writes the project package (XAudioProjectDocumentPackage.cpp). One
// project counts as current at a time. Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audiofile/XAudioProjectFolders.h"
#include "engine/XAudioSourceProject.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/documents/Document.h"
#include "platform/documents/DocumentPanels.h"
#include "platform/foundation/StatusException.h"
#include "project/XAudioDocsListInterfaces.h"
#include "project/XProjectPackageLock.h"
#include "project/XProjectPackageStamp.h"

class CfDictionary;
struct Notification;
class UndoManager;
class XAudioDocsListAudioFileItem;
class XAudioDocsListController;
class XAudioProjectChoosenURLDelegate;
class XAudioProjectMainWindowControllerInterface;
class XAudioProjectPackageWriter;
#include "project/XAudioRecorderWindowControllerInterface.h"
struct XKeyEvent;
class XAudioFileExportPrms;
class XAudioFileFactory;
class XAudioFilePlayer;
class XAudioSelection;
class XError;
class XExportAudioFileCustomViewController;
class XPhysicalAudioFile;
struct AudioStreamBasicDescription;

// The modules of a project whose transport the others may follow besides the
// application's master clock.
enum class XProjectMasterTransportSlot { AudioEditorCurrentPlayer = 0, AudioCDLayout = 1, Mixer = 2 };

inline constexpr const char kXAudioProjectMainViewControllerSwitchMainViewCmd[] =
    "kXAudioProjectMainViewControllerSwitchMainViewCmd";
inline constexpr const char kXAudioProjectMainViewControllerWillSwitchMainView[] =
    "kXAudioProjectMainViewControllerWillSwitchMainView";
inline constexpr const char kXAudioProjectMainViewControllerSwitchedMainView[] =
    "kXAudioProjectMainViewControllerSwitchedMainView";
inline constexpr const char kXAudioProjectDocumentProjectDidLoad[] = "kXAudioProjectDocumentProjectDidLoad";
inline constexpr const char kXAudioProjectDocumentProjectSetDirty[] = "kXAudioProjectDocumentProjectSetDirty";
inline constexpr const char kXAudioProjectDocumentShowHideInputRecorder[] =
    "kXAudioProjectDocumentShowHideInputRecorder";

class XAudioProjectDocument : public Document,
                              public XAudioDocsListControllerDelegate,
                              public XAudioProjectFolders,
                              public XAudioSourceProject {
public:
  // The package's extension and document type.
  static constexpr const char kFileExtension[] = "brevproject";
  static constexpr const char kDocumentType[] = "com.BREV.Project";

  // Creates the project's factory and makes itself the factory's project.
  // The documents list is made by init(), which also observes the project's
  // notifications; the plain constructor leaves both to the caller.
  XAudioProjectDocument();
  // The creation sequence of the application's project document
  // (XBrevaneAudioProjectDocument): the recovery question when Alt is held,
  // a new documents list, the output device's rate, the observers. Null
  // when a step failed (reported under "init").
  static Ref<XAudioProjectDocument> init();

  // Who reverts a project: the document controller installs itself at
  // creation; empty: a revert does nothing.
  using RevertHandler = std::function<void(const Ref<XAudioProjectDocument>& project)>;
  static void setRevertHandler(RevertHandler handler);

  // The global undo switch; on at start.
  static bool undoRedoEnabled() noexcept;
  static void setUndoRedoEnabled(bool enabled) noexcept;

  Ref<XAudioFileFactory> audioFileFactory() const override;

  // 0 normally, 1 to open without loading plug-ins, 2 to ask before each.
  static int32_t loadInRecoveryMode() noexcept;
  static void setLoadInRecoveryMode(int32_t mode) noexcept;

  // ---- The package (XAudioProjectDocumentPackage.cpp) ----
  std::string fileExtension() const override { return kFileExtension; }
  // The framework's location, then, when the path changed: the package and
  // its "AudioFiles" folder follow and "kXAudioProjectDocumentProjectFolderChanged"
  // is posted once.
  void setFileURL(const Ref<CfURL>& url) override;
  // The document's file URL when it has one, else the package last written
  // or read.
  Ref<CfURL> projectURL() const;
  void setProjectURL(const Ref<CfURL>& url);
  // YES for an existing file directly in the project's "AudioFiles".
  bool isAudioFileURLIntoProjectBundle(const CfURL* url) const;
  // Reads the package: NO, with nothing installed and the document as it
  // was, when its documents list cannot be decoded.
  bool readFromURL(const CfURL* url, std::string* error = nullptr);
  // A new document read from the package and placed there; null when the
  // package cannot be read.
  static Ref<XAudioProjectDocument> openProject(const CfURL* url, std::string* error = nullptr);
  // A new project's package written into the temporary projects folder:
  // the project works inside it, yet stays untitled, so Save asks where.
  bool writeUntitledPackage(const CfURL* url, std::string* error = nullptr);
  // Whether this process holds the lock of the package it has open.
  bool holdsPackageLock() const noexcept { return packageLock_.held(); }
  // The restore dictionary read from the package, until the window applies it.
  Ref<CfDictionary> projectDocumentDictionary() const;
  // The save panel opens in the last project's folder (the default project
  // folder at first).
  std::string savePanelDirectory() const override;
  static Ref<CfURL> lastProjectFolder();
  static void setLastProjectFolder(const Ref<CfURL>& folder);
  // The folder panel other modules ask for (the CD layout's DDP import): the
  // message (nil: "Select a folder"), the prompt "Choose", new folders
  // allowed or not.
  static DocumentPanels::FolderPanelRequest chooseFolderPanel(const std::string* message,
                                                              bool canCreateDirectories = true);
  // Runs it over the project (the plug-in and tool windows hidden while it
  // is up) and hands a chosen folder to the delegate; without a delegate
  // nothing is shown (-50 is reported).
  void chooseFolder(XAudioProjectChoosenURLDelegate* delegate, const CfRef& userData, const std::string* message);
  // The single-file form: the documents list's archive alone.
  std::vector<uint8_t> dataOfType(std::string* error) const;
  bool readFromData(const std::vector<uint8_t>& bytes, std::string* error);
  // The project's documents list (owned); it is told the project and this
  // document as its delegate.
  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  // Hides (YES) or shows again the plug-in and tool windows of the project.
  void hideAllCurrentPluginAndToolWindows(bool hide);
  bool pluginAndToolWindowsHidden() const noexcept { return pluginWindowsHidden_; }
  // Asks the project window for a main view (-1 none, 0 mixer, 1 audio
  // editor, 2 CD layout, 3 batch processor) by posting
  // "kXAudioProjectMainViewControllerSwitchMainViewCmd".
  void switchProjectMainView(int32_t mainViewID);
  int32_t requestedMainView() const noexcept { return requestedMainView_; }

  // YES for the application's master transport and for the module in each
  // slot (the editor's current player, the CD layout, the mixer); NO for nil.
  bool isProjectMasterTransport(const CfObject* sender) const;
  // The modules set themselves here (held weakly); null clears the slot.
  void setProjectMasterTransport(XProjectMasterTransportSlot slot, const CfRef& module);
  // Called after the document was read from disk: the factory's project is
  // set again.
  void documentWasRead();

  // The folder of the project's stored overview files ("Overviews" in the
  // package); nil when the project has no package yet.
  Ref<CfURL> audioFileOverviewsFolderURL() const override;
  void setAudioFileOverviewsFolderURL(const Ref<CfURL>& url);

  // ---- Audio files of the project and their exports
  // (XAudioProjectDocumentExports.cpp). Failures are shown to the user
  // here; a cancelled panel answers NO without an alert.
  // The package's "AudioFiles" folder, made when first asked for; nil when
  // the project has no package yet or the folder cannot be made.
  Ref<CfURL> audioFilesFolderURL() const;
  void setAudioFilesFolderURL(const Ref<CfURL>& url);
  // The settings of the project's export panels, kept between exports.
  Ref<XExportAudioFileCustomViewController> exportCustomViewController() const;
  // The dispatcher of every export of the project: chooses the writer by
  // the destination type (MP3, a PCM container, or the converter). A
  // missing description or parameters is reported and answers NO without
  // an alert; a writer's failure is alerted.
  bool exportAudioFile(const CfURL* destURL, XPhysicalAudioFile* source, const XAudioSelection* selection,
                       uint32_t destAudioFileTypeID, const AudioStreamBasicDescription* asbd,
                       const XAudioFileExportPrms* prms);
  // Types other than the PCM containers and MP3.
  bool exportAsAudioFileByAFExtExporter(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                        const CfURL* destURL, uint32_t destAudioFileType,
                                        const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms* prms);
  // Always written as 'MPG3', into the destination made empty first.
  bool exportAsMp3AudioFileByLAME(XPhysicalAudioFile* file, const XAudioSelection* selection, const CfURL* destURL,
                                  const XAudioFileExportPrms* prms);
  // The range into a new PCM file as the parameters say.
  bool exportAsPCMAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection, const CfURL* destURL,
                            uint32_t destAudioFileType, const AudioStreamBasicDescription* asbd,
                            const XAudioFileExportPrms* prms);
  // The file (or range) through the processor (an XAudioIOProcessor, or
  // nil) into a file the user chooses; type 0 is the file's own.
  bool exportAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection, const CfRef& audioIOProcessor,
                       uint32_t destAudioFileTypeID);
  // One mono file per channel into a folder the user chooses.
  bool exportAudioFileToMonoFiles(XPhysicalAudioFile* file, const CfRef& audioIOProcessor,
                                  uint32_t destAudioFileTypeID);
  // Into a folder the user chooses; alerts the success.
  bool exportAsITunesPlus(XPhysicalAudioFile* file);
  // Under the source's name with "m4a", numbered when taken. 0 on success.
  static OSStatus exportAsITunesPlusIntoFolder(XPhysicalAudioFile* file, const CfURL* destFolder);
  static OSStatus exportAsITunesPlus(XPhysicalAudioFile* file, const CfURL* destFileURL);
  // The whole file over the audio file at the URL.
  bool exportAudioFile(XPhysicalAudioFile* file, const CfURL* replacing);
  // Each file whole into the folder under its preferred name (made safe,
  // numbered where the name is taken), in the type and format of the
  // settings (nil: the project's). Stops at the first failure.
  bool exportAudioFiles(const std::vector<Ref<XPhysicalAudioFile>>& files,
                        const std::vector<std::string>& preferredFileNames, uint32_t destAudioFileTypeID,
                        const CfURL* destFolderURL, const XExportAudioFileCustomViewController* settings);
  // The items' current files under the items' names; type 0 lets the panel
  // choose. Nil items are skipped.
  void exportAudioFileItem(const XAudioDocsListAudioFileItem* item, uint32_t destAudioFileTypeID);
  void exportAudioFileItems(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items, uint32_t destAudioFileTypeID);
  // The files at the URLs into a folder the user chooses (or the one
  // given), under the preferred names (empty: the files' own names).
  bool exportAudioFiles(const std::vector<Ref<CfURL>>& urls, const std::vector<std::string>& preferredFileNames,
                        uint32_t destAudioFileTypeID);
  bool exportAudioFiles(const std::vector<Ref<CfURL>>& urls, const std::vector<std::string>& preferredFileNames,
                        uint32_t destAudioFileTypeID, const CfURL* destFolderURL);

  // ---- The audio editor's view of the project ----
  // The current project document (held weakly), or null.
  static Ref<XAudioProjectDocument> currentAudioProject();
  // Stores the project as the current one (null clears it).
  static void setCurrentAudioProject(const Ref<XAudioProjectDocument>& project);

  // ---- The window ----
  // The project window's controller, from the installed factory; null when
  // none is installed.
  Ref<XAudioProjectMainWindowControllerInterface> allocAudioProjectMainWindowController();
  void makeWindowControllers();
  void showWindows();
  void projectLoaded();
  // The project window became the active one: this project becomes current.
  void projectWindowBecameMain();
  // The document framework's rename and move commands have no place here.
  void removeUnwantedMenuItems();
  void docsListControllerDoubleClickedOnItem(const Notification& note);
  Ref<XAudioProjectMainWindowControllerInterface> audioProjectMainWindowController() const;
  bool supportWindowRestore() const noexcept { return supportWindowRestore_; }
  // The view of a new project, from the setting newProjectWindowStartsOnMainViewID.
  void switchProjectMainViewIDToDefault();
  int32_t currentViewID() const;

  // ---- Commands and keys of the module in view ----
  void cut(const CfRef& sender);
  void copy(const CfRef& sender);
  void paste(const CfRef& sender);
  // Enabled state of a menu command by its action name ("cut:", "copy:",
  // "paste:", "renameDocument:", "moveDocument:", "duplicateDocument:");
  // *hidden tells the caller to hide the item. Other actions answer YES.
  virtual bool validateMenuItem(const std::string& action, bool* hidden = nullptr) const;
  bool keyDown(const CfRef& sender, const XKeyEvent& event);
  bool keyUp(const CfRef& sender, const XKeyEvent& event);
  virtual bool doKeyDown(const CfRef& sender, const XKeyEvent& event);
  virtual bool doKeyUp(const CfRef& sender, const XKeyEvent& event);

  // ---- Edited state ----
  bool projectDirty() const { return isDocumentEdited(); }
  void setProjectDirty(bool dirty);
  // Every change of the project arrives here; it counts unless a package
  // is being read.
  void updateFileListModel();
  // Takes back the last `count` changes counted, those of a step that was
  // then undone without an undo record (an import that did not finish).
  void takeBackChanges(int64_t count);
  bool updateFileListModelEnabled() const noexcept { return updateFileListModelEnabled_; }
  bool mustCompactTheProject() const noexcept { return mustCompactTheProject_; }
  void setMustCompactTheProject(bool v) noexcept { mustCompactTheProject_ = v; }

  // ---- The document's own restore dictionary ----
  bool prepareProjectRestore(CfDictionary* dictionary, OSStatus* error) const;
  bool projectRestore(const CfDictionary* dictionary, OSStatus* error);

  // ---- Notifications ----
  void projectWillSwitchMainView(const Notification& note);
  void projectSwitchMainView(const Notification& note);
  void audioFileEditorSelectedItem(const Notification& note);
  void deviceSampleRateDidChange();
  void audioDriverSwitchToDevice();
  uint32_t lastOutputSampleRate() const noexcept { return lastOutputSampleRate_; }
  using XAudioDocsListControllerDelegate::saveAudioFileOnAudioEditor;
  bool saveAudioFileOnAudioEditor(const XAudioDocsListController* list, const CfURL* currentURL);

  // ---- Recorder windows ----
  static void setUseInputRecorder(bool use);
  static void setUseOutputRecorder(bool use);
  // Show or hide the common recorders' windows; showInputRecorder then posts
  // kXAudioProjectDocumentShowHideInputRecorder. kCXErrNilP without a window.
  OSStatus showOutputRecorder(bool show);
  OSStatus showInputRecorder(bool show);
  bool isOutputRecorderVisible() const;
  bool isInputRecorderVisible() const;
  Ref<XAudioRecorderWindowControllerInterface> outputRecorderWindowController() const {
    return outputRecorderWindowController_;
  }
  Ref<XAudioRecorderWindowControllerInterface> inputOutputRecorderWindowController() const {
    return inputOutputRecorderWindowController_;
  }

  // ---- Closing ----
  bool canCloseProject(const CfRef& sender) const;
  // Before the window closes: recent files, compaction, the files that
  // entered the package since the last save deleted, the rest kept, dispose.
  void willCloseProject(const CfRef& sender);
  void close() override;
  void dispose();
  void saveRecentAudioFiles();
  void saveRecentProjectAudioFiles();
  // Shows the error to the user (the sheet on the project window) through
  // the installed alert presenter.
  void presentError(const XError& error);

protected:
  ~XAudioProjectDocument() override;

  bool writeToURL(const CfURL* url, SaveOperation operation, std::string* error) override;
  // The alert naming the package and the cause.
  void saveFailed(const CfURL* url, const std::string& error) override;
  // Reads nothing itself: the revert handler (the document controller)
  // closes the project and opens its package again. True in any case.
  bool revertToContentsOfURL(const CfURL* url, std::string* error) override;
  void didSave(const CfURL* url, SaveOperation operation) override;
  // A package that changed on disk since this copy read or wrote it is
  // replaced only when the person says so.
  SaveOverAnswer confirmSaveOver(const CfURL* url) override;

private:
  bool routeKey(bool down, const CfRef& sender, const XKeyEvent& event);
  void observeNotifications();
  // Makes the common recorders' windows the switches ask for and hands them the list's recorders.
  void makeRecorderWindowControllers();
  // Whether the undo manager is one of the editor's files'.
  bool isEditorUndoManager(const CfObject* manager) const;
  // The module whose undo manager and windows go with a view.
  CfRef moduleOfView(int32_t viewID) const;
  // Builds, writes and puts the package in place; the edited copies are
  // written into the new package, never into the current one.
  void writePackage(const CfURL* url, SaveOperation operation);
  void importListedTemporaryFiles();
  void pointEditedFilesAtTheirSavedCopies(const CfURL* package);
  // Imported copies that are links leading out of "AudioFiles" are not used.
  void dropCopiesOutsideThePackage();
  // The files of "AudioFiles" the new package keeps: those its archive and
  // its open files name, and those a plain save trashes after it.
  void leaveOutUnlistedFiles(XAudioProjectPackageWriter& writer, const CfURL* audioFolder, SaveOperation operation);
  // The package is now this document's: its lock held, its stamp taken.
  void holdPackage(const std::string& package);

  mutable std::mutex guard_;
  Ref<XAudioFileFactory> audioFileFactory_;
  mutable Ref<CfURL> audioFileOverviewsFolderURL_;
  WeakRef<CfObject> masterTransports_[3];
  mutable Ref<CfURL> audioFilesFolderURL_;
  Ref<XExportAudioFileCustomViewController> exportCustomViewController_;
  Ref<XAudioDocsListController> docsListController_;
  Ref<CfURL> projectURL_;
  Ref<CfDictionary> projectDocumentDictionary_;
  Ref<XAudioProjectMainWindowControllerInterface> windowController_;
  Ref<XAudioRecorderWindowControllerInterface> outputRecorderWindowController_;
  Ref<XAudioRecorderWindowControllerInterface> inputOutputRecorderWindowController_;
  // The edited players whose copies the write in progress saved afresh,
  // with the copies' file names.
  std::vector<std::pair<Ref<XAudioFilePlayer>, std::string>> rewrittenCopies_;
  // The status of the last failed write, for its alert.
  OSStatus saveFailure_ = 0;
  // Why the last save failed, when more can be said than its code.
  std::string saveFailureText_;
  // The objects the last save archived: the next save's progress total.
  int64_t archivedObjects_ = 0;
  std::vector<uint64_t> observers_;
  XProjectPackageLock packageLock_;
  // The package's archives as this copy last read or wrote them.
  std::string stampedPackage_;
  XProjectPackageStamp packageStamp_;
  bool pluginWindowsHidden_ = false;
  bool supportWindowRestore_ = true;
  bool mustCompactTheProject_ = false;
  // A new project's package being written into the temporary projects folder.
  bool writingUntitledPackage_ = false;
  bool updateFileListModelEnabled_ = true;
  bool disposed_ = false;
  int32_t requestedMainView_ = -1;
  uint32_t lastOutputSampleRate_ = 0;
  // The input and output devices in use when last seen, as the package records them.
  std::string lastDevices_;
};
