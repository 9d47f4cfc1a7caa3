// The player as the editor's document: cut, copy, paste, insert, replace and
// trim through the editable file, each with the project's permission, one
// undo step and the position and selection kept sensible; the player's part
// of the undo state. Main thread only.
#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XUndoer.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// The player's part of the undo state is a dictionary of its own under this key, apart from the
// transport's entries. prepareUndoState and doUndoState must agree on these keys.
constexpr const char kPlayerStateKey[] = "XAudioFilePlayer";
constexpr const char kValidURLKey[] = "validAudioFileURL";
constexpr const char kURLKey[] = "audioFileURL";
// Returned by the clipboard edits once a check has shown its alert. A refusal by the project
// returns 0 in the same methods, so a caller can't read 0 as proof that the file changed.
constexpr OSStatus kClipboardRefused = FourCharCode("Locp");

std::string localized(const char* key) { return LocalizedString({}, key, ""); }

// An undo failure always carries a status: a failing step that left code 0
// would read as success to anyone testing the code.
void failUndo(Ref<XError>* error, const Ref<XError>& cause, OSStatus fallback, const char* fallbackText) {
  const OSStatus code = cause && cause->code() != 0 ? cause->code() : fallback;
  std::string text = cause ? cause->localizedDescription() : std::string();
  // Code and text fall back separately: a cause with code 0 but a description keeps its
  // description and takes only the fallback status.
  if (text.empty()) text = fallbackText;
  xundostate::fail(error, code, text);
}

// The clipboard's audio as a logical file the replace step can take.
Ref<XAudioFile> clipboardAudioFile() {
  Ref<XAudioFileClipboard> c = XAudioFileClipboard::commonAudioFileClipboard();
  Ref<XPhysicalAudioFile> f = c ? c->physicalAudioFile() : Ref<XPhysicalAudioFile>();
  // Null when there is no clipboard or it holds no file; the replace step turns a null source into
  // kCXErrNilP instead of editing.
  return f ? makeRef<XAudioFile>(f) : Ref<XAudioFile>();
}

}  // namespace

// Tells the undo step whether the edit touches samples. Both flags follow the one argument, so an
// edit that changes audio must pass true.
Ref<CfDictionary> XAudioFilePlayer::editUndoUserData(bool samples) {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject(kUndoMustRebuildGraphicOverviewKey, CfBoolean::from(samples));
  d->setObject(kUndoMustSaveSampleDataKey, CfBoolean::from(samples));
  return d;
}

XEditableAudioFile* XAudioFilePlayer::editableAudioFile() const {
  // The cast gives null both without a file and for a file that can't be edited, so callers must
  // test the result before use.
  return dynamic_cast<XEditableAudioFile*>(audioFile_.get());
}

bool XAudioFilePlayer::projectAllowsLengthChange() {
  XAudioFilePlayerProjectLink* list = docsListLink();
  // Without a documents list nobody can object, and the change is allowed.
  return !list || list->canChangeFileLength(*this, audioFileURL().get());
}

// ---------------------------------------------------------------------------
// Copy, cut, trim

void XAudioFilePlayer::copy(const XAudioSelection* selection) {
  if (audioFile_) audioFile_->copy(selection);
}

// Asks the project for permission, then leaves the work to cutAsked. The two are separate so that
// trim can ask once and still make two cuts.
OSStatus XAudioFilePlayer::cut(const XAudioSelection* selection) {
  if (!editableAudioFile()) return kCXErrUnimplemented;
  if (!projectAllowsLengthChange()) return 0;
  return cutAsked(selection);
}

OSStatus XAudioFilePlayer::cutAsked(const XAudioSelection* selection) {
  XEditableAudioFile* file = editableAudioFile();
  // Tested again because trim comes here without passing through cut.
  if (!file) return kCXErrUnimplemented;
  // A null selection means the whole file. The copy keeps the range fixed while the player's own
  // selection changes during the edit.
  Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
  setupUndo(localizedUndoName("Cut"), editUndoUserData(true).get());
  // Must be read before the edit: it decides whether the player gets a new selection afterwards.
  const bool hadSelection = isThereAudioSelection();
  broadcast(kXAudioFilePlayerStartEditing, CfRef::retain(this));
  const OSStatus r = file->cut(s.get(), true);
  // The audio after the edit is an empty range at the cut's start, so a former selection is
  // replaced by that point. A failed cut skips this and leaves the selection alone.
  if (r == 0) updateAfterEditing(*s, *makeRef<XAudioSelection>(-1, s->start(), 0), hadSelection);
  // Has the last word over the position worked out by updateAfterEditing, and runs after a failed
  // cut too.
  doGoTo(s->start());
  cleanProcessorHistory();
  notifyEditingDone();
  return r;
}

