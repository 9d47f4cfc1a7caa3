// The sheet commands that change the file's length: insert silence at a
// position, repeat the selection, and cross-fade the loop. Each asks the
// project first whether the length may change; the completion acts only on
// OK and always empties the dialog's slot. Main thread only.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "players/XRepeatAudioFilePlayer.h"

// ---------------------------------------------------------------------------
// Second instances of files for the previews

Ref<XEditableAudioFile> XAudioFilePlayer::editedAudioFileInstance(bool wantOverview) const {
  // Gives the previews a file object of their own over the audio being edited. The factory's
  // instance for the file's URL comes first; without a factory, or when that yields nothing, the
  // result is built on the physical file the player already holds. repeat() and xFadeLoopEditor()
  // turn an empty result into kCXErrNilP.
  if (!audioFile_) return {};
  if (Ref<XAudioFileFactory> factory = audioFileFactory())
    if (Ref<XEditableAudioFile> f =
            XEditableAudioFile::audioFile(audioFileURL().get(), wantOverview, factory.get(), false))
      return f;
  Ref<XPhysicalAudioFile> shared = audioFile_->physicalFile();
  if (!shared) return {};
  Ref<XEditableAudioFile> f = makeRef<XEditableAudioFile>(shared);
  f->preLoadSync(0);
  return f;
}

// Unlike editedAudioFileInstance() this opens any URL and has no second way: what the open yields,
// empty or not, is the answer. Without a factory wantOverview has no effect.
Ref<XEditableAudioFile> XAudioFilePlayer::audioFileInstance(const CfURL* url, bool wantOverview) const {
  if (Ref<XAudioFileFactory> factory = audioFileFactory())
    return XEditableAudioFile::audioFile(url, wantOverview, factory.get(), false);
  return XEditableAudioFile::audioFile(url);
}

// Both players take this player's channel count, not that of the files. The caller owns the pair
// and ends it with disposePreviewChain(), which reaches the auxiliary player through the dual one.
Ref<XDualAudioFilePlayer> XAudioFilePlayer::dualPlayerOver(const Ref<XAudioFile>& main,
                                                           const Ref<XAudioFile>& aux) const {
  const uint32_t ch = numOfChannels();
  Ref<XDualAudioFilePlayer> dual = XDualAudioFilePlayer::initByAudioFile(main, ch, 0);
  Ref<XAudioFilePlayer> auxPlayer = XAudioFilePlayer::initByAudioFile(aux, ch, 0);
  dual->setAuxAudioFilePlayer(auxPlayer);
  dual->setIsON(true);
  auxPlayer->setIsON(true);
  return dual;
}

// Takes a preview apart from the listening end back to the source, so that nothing is disposed
// while a player in front of it can still pull from it. Each argument may be null: fxEditor()
// passes no source, because there the source is the edited player itself, which has to live on.
void XAudioFilePlayer::disposePreviewChain(XEffectPreviewAudioFilePlayer* preview, XAudioIOProcessor* effect,
                                           XAudioFilePlayer* source) {
  if (preview) preview->dispose();
  if (effect) effect->dispose();
  // The auxiliary player is fetched and disposed while the dual player that holds it is still
  // intact.
  if (auto* dual = dynamic_cast<XDualAudioFilePlayer*>(source))
    if (Ref<XAudioFilePlayer> aux = dual->auxAudioFilePlayer()) aux->dispose();
  if (source) source->dispose();
}

// ---------------------------------------------------------------------------
// Insert silence

OSStatus XAudioFilePlayer::insertSilence(uint64_t position) {
  // Answers 0 as soon as the sheet is open, and also when the project refuses the change; the
  // insertion itself happens later, in the completion, and its errors do not come back here.
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    Ref<XAudioFilePlayerInsertSilenceDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        insertSilenceDLG_, XAudioFilePlayerInsertSilenceDLG::kNibName, this);
    if (!d) return kCXErrNilP;
    d->setAudioFilePlayer(this);
    hideToolAndPluginWindows();
    // The completion runs after this call has returned, so it holds references to the player and
    // the dialog and its own copy of the position.
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d, position] {
      if (d->response() == kXSheetResponseOK) {
        self->insertSilenceFrames(position, d->numOfFrames());
        // Posted after each OK, even if the length was 0 or the insertion failed, since
        // insertSilenceFrames() keeps its errors to itself.
        self->notifyEditingDone();
      }
      self->restoreToolAndPluginWindows();
      self->insertSilenceDLG_ = {};
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("insertSilence", e.GetCode());
    return e.GetCode();
  }
}

