#pragma once
// The project document as the audio-file model sees it: the owner of one
// audio-file factory and of the folder of the project's stored overviews,
// and the process-wide undo switch.

#include <atomic>
#include <mutex>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioFileFactory;

class XAudioProjectDocument : public CfObject {
public:
  // Creates the project's factory and makes itself the factory's project.
  XAudioProjectDocument();

  // The global undo switch; on at start.
  static bool undoRedoEnabled() noexcept;
  static void setUndoRedoEnabled(bool enabled) noexcept;

  Ref<XAudioFileFactory> audioFileFactory() const;
  // Called after the document was read from disk: the factory's project is
  // set again.
  void documentWasRead();

  // The folder of the project's stored overview files; nil when the project
  // has none.
  Ref<CfURL> audioFileOverviewsFolderURL() const;
  void setAudioFileOverviewsFolderURL(const Ref<CfURL>& url);

protected:
  ~XAudioProjectDocument() override;

private:
  mutable std::mutex guard_;
  Ref<XAudioFileFactory> audioFileFactory_;
  Ref<CfURL> audioFileOverviewsFolderURL_;
};