OSStatus XAudioFilePlayer::trim(const XAudioSelection* keep) {
  // Null is an error here, although for cut it means the whole file.
  if (!keep) return kCXErrParam;
  if (!projectAllowsLengthChange()) return 0;
  const uint64_t n = numOfFrames();
  // Both ends are held to the file's length, so the lengths computed below can't wrap.
  const uint64_t start = keep->start() != 0 ? std::min(keep->start(), n) : 0;
  const uint64_t end = std::min(keep->end(), n);
  // The whole file is kept, so no undo step is opened for a trim that would change nothing.
  if (start == 0 && end == n) return 0;
  setupUndo(localizedUndoName("Trim"), editUndoUserData(true).get());
  // The two cuts below belong to this one step.
  const bool recording = undoRedoEnabled();
  // cutAsked calls setupUndo itself, so recording is off while it runs. It is turned back on below
  // only if it was on before, which respects a caller that had disabled it.
  if (recording) setUndoRedoEnabled(false);
  OSStatus r = 0;
  // The tail must go first, while the frame numbers still hold. Keeping 200 to 700 of 1000 frames
  // cuts 300 frames from 700, then 200 from 0, and 500 remain. With the head cut first, the tail
  // would already begin at 500.
  if (end < n) r = cutAsked(makeRef<XAudioSelection>(-1, end, n - end).get());
  // Skipped when the tail's cut failed, so the first error is the one returned.
  if (r == 0 && start > 0) r = cutAsked(makeRef<XAudioSelection>(-1, 0, start).get());
  doGoTo(0);
  if (recording) setUndoRedoEnabled(true);
  notifyEditingDone();
  return r;
}

// The range runs from the first frame up to, but not including, the last argument. The cut
// commands return nothing, so errors and CXExceptions end here in a report.
void XAudioFilePlayer::cutRange(uint64_t from, uint64_t to) {
  // Callers rely on this for "nothing to cut"; it also keeps the subtraction below from wrapping.
  if (to <= from) return;
  try {
    const OSStatus r = cut(makeRef<XAudioSelection>(-1, from, to - from).get());
    if (r != 0) ReportError("XAudioFilePlayer cut", r);
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer cut", e.GetCode());
  }
}

void XAudioFilePlayer::cutBeforePlaybackCursor(const CfRef&) {
  const uint64_t p = playbackPosition();
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  // Clamped while still signed: a negative setting cast straight to uint64_t would become an
  // enormous margin.
  const uint64_t keep = m ? uint64_t(std::max<int64_t>(0, m->editorCutBefore())) : 0;
  if (keep < p) cutRange(0, p - keep);
}

void XAudioFilePlayer::cutAfterPlaybackCursor(const CfRef&) {
  const uint64_t p = playbackPosition(), n = numOfFrames();
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const uint64_t keep = m ? uint64_t(std::max<int64_t>(0, m->editorCutAfter())) : 0;
  // The cursor's frame and the margin stay. With 1000 frames, the cursor at 400 and a margin of
  // 50, the cut starts at 451 and takes 549 frames. With the cursor at 980 the start becomes 1000
  // and nothing is cut.
  const uint64_t start = p + 1 + keep < n ? p + 1 + keep : n;
  cutRange(start, n);
}

