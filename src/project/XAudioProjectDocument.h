#pragma once
// The project document as the audio-file model sees it: the owner of one
// audio-file factory and of the folder of the project's stored overviews,
// and the process-wide undo switch.

#include <atomic>
#include <mutex>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioFileFactory;
class XError;

// The modules of a project whose transport the others may follow besides the
// application's master clock.
enum class XProjectMasterTransportSlot { AudioEditorCurrentPlayer = 0, AudioCDLayout = 1, Mixer = 2 };

class XAudioProjectDocument : public CfObject {
public:
  // Creates the project's factory and makes itself the factory's project.
  XAudioProjectDocument();

  // The global undo switch; on at start.
  static bool undoRedoEnabled() noexcept;
  static void setUndoRedoEnabled(bool enabled) noexcept;

  Ref<XAudioFileFactory> audioFileFactory() const;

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
};