// Insertion is done as a replacement of nothing: with position 48000 and 24000 frames, the range
// at 48000 with length 0 gives way to a 24000-frame silent file, and what stood at 48000 moves to
// 72000.
void XAudioFilePlayer::insertSilenceFrames(uint64_t position, uint64_t frames) {
  if (frames == 0) return;
  try {
    ThrowIf(!editableAudioFile(), kCXErrIErr);
    Ref<XAudioSelection> at = makeRef<XAudioSelection>(-1, position, 0);
    // The temporary file comes before the undo step, so a failure to get one leaves no step behind
    // for an edit that never began.
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
    ThrowIf(!temp, kCXErrNilP);
    setupUndo(localizedUndoName("Insert Silence"), editUndoUserData(true).get());
    OSStatus code = XAudioFileProcessor::fillDummyAudioFile(temp.get(), frames);
    ThrowIf(code != 0, code);
    code = replace(at.get(), makeRef<XAudioFile>(temp).get(), true);
    ThrowIf(code != 0, code);
  } catch (const CXException& e) {
    // A cancel by the user is no error and stays silent; other codes are reported here and go no
    // further.
    if (e.GetCode() != kCXErrUserCanceled) ReportError("insertSilence", e.GetCode());
  }
}

// ---------------------------------------------------------------------------
// Repeat

namespace {

// The loop the repeat sheet borrows for its preview: the dual player's loop
// is the file's own, so it is given back when the sheet ends.
struct KeptLoop {
  uint64_t start = 0, length = 0;
  int32_t type = kXAudioLoopTypeOff;
  // Tells a file without a loop from one whose loop is merely off: only the latter has values to
  // give back.
  bool valid = false;
};

// Copies the numbers instead of keeping a reference, because the loop object is the very one the
// preview is about to change.
KeptLoop keepLoop(const XAudioLoop* loop) {
  KeptLoop k;
  if (loop) k = {loop->loopStart(), loop->loopLength(), loop->loopType(), true};
  return k;
}

}  // namespace