// The first rule that names the action decides.
bool XAudioFilePlayer::validateAction(std::string_view action) const {
  auto in = [action](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (n == action) return true;
    return false;
  };
  // Without a file only these two commands are offered; even the base class is not asked.
  if (!audioFile_) return in({"newAudioFileIntoEditor:", "openAudioFileIntoEditor:"});
  const uint64_t n = numOfFrames();
  // The exports of a range need that range, as the other commands of the
  // selection and of the loop do: without it they would do nothing.
  if (action == "exportSelectionAs:") return isThereAudioSelection();
  // The length is tested as well because exportLoopAs refuses an empty loop.
  if (action == "exportLoopAs:") return isAudioLoopOn() && audioLoopLength() != 0;
  if (in({"exportAudioFile:", "exportAudioFileAsMp3:", "exportAudioFileAsAIFF:", "exportAudioFileAsWAVE:",
          "exportAudioFileAsFLAC:", "exportAudioFileAsLR:", "exportAudioFileForITunesPlus:",
          "exportSelectionAsITunesPlus:", "exportMarkersListToAudioFiles:", "exportRegionsListToAudioFiles:",
          "exportAndReplaceSourceAudioFile:", "exportAndReplaceAudioFile:", "saveEdits:"}))
    return true;
  if (in({"cutSelection:", "trimSelection:", "repairSelection:", "loopSelection:", "selectionToAudioCD:",
          "audioFileFromSelection:", "detectBPMUseSelection:", "selectionToBProcessor:", "playbackToSelectionStart:",
          "playbackToSelectionEnd:", "genericMarkerAtSelectionStart:", "genericMarkerAtSelectionEnd:",
          "genericMarkerAtSelectionBounds:", "midiSDSTransmitSelection:"}))
    return isThereAudioSelection();
  // A selection that begins at frame 0 has nothing in front of it. The margin is not considered,
  // so the command can be offered and still cut nothing.
  if (action == "cutBeforeSelectionStart:") return isThereAudioSelection() && audioSelectionStart() > 0;
  if (action == "cutAfterSelectionEnd:") return isThereAudioSelection() && audioSelectionEnd() < n;
  // Commands that need a file but no further state.
  if (in({"normalize:",
          "adjustSpeedByRPM:",
          "findPeakAndRMS:",
          "audioFileToAudioCD:",
          "speedPitchChange:",
          "loopByBPM:",
          "fadeInOutEditor:",
          "pitchShifting:",
          "playbackToNextMarker:",
          "selectAll:",
          "playbackToStart:",
          "playbackToPrevMarker:",
          "genericMarkerAtPlayback:",
          "regionFromFile:",
          "rebuildGraphicOverview:",
          "midiSDSTransmitAll:",
          "delay:",
          "dualDelay:",
          "multiTapDelay:",
          "reverb1:",
          "reverb2:",
          "cutEditorCut:",
          "analizeAndRepair:",
          "duplicateAudioFile:",
          "gainerPhaseInverter:",
          "resonatFilter:",
          "chorus:",
          "stereoizer:",
          "fadeIn:",
          "fadeOut:",
          "parametricEQ:",
          "graphicalEQ:",
          "detectBPMUseAll:",
          "copyIntoClipboard:",
          "copy:"}))
    return true;
  if (action == "cutBeforePlaybackCursor:") return playbackPosition() != 0;
  if (in({"trimLoop:", "playbackToLoopStart:", "playbackToLoopEnd:", "genericMarkerAtLoopStart:",
          "genericMarkerAtLoopEnd:", "genericMarkerAtLoopBounds:", "loopLockLength:", "xFadeLoop:", "detectBPMUseLoop:",
          "selectLoop:", "audioFileFromLoop:"}))
    return isAudioLoopOn();
  if (action == "cutBeforeLoopStart:") return isAudioLoopOn() && audioLoopStart() != 0;
  if (action == "cutAfterLoopEnd:") return isAudioLoopOn() && audioLoopEnd() < n;
  if (in({"pasteClipboard:", "appendClipboard:", "mixClipboard:", "paste:", "replace:", "cutEditorInsert:",
          "cutEditorReplace:"})) {
    Ref<XAudioFileClipboard> c = XAudioFileClipboard::commonAudioFileClipboard();
    // Only emptiness is tested here. A wrong sample rate or channel count leaves the command
    // enabled, and the user learns the reason from the alert when it runs.
    const bool full = c && !c->isClipboardEmpty();
    // The cut editor's replace needs a selection too; the plain replace can work from the playback
    // position.
    return action == "cutEditorReplace:" ? full && isThereAudioSelection() : full;
  }
  if (in({"genericMarkerRemoveSelected:", "genericMarkerLockSelected:", "genericMarkerUnlockSelected:"}))
    return numOfSelectedGenericMarkers() != 0;
  if (in({"genericMarkerRemoveAll:", "markersToAudioFiles:", "genericMarkersListToBatchProcessor:",
          "genericMarkersListToAudioCD:"}))
    return numOfGenericMarkers() != 0;
  if (in({"regionRemoveSelected:", "regionRemoveAll:", "regionsToAudioFiles:", "regionsListToBatchProcessor:",
          "regionsListToAudioCD:"}))
    return numOfAudioFileRegions() != 0;
  // These need exactly two channels; a file with more is refused as well as a mono one.
  if (in({"swapLRChannels:", "stereoChannelsToDualMonoAudioFiles:", "stereoToMono:", "copyLeftToRightChannel:",
          "copyRightToLeftChannel:"}))
    return audioFileNumOfChannels() == 2;
  if (action == "monoToStereo:") return audioFileNumOfChannels() == 1;
  if (in({"showOnTheFinder:", "revertToSourceAudioFile:"})) return isInDocsList();
  // With a file loaded, an action that no rule above names is left to the transport.
  return XAudioTransportUser::validateAction(action);
}

