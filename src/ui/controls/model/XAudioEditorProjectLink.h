#pragma once
// What the editor's views ask of the project and the documents list of the
// source they show, beyond the players' link: the project's error sheet and
// key commands, and the list's items dropped onto a waveform. The project
// layer implements it and installs it at start-up (the tests in their
// set-up); without it the views act as ones outside any project.
//
// Main thread only.

#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class CfArray;
class CfString;
class CfURL;
class QMimeData;
class XAudioFileFactory;
class XAudioGenerator;
class XError;
struct XKeyEvent;

class XAudioEditorProjectLink {
public:
  virtual ~XAudioEditorProjectLink();

  // ---- The source's project ----
  // Shows the error over the project's window; NO without a project.
  virtual bool presentError(const XAudioGenerator& source, const XError& error) = 0;
  // YES when the project's key commands took the key.
  virtual bool keyDown(const XAudioGenerator& source, const CfRef& sender, const XKeyEvent& event) = 0;
  // The factory of the current project; null: none.
  virtual Ref<XAudioFileFactory> currentAudioProjectFactory() const = 0;

  // ---- The source's documents list ----
  // Gives `to` the documents list of `from` (null when it has none).
  virtual void shareDocsList(XAudioGenerator& to, const XAudioGenerator& from) = 0;
  // The file of the list's item of that name, imported into the project;
  // null when there is none.
  virtual Ref<CfURL> importedAudioFileByItemName(const XAudioGenerator& source, const Ref<CfString>& name) = 0;

  // ---- Drops of the documents list's items ----
  // The items being dragged out of the source's list; null or empty: none.
  virtual Ref<CfArray> currentlyDraggedObjects(const XAudioGenerator& source) const = 0;
  // The files of the drag of an audio type the list takes.
  virtual std::vector<Ref<CfURL>> acceptableURLsFromPasteboard(const QMimeData* data) const = 0;
  // Whether the object is a valid audio-file item of a list.
  virtual bool isValidAudioFileItem(const CfObject* object) const = 0;
  // 0 or the failure status.
  virtual OSStatus loadItemIntoAudioFileEditor(const XAudioGenerator& source, const CfRef& item) = 0;

  static XAudioEditorProjectLink* installed() noexcept;
  // Answers the link installed before.
  static XAudioEditorProjectLink* install(XAudioEditorProjectLink* link) noexcept;
};
