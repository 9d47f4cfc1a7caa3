#pragma once
// The project document as the audio-file model sees it: the owner of one
// audio-file factory and of the folder of the project's stored overviews,
// and the process-wide undo switch.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListInterfaces.h"

class UndoManager;
class XAudioDocsListController;
class XAudioFileExportPrms;
class XAudioFileFactory;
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

class XAudioProjectDocument : public CfObject, public XAudioDocsListControllerDelegate {
public:
  // Creates the project's factory and makes itself the factory's project.
  XAudioProjectDocument();

  // The global undo switch; on at start.
  static bool undoRedoEnabled() noexcept;
  static void setUndoRedoEnabled(bool enabled) noexcept;

  Ref<XAudioFileFactory> audioFileFactory() const;
  Ref<UndoManager> undoManager() const;

  // 0 normally, 1 to open without loading plug-ins, 2 to ask before each.
  static int32_t loadInRecoveryMode() noexcept;
  static void setLoadInRecoveryMode(int32_t mode) noexcept;

  // The package; null before the first save.
  Ref<CfURL> fileURL() const;
  void setFileURL(const Ref<CfURL>& url);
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

  // The folder of the project's stored overview files; nil when the project
  // has none.
  Ref<CfURL> audioFileOverviewsFolderURL() const;
  void setAudioFileOverviewsFolderURL(const Ref<CfURL>& url);

  // ---- Audio files of the project and their exports
  // (XAudioProjectDocumentExports.cpp). Failures are shown to the user
  // here; a cancelled panel answers NO without an alert.
  // The project's folder for its audio files; nil when it has none.
  Ref<CfURL> audioFilesFolderURL() const;
  void setAudioFilesFolderURL(const Ref<CfURL>& url);
  // The settings of the project's export panels, kept between exports.
  Ref<XExportAudioFileCustomViewController> exportCustomViewController() const;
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
  bool exportAsITunesPlus(XPhysicalAudioFile* file);
  // The whole file over the audio file at the URL.
  bool exportAudioFile(XPhysicalAudioFile* file, const CfURL* replacing);
  // Each file whole into the folder under its preferred name (made safe,
  // numbered where the name is taken), in the type and format of the
  // settings (nil: the project's). Stops at the first failure.
  bool exportAudioFiles(const std::vector<Ref<XPhysicalAudioFile>>& files,
                        const std::vector<std::string>& preferredFileNames, uint32_t destAudioFileTypeID,
                        const CfURL* destFolderURL, const XExportAudioFileCustomViewController* settings);

  // ---- The audio editor's view of the project ----
  // The current project document (held weakly), or null.
  static Ref<XAudioProjectDocument> currentAudioProject();
  static void setCurrentAudioProject(const Ref<XAudioProjectDocument>& project);
  // Shows the error to the user (the sheet on the project window) through
  // the installed alert presenter.
  void presentError(const XError& error);

protected:
  ~XAudioProjectDocument() override;

private:
  mutable std::mutex guard_;
  Ref<XAudioFileFactory> audioFileFactory_;
  Ref<CfURL> audioFileOverviewsFolderURL_;
  WeakRef<CfObject> masterTransports_[3];
  Ref<CfURL> audioFilesFolderURL_;
  Ref<XExportAudioFileCustomViewController> exportCustomViewController_;
  Ref<UndoManager> undoManager_;
  Ref<CfURL> fileURL_;
  Ref<XAudioDocsListController> docsListController_;
  bool pluginWindowsHidden_ = false;
  int32_t requestedMainView_ = -1;
};