// ---------------------------------------------------------------------------
// Clipboard edits

bool XAudioFilePlayer::checkClipboard(bool checkEmpty, bool checkSampleRate) {
  Ref<XAudioFileClipboard> c = XAudioFileClipboard::commonAudioFileClipboard();
  // A missing clipboard counts as empty. If the caller doesn't ask for this check, a missing
  // clipboard passes the rate check too.
  if (checkEmpty && (!c || c->isClipboardEmpty())) {
    showAlert(localized("Sorry, it is not possible to complete the operation because the clipboard is empty."), 0,
              nullptr);
    return false;
  }
  // Nothing is resampled on the way in: a clipboard at 44100 is refused by a file at 48000.
  if (checkSampleRate && c && double(c->clipboardSampleRate()) != sampleRate()) {
    showAlert(localized("Sorry, it is not possible to complete the operation because the sample rate of the "
                        "clipboard is different from the sample rate of this file."),
              0, nullptr);
    return false;
  }
  return true;
}

// The file's sections take whole frames: a clipboard of another channel
// count (one channel copied out of a stereo file) cannot go in.
bool XAudioFilePlayer::checkClipboardChannels() {
  Ref<XAudioFileClipboard> c = XAudioFileClipboard::commonAudioFileClipboard();
  // Passes when there is no clipboard, so it belongs after checkClipboard with the empty check on,
  // the order the edits below use.
  if (c && c->clipboardNumOfChannels() != audioFileNumOfChannels()) {
    showAlert(localized("Sorry, it is not possible to complete the operation because the number of channels of "
                        "the clipboard is different from the number of channels of this file."),
              0, nullptr);
    return false;
  }
  return true;
}

OSStatus XAudioFilePlayer::pasteClipboard(uint64_t where) {
  // All checks come before the undo step is opened, so a refused paste leaves no empty step
  // behind.
  if (!checkClipboard(true, true) || !checkClipboardChannels()) return kClipboardRefused;
  if (!projectAllowsLengthChange()) return 0;
  // An insert is a replace of zero frames at the given place.
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, where, 0);
  setupUndo(localizedUndoName("Insert"), editUndoUserData(true).get());
  Ref<XAudioFile> clip = clipboardAudioFile();
  // The inserted audio becomes the selection if the replace succeeds: 500 frames pasted at 1000
  // select 1000 to 1500.
  const OSStatus r = replace(s.get(), clip.get(), true);
  // Leaves the cursor at the start of the insert, whatever position the replace had worked out.
  doGoTo(where);
  notifyEditingDone();
  return r;
}

OSStatus XAudioFilePlayer::replaceSelectionWClipboard(const XAudioSelection* selection) {
  if (!checkClipboard(true, true) || !checkClipboardChannels()) return kClipboardRefused;
  if (!projectAllowsLengthChange()) return 0;
  // Null stands for the whole file. The range is copied before the player's selection is cleaned
  // below, so it does not depend on that selection.
  Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
  // Read before the cleaning, which would otherwise make the answer false; the new audio is
  // selected only if something was selected before.
  const bool hadSelection = isThereAudioSelection();
  cleanAudioSelection();
  setupUndo(localizedUndoName("Replace"), editUndoUserData(true).get());
  Ref<XAudioFile> clip = clipboardAudioFile();
  const OSStatus r = replace(s.get(), clip.get(), hadSelection);
  doGoTo(s->start());
  notifyEditingDone();
  return r;
}

