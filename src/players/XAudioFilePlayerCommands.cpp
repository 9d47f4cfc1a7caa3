// The editor's commands that the player carries out with its editing,
// processing and export primitives: the cuts around the selection and the
// loop, the clipboard commands, the channel copies and fades, a region over
// the file, exports of a range, new files of a range, and showing the
// file's folder. Main thread only.
#include <cstdio>
#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XURLOpener.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// Frames to leave standing next to a cut, read from the editor's settings. A missing manager or a
// negative setting gives 0, so the conversion to unsigned can never turn a small negative number
// into a huge margin.
uint64_t cutMargin(bool before) {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (!m) return 0;
  const int64_t v = before ? m->editorCutBefore() : m->editorCutAfter();
  return v > 0 ? uint64_t(v) : 0;
}

// Cuts at the last dot only: "a.b.wav" gives "a.b". A name without a dot, or whose only dot comes
// first, such as ".take", is returned whole, so the result is empty only for an empty name.
std::string withoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cuts around the selection and the loop

void XAudioFilePlayer::cutBeforeSelectionStart(const CfRef&) {
  if (!isThereAudioSelection()) return;
  const uint64_t p = audioSelectionStart(), keep = cutMargin(true);
  // The test also keeps the unsigned subtraction from wrapping. With a start of 48000 and a margin
  // of 4800, frames 0 to 43200 go; with a start of 100 and a margin of 300, nothing is cut.
  if (keep < p) cutRange(0, p - keep);
}

void XAudioFilePlayer::cutAfterSelectionEnd(const CfRef&) {
  if (!isThereAudioSelection()) return;
  const uint64_t p = audioSelectionEnd(), n = numOfFrames(), keep = cutMargin(false);
  // When the margin reaches the end of the file, the start becomes n and cutRange drops the empty
  // range.
  cutRange(p + 1 + keep < n ? p + 1 + keep : n, n);
}

void XAudioFilePlayer::cutBeforeLoopStart(const CfRef&) {
  if (!isAudioLoopOn()) return;
  const uint64_t p = audioLoopStart(), keep = cutMargin(true);
  // Same rule as for the selection: a margin as long as the audio before the loop, or longer,
  // leaves the file alone.
  if (keep < p) cutRange(0, p - keep);
}

void XAudioFilePlayer::cutAfterLoopEnd(const CfRef&) {
  if (!isAudioLoopOn()) return;
  const uint64_t p = audioLoopEnd(), n = numOfFrames(), keep = cutMargin(false);
  cutRange(p + 1 + keep < n ? p + 1 + keep : n, n);
}

// ---------------------------------------------------------------------------
// Clipboard

void XAudioFilePlayer::copyIntoClipboard(const CfRef&) {
  Ref<XAudioSelection> s = isThereAudioSelection() ? audioSelection()->copy() : Ref<XAudioSelection>();
  copy(s.get());
}

// A selection is replaced by the clipboard; without one the clipboard is inserted at the playback
// position and the audio behind it moves back.
OSStatus XAudioFilePlayer::paste(const CfRef&) {
  if (isThereAudioSelection()) return replaceSelectionWClipboard(audioSelection()->copy().get());
  return pasteClipboard(playbackPosition());
}

OSStatus XAudioFilePlayer::replace(const CfRef&) {
  if (isThereAudioSelection()) return replaceSelectionWClipboard(audioSelection()->copy().get());
  // Unlike paste, this overwrites: as many frames as the clipboard holds are replaced from the
  // playback position, fewer near the end of the file.
  return replaceFromWhereWClipboard(playbackPosition());
}

// Inserting at the frame count puts the clipboard behind the last frame. The clipboard and project
// checks are those of pasteClipboard.
OSStatus XAudioFilePlayer::appendClipboard(const CfRef&) { return pasteClipboard(numOfFrames()); }

// ---------------------------------------------------------------------------
// Channels and fades over the selection to process

OSStatus XAudioFilePlayer::copyLeftToRightChannel(const CfRef&) {
  // Channel indexes are source first, then target. validateAction offers both copies only for
  // files of two channels, so index 1 exists when the command comes from a validated item.
  return copyChannel(audioSelectionToProcess().get(), 0, 1);
}

OSStatus XAudioFilePlayer::copyRightToLeftChannel(const CfRef&) {
  return copyChannel(audioSelectionToProcess().get(), 1, 0);
}

OSStatus XAudioFilePlayer::fadeIn(const CfRef&) { return fadeInSelection(audioSelectionToProcess().get()); }

OSStatus XAudioFilePlayer::fadeOut(const CfRef&) { return fadeOutSelection(audioSelectionToProcess().get()); }

void XAudioFilePlayer::regionFromFile(const CfRef&) {
  if (!hasAudioFile()) return;
  // The undo step is opened before the region is added. It carries no user data because no samples
  // change, whereas the audio edits pass editUndoUserData(true).
  setupUndo(localizedUndoName("New Audio Region"), nullptr);
  addAudioFileRegion(0, numOfFrames(), Ref<CfString>(), true);
}