// A null or empty selection answers 0 before the transport is stopped, so the command then has no
// effect at all. As with insertSilence(), 0 otherwise means that the sheet is open, not that the
// edit is done.
OSStatus XAudioFilePlayer::repeat(const XAudioSelection* selection) {
  try {
    if (!selection || selection->length() == 0) return 0;
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    if (!audioFile_) return kCXErrIErr;
    Ref<XAudioFileEditFuncRepeatDLG> d =
        XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(repeatDLG_, XAudioFileEditFuncRepeatDLG::kNibName, this);
    if (!d) return kCXErrNilP;
    d->setAudioFilePlayer(this);
    Ref<XEditableAudioFile> dualFile = editedAudioFileInstance(false), auxFile = editedAudioFileInstance(false);
    if (!dualFile || !auxFile) {
      // Emptied by hand, because the completion that normally does it will not run.
      repeatDLG_ = {};
      ThrowCX(kCXErrNilP);
    }
    // Copied, since the caller's selection may change or go away while the sheet is open.
    Ref<XAudioSelection> range = selection->copy();
    Ref<XDualAudioFilePlayer> dual = dualPlayerOver(dualFile, auxFile);
    // Has to be read before the next line, which lays the preview loop over the selected range and
    // so overwrites these values.
    const KeptLoop kept = keepLoop(audioLoop().get());
    dual->setAudioLoop(true, range->start(), range->length());
    Ref<XBREVEffectXFadeLooper> looper = makeRef<XBREVEffectXFadeLooper>(numOfChannels(), dual);
    d->setXFadeLooper(looper);
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    // A plain beginSheet(), not beginSheetTakingKeys(): this sheet has no effect preview player to
    // hand the keys to.
    d->beginSheet([self, d, range, dual, looper, kept] {
      dual->doStop();
      // Given back before the edit, so the edit moves it as it moves the
      // other markers; the cross-fader keeps the joints it was set to.
      if (Ref<XAudioLoop> l = self->audioLoop(); l && kept.valid) {
        l->setLoop(kept.start, kept.length, kept.type);
        // setLoop() changes the file's loop only; this brings the transport's start and end
        // markers back to it.
        self->updateAudioLoop();
      }
      if (d->response() == kXSheetResponseOK) {
        // The dual player goes along only if the sheet asks for cross-fades. The looper is passed
        // either way, because processAudioEffect() refuses a null effect.
        self->renderRepetition(range.get(), d->numOfCycles(), d->applyXFade() ? dual : Ref<XDualAudioFilePlayer>(),
                               looper);
        self->notifyEditingDone();
      }
      // Comes after the render, which still reads through the looper and, with cross-fades, the
      // dual player.
      disposePreviewChain(nullptr, looper.get(), dual.get());
      self->restoreToolAndPluginWindows();
      self->repeatDLG_ = {};
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("repeat", e.GetCode());
    return e.GetCode();
  }
}

// numOfCycles includes the pass already in the file, so 0 and 1 return without an undo step. From
// 2 on, a repeating source is rendered in full and put in place of the range.
void XAudioFilePlayer::renderRepetition(const XAudioSelection* range, uint32_t numOfCycles,
                                        const Ref<XDualAudioFilePlayer>& xFadeSource,
                                        const Ref<XBREVEffectXFadeLooper>& looper) {
  // The selection sounds once already.
  if (numOfCycles < 2) return;
  Ref<XEditableAudioFile> file = editedAudioFileInstance(false);
  Ref<XRepeatAudioFilePlayer> source = XRepeatAudioFilePlayer::initByAudioFile(
      file, numOfChannels(), range->start(), range->length(), numOfCycles, xFadeSource);
  if (!source) {
    ReportError("repeat", kCXErrNilP);
    return;
  }
  // One step under the command's own name: the render records none of its own.
  setupUndo(localizedUndoName("Repeat"), editUndoUserData(true).get());
  // Remembered so that recording is switched on again only if it was on before; a caller that had
  // turned it off finds it still off.
  const bool recording = undoRedoEnabled();
  if (recording) setUndoRedoEnabled(false);
  // Counted in frames of the repeating source, from its own 0, whereas the destination range is
  // counted in frames of the file.
  Ref<XAudioSelection> whole = makeRef<XAudioSelection>(-1, 0, source->numOfFrames());
  // A failing render comes back as a code and not as a CXException, so the lines below still run.
  // renderInPlace() has reported it by then.
  processAudioEffect(source.get(), whole.get(), range, looper.get());
  if (recording) setUndoRedoEnabled(true);
  source->dispose();
}

// ---------------------------------------------------------------------------
// Loop cross-fade

OSStatus XAudioFilePlayer::xFadeLoopEditor() {
  // The two loop checks answer 0 after their alert: the user has been told, and the caller has no
  // error to handle.
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    if (!audioFile_) return kCXErrIErr;
    if (!isAudioLoopOn()) {
      showAlert(LocalizedString({}, "Sorry, the loop must be ON to do XFade Looping.", ""), 0, nullptr);
      return 0;
    }
    if (audioLoopLength() == 0) {
      showAlert(LocalizedString({}, "Sorry, the loop must have a length greater than zero to do XFade Looping.", ""), 0,
                nullptr);
      return 0;
    }
    Ref<XAudioFilePlayerProcessorXFadeLoopDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        xFadeLoopDLG_, XAudioFilePlayerProcessorXFadeLoopDLG::kNibName, this);
    if (!d) return kCXErrNilP;
    d->setSlaveTransportUser(this);
    Ref<XEditableAudioFile> dualFile = editedAudioFileInstance(true), auxFile = editedAudioFileInstance(false);
    if (!dualFile || !auxFile) {
      xFadeLoopDLG_ = {};
      ThrowCX(kCXErrNilP);
    }
    Ref<XDualAudioFilePlayer> dual = dualPlayerOver(dualFile, auxFile);
    // The sheet works on the dual player, so it starts with this player's locks;
    // xFadeLoopSheetConfirmed() copies them back after a successful render.
    dual->setLockAudioLoopStart(isAudioLoopStartLocked());
    dual->setLockAudioLoopEnd(isAudioLoopEndLocked());
    dual->setLockAudioLoopLength(isAudioLoopLengthLocked());
    Ref<XBREVEffectXFadeLooper> looper = makeRef<XBREVEffectXFadeLooper>(numOfChannels(), dual);
    Ref<XEffectPreviewAudioFilePlayer> preview = XEffectPreviewAudioFilePlayer::init(dual, nullptr, looper);
    // Must be set before the sheet begins, because beginSheetTakingKeys() asks the sheet for its
    // preview player to route the keys to.
    d->setEffectPreviewAudioFilePlayer(preview);
    d->setStereoProcessing(audioFileNumOfChannels() > 1);
    d->doHFullZoomOut();
    cleanAudioSelection();
    hideToolAndPluginWindows();
    // Before any loop point moves in the sheet: OK records it, Cancel goes back to it.
    Ref<CfDictionary> captured = setupUndoDictionary(editUndoUserData(true).get());
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    self->beginSheetTakingKeys(d.get(), [self, d, dual, looper, preview, captured] {
      // Both are stopped before the response is looked at, since the same dual player becomes the
      // source of the render.
      if (preview) preview->doStop();
      dual->doStop();
      if (d->response() == kXSheetResponseOK) {
        self->xFadeLoopSheetConfirmed(dual, looper, captured);
      } else if (captured) {
        // Cancel has work to do as well: loop points moved in the sheet were moved in the file's
        // own loop, and the captured state undoes that.
        self->doUndoState(*captured, editUndoUserData(true).get());
      }
      disposePreviewChain(preview.get(), looper.get(), dual.get());
      self->restoreToolAndPluginWindows();
      self->xFadeLoopDLG_ = {};
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("xFadeLoopEditor", e.GetCode());
    return e.GetCode();
  }
}

void XAudioFilePlayer::xFadeLoopSheetConfirmed(const Ref<XDualAudioFilePlayer>& dual,
                                               const Ref<XBREVEffectXFadeLooper>& looper,
                                               const Ref<CfDictionary>& captured) {
  // Records the state captured before the sheet opened. One taken now would already contain the
  // loop points moved in the sheet, and Undo would not bring the old ones back.
  if (captured) registerUndo(captured, localizedUndoName("XFade Looping"), false, editUndoUserData(true).get());
  dual->setCanRenderAll(true);
  Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
  // Stands if no temporary file could be made, so that case ends in the same alert as a failed
  // render.
  OSStatus code = kCXErrParam;
  if (temp) {
    Ref<XAudioSelection> whole = makeRef<XAudioSelection>(-1, 0, dual->numOfFrames());
    code = XAudioFileProcessor::processFx(dual.get(), looper.get(), temp.get(), whole.get(), false, 0);
  }
  // Read before replace() exchanges the contents, because the marker updates below need the loop
  // as it was rendered.
  const uint64_t loopEnd = audioLoopEnd(), loopLength = audioLoopLength();
  if (code == 0) code = replace(nullptr, makeRef<XAudioFile>(temp).get(), false, false);
  if (code != 0) {
    showAlert(LocalizedString({},
                              "Sorry, an error happened processing the XFade looping, it was not possible to "
                              "complete the operation",
                              ""),
              0, LocalizedString({}, "It is highly recommended to Undo and to try again the operation", ""), nullptr);
  } else {
    // The edit is described as an insertion of one loop length at the loop end. With a loop end of
    // 3000 and a length of 2000, an empty range at 3000 becomes 3000 to 5000.
    updateMarkersFrom(loopEnd, loopLength);
    updateAfterEditing(*makeRef<XAudioSelection>(-1, loopEnd, 0), *makeRef<XAudioSelection>(-1, loopEnd, loopLength),
                       false);
    // The locks may have been switched in the sheet; they are taken over only after success.
    setLockAudioLoopStart(dual->isAudioLoopStartLocked());
    setLockAudioLoopEnd(dual->isAudioLoopEndLocked());
    setLockAudioLoopLength(dual->isAudioLoopLengthLocked());
  }
  notifyEditingDone();
}