OSStatus XAudioFilePlayer::replaceFromWhereWClipboard(uint64_t where) {
  if (!checkClipboard(true, true) || !checkClipboardChannels()) return kClipboardRefused;
  if (!projectAllowsLengthChange()) return 0;
  Ref<XAudioFileClipboard> c = XAudioFileClipboard::commonAudioFileClipboard();
  const uint64_t n = numOfFrames();
  // The replaced part stops at the end of the file, but the whole clipboard goes in. At 900 of
  // 1000 frames, a clipboard of 300 replaces 100 and the file grows to 1200, which is why the
  // project is asked first. The clipboard can be used without a test because checkClipboard has
  // refused a missing one.
  const uint64_t end = std::min(n, where + c->clipboardLength());
  // A position past the end gives length 0 instead of a wrapped difference.
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, where, end > where ? end - where : 0);
  const bool hadSelection = isThereAudioSelection();
  cleanAudioSelection();
  setupUndo(localizedUndoName("Replace"), editUndoUserData(true).get());
  Ref<XAudioFile> clip = clipboardAudioFile();
  const OSStatus r = replace(s.get(), clip.get(), hadSelection);
  doGoTo(where);
  notifyEditingDone();
  return r;
}

// ---------------------------------------------------------------------------
// Replace

OSStatus XAudioFilePlayer::replace(const XAudioSelection* selection, XAudioFile* source, bool doSelect) {
  // The usual edits let the file move its markers. The cut editor calls the longer form with false
  // because it then puts in the layout's own markers and regions.
  return replace(selection, source, doSelect, true);
}

// The step shared by the clipboard edits and the cut editor. It neither asks the project nor opens
// an undo step: callers must do both first.
OSStatus XAudioFilePlayer::replace(const XAudioSelection* selection, XAudioFile* source, bool doSelect,
                                   bool updateMarkers) {
  XEditableAudioFile* file = editableAudioFile();
  if (!file) return kCXErrIErr;
  // Read before doStop, so that playback can be resumed at the end, also after a failed replace.
  const bool wasPlaying = isPlaying();
  doStop(false);
  Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
  broadcast(kXAudioFilePlayerStartEditing, CfRef::retain(this));
  const OSStatus r = source ? file->replace(s.get(), source, updateMarkers) : kCXErrNilP;
  const uint64_t newLength = source ? source->numOfFrames() : 0;
  // A refused replace leaves the file as it was: nothing new to select.
  updateAfterEditing(*s, *makeRef<XAudioSelection>(s->channelCode(), s->start(), r == 0 ? newLength : s->length()),
                     doSelect && r == 0);
  cleanProcessorHistory();
  // Must come before playback resumes below.
  file->resetAudioBuffers();
  if (wasPlaying) doPlay(1);
  return r;
}

// Moves the playback position from the old range o to the new range n, then refreshes what depends
// on the file's contents. A position at or before the start of the edit stays where it is.
void XAudioFilePlayer::updateAfterEditing(const XAudioSelection& o, const XAudioSelection& n, bool doSelection) {
  const uint64_t c = currentPosition();
  const uint64_t os = o.start(), ol = o.length(), oe = o.end(), nl = n.length();
  // Nothing before and nothing after is reported, but the refresh below still runs. An insert that
  // the file refused arrives here in this form.
  if (ol == 0 && nl == 0) {
    ReportError("updateAfterEditing", kCXErrIErr);
  } else if (c > os) {
    // After an insert, or a replace of equal length, a position beyond the start goes back to the
    // start of the new audio.
    if (ol == 0 || ol == nl) {
      doGoTo(os);
    } else if (nl == 0) {
      // After a cut, a position behind the range moves back with its audio: with 100 to 300
      // removed, 500 becomes 300. A position inside the range has lost its audio and goes to the
      // start.
      doGoTo(c > oe ? c - ol : os);
    } else if (c > oe) {
      // The addition comes first, so a shorter replacement doesn't wrap on the way: 1000 + 100 -
      // 300 gives 800.
      doGoTo(c + nl - ol);
    } else {
      // Inside the range the position keeps its proportion. With a start of 100, an old length of
      // 200, a new one of 50 and the cursor at 150, the offset 50 scales to 12.5, is truncated to
      // 12, and the cursor goes to 112.
      doGoTo(os + uint64_t(std::trunc(double(c - os) * double(nl) / double(ol))));
    }
  }
  updateNumOfSelectedGenericMarkers();
  updateNumOfSelectedAudioFileRegions();
  // The file moved its loop with the edit; the loop markers mirror it.
  updateAudioLoop();
  if (doSelection) setAudioSelection(&n);
  updateCycleMode();
}