// ---------------------------------------------------------------------------
// Exports and new files of a range

OSStatus XAudioFilePlayer::exportSelectionAs(const CfRef&) {
  // Playback stops before the checks, so it stays stopped even when the export is then refused.
  doStop(false);
  Ref<XAudioFile> file = audioFile();
  XAudioFilePlayerProjectLink* project = projectLink();
  if (!file || !isThereAudioSelection()) return kCXErrIErr;
  if (!project) return kCXErrNilP;
  // The project gets the physical file and a copy of the range and does the export itself; its
  // false answer becomes a status here.
  return project->exportAudioFile(*this, file->physicalFile().get(), audioSelection()->copy().get(), 0) ? 0
                                                                                                        : kCXErrIErr;
}

OSStatus XAudioFilePlayer::exportLoopAs(const CfRef&) {
  doStop(false);
  Ref<XAudioFile> file = audioFile();
  XAudioFilePlayerProjectLink* project = projectLink();
  if (!file || !isAudioLoopOn() || audioLoopLength() == 0) return kCXErrIErr;
  if (!project) return kCXErrNilP;
  // The export takes a selection, so the loop is wrapped in a temporary one; the player's own
  // selection is not touched.
  Ref<XAudioSelection> loop = makeRef<XAudioSelection>(-1, audioLoopStart(), audioLoopLength());
  return project->exportAudioFile(*this, file->physicalFile().get(), loop.get(), 0) ? 0 : kCXErrIErr;
}

namespace {

// Shared by the selection and loop commands. Each failed check throws into the catch below, which
// reports it once and returns its code. The format must hold exactly one %s, which takes the
// file's name.
OSStatus newFileOfRange(XAudioFilePlayer& player, const XAudioSelection* range, const char* format) {
  try {
    player.doStop(false);
    XAudioFilePlayerProjectLink* list = XAudioFilePlayerProjectLink::installed();
    // Checked before the audio is extracted, so no temporary file is made when there is no list to
    // receive it.
    ThrowIf(!list || !list->hasDocsList(player), kCXErrNilP);
    Ref<XPhysicalAudioFile> temp = player.physicalAudioFileFromSelection(range);
    ThrowIfNil(temp.get());
    char name[512];
    // "Take.wav" with the format "%s Loop" gives "Take Loop". The buffer limits the result to 511
    // bytes and a terminator.
    std::snprintf(name, sizeof name, format, withoutExtension(player.audioFileName()).c_str());
    Ref<CfURL> url = list->newAudioFile(player, temp.get(), name);
    ThrowIfNil(url.get());
    ThrowIf(!list->loadAudioFileIntoAudioEditor(player, url.get()), kCXErrNilP);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer audioFileFromSelection", e.GetCode());
    return e.GetCode();
  }
}

}  // namespace

OSStatus XAudioFilePlayer::audioFileFromSelection(const CfRef&) {
  if (!isThereAudioSelection()) return kCXErrIErr;
  return newFileOfRange(*this, audioSelection()->copy().get(), "%s Selection");
}

OSStatus XAudioFilePlayer::audioFileFromLoop(const CfRef&) {
  if (!isAudioLoopOn() || audioLoopLength() == 0) return kCXErrIErr;
  Ref<XAudioSelection> loop = makeRef<XAudioSelection>(-1, audioLoopStart(), audioLoopLength());
  return newFileOfRange(*this, loop.get(), "%s Loop");
}

// ---------------------------------------------------------------------------
// The documents list's item

bool XAudioFilePlayer::isInDocsList() const {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<CfURL> url = audioFileURL();
  return list && url && list->hasValidAudioFileItem(*this, url.get());
}

OSStatus XAudioFilePlayer::showOnTheFinder(const CfRef&) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<CfURL> url = audioFileURL();
  if (!list || !url || !list->hasValidAudioFileItem(*this, url.get())) return kCXErrIErr;
  // The folder shown is that of the item's origin as the list knows it, which need not be where
  // the URL being edited lies.
  Ref<CfURL> source = list->audioFileItemOriginURL(*this, url.get());
  if (!source) return kCXErrNilP;
  // The folder, handed to the desktop's opener as an address: never a shell.
  std::string path = source->path();
  const size_t slash = path.rfind('/');
  // "/Music/a.wav" gives "/Music". For "/a.wav" the slash is at 0, and one character is kept so
  // that the folder is "/" and not an empty string.
  std::string folder = slash == std::string::npos ? path : path.substr(0, slash == 0 ? 1 : slash);
  Ref<CfURL> folderURL = CfURL::fromFilePath(folder, true);
  return folderURL && XURLOpener::open(folderURL->absoluteString()) ? 0 : kCXErrIErr;
}