// Shifts markers, regions and loop for x frames added at f. As x is unsigned, this serves growth
// only. A marker exactly at f stays.
void XAudioFilePlayer::updateMarkersFrom(uint64_t f, uint64_t x) {
  if (Ref<CfArray> markers = genericMarkersList())
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i)); m && m->position() > f)
        m->setPosition(m->position() + x);
  if (Ref<CfArray> regions = audioFileRegionsList())
    for (size_t i = 0; i < regions->count(); ++i) {
      auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
      if (!r) continue;
      // A region around f grows, one that starts at or after f moves, and one that ends at or
      // before f is left alone. With f at 100 and x of 50, 80 to 120 becomes 80 to 170, while 100
      // to 120 becomes 150 to 170.
      if (r->start() < f && r->end() > f)
        r->setLength(r->length() + x);
      else if (r->start() >= f)
        r->setStart(r->start() + x);
    }
  const uint64_t ls = audioLoopStart(), le = audioLoopEnd();
  // Each loop end moves only if it lies beyond f, so a loop around f gets longer, and one that
  // starts exactly at f keeps its start.
  const uint64_t ns = ls > f ? ls + x : ls, ne = le > f ? le + x : le;
  if (ns > f || ne > f) setAudioLoop(isAudioLoopOn(), ns, ne - ns);
}

// ---------------------------------------------------------------------------
// Undo state

bool XAudioFilePlayer::prepareUndoState(CfDictionary& t, Ref<XError>* error, const CfDictionary* u) {
  try {
    if (!XAudioTransportUser::prepareUndoState(t, error, u)) return false;
    // No entry is written in this case and the step still succeeds; doUndoState then finds no
    // entry and passes over the player's part.
    if (!standsForItsFile()) return true;
    Ref<CfDictionary> p = CfDictionary::make(true);
    Ref<CfURL> url = audioFileURL();
    if (!url) {
      // Without a URL only the flag is stored, and undoing skips the file.
      p->setObject(kValidURLKey, CfBoolean::from(false));
    } else {
      p->setObject(kValidURLKey, CfBoolean::from(true));
      p->setObject(kURLKey, url);
      Ref<XError> cause;
      // The file writes its state into the same dictionary as the URL, and doUndoState hands it
      // back that dictionary.
      if (!audioFile_->prepareUndoState(*p, &cause, u)) {
        failUndo(error, cause, kCXErrIErr, "Error preparing the UNDO");
        return false;
      }
    }
    // Stored only once complete: a failure above leaves no half-filled player entry in t.
    t.setObject(kPlayerStateKey, p);
    return true;
  } catch (const CXException& e) {
    xundostate::fail(error, e.GetCode() ? e.GetCode() : kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
}

bool XAudioFilePlayer::doUndoState(const CfDictionary& t, Ref<XError>* error, const CfDictionary* u) {
  // Taken before the file is restored, since that can change its length.
  const uint64_t remembered = playbackPosition();
  // Starts as true so that a state without a player entry, or without a valid URL, still reaches
  // the transport's undo below.
  bool playerPartDone = true;
  Ref<XError> cause;
  OSStatus fallback = kCXErrIErr;
  const char* fallbackText = "Error doing the UNDO";
  try {
    CfDictionary* p = xundostate::entry(t, kPlayerStateKey);
    if (p && xundostate::boolean(*p, kValidURLKey) && audioFile_) {
      playerPartDone = audioFile_->doUndoState(*p, &cause, u);
      // An undone resample brings the old rate back: playback, the insert
      // chain and the times must take it too.
      if (double(audioFile_->sampleRate()) != fileSampleRate_.load(std::memory_order_relaxed))
        setSampleRate(audioFile_->sampleRate());
      updateAudioLoop();
      updateNumOfSelectedGenericMarkers();
      updateNumOfSelectedAudioFileRegions();
      updateCycleMode();
      setPlaybackPosition(playbackPosition());
    }
  } catch (const CXException& e) {
    playerPartDone = false;
    // Dropped so that the exception's status is reported, not an error left by an earlier step.
    cause = {};
    fallback = e.GetCode() ? e.GetCode() : kCXErrIErr;
    fallbackText = xundostate::kUnknownError;
  }
  bool answer = false;
  if (playerPartDone) {
    // The transport is restored only after the player's part succeeded; otherwise its state stays
    // unapplied and the answer is false.
    answer = XAudioTransportUser::doUndoState(t, error, u);
    postEditingDone();
  } else {
    failUndo(error, cause, fallback, fallbackText);
    ReportError("XAudioFilePlayer doUndoState", cause && cause->code() ? cause->code() : fallback);
  }
  // Playback continues from where it was before the undo, with the position checked against the
  // file as it is now.
  if (isPlaying()) doGoTo(checkMaxFrameValue(remembered));
  return answer;
}
