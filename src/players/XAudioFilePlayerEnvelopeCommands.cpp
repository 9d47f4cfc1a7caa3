// The sheets that shape the selection with envelopes drawn over its
// waveform: the attack-hold-decay sheet behind fade in/out, gain change,
// fade out/in and silence, and the mix of the clipboard into the selection.
// Each previews on other instances of the files and renders the preview
// into the selection on OK. Main thread only.
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileClipboard.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectDualEnvFilePlayer.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"

namespace {

// Builds the preview chains behind two kinds of sheet and renders them into the edited file when
// the user accepts. In each, a source over other instances of the file feeds an effect, a preview
// player joins the two, and the dialog from its slot is given that player. The completion block
// holds references to the whole chain and to the player itself, so they outlive the call that
// began the sheet. A returned 0 therefore says that the sheet was begun, not that audio was
// changed.
constexpr OSStatus kClipboardRefused = FourCharCode("Locp");

}  // namespace

// ---------------------------------------------------------------------------
// The envelope sheet

OSStatus XAudioFilePlayer::fadeInOutEditor() { return fadeEditor(XBREVEffectAHDEnvelope::kFadeInOut); }
OSStatus XAudioFilePlayer::changeGainEditor() { return fadeEditor(XBREVEffectAHDEnvelope::kGainChange); }
OSStatus XAudioFilePlayer::silenceEditor() { return fadeEditor(XBREVEffectAHDEnvelope::kSilence); }

OSStatus XAudioFilePlayer::fadeEditor(int32_t mode) {
  return fadeEditor(mode, audioSelectionToProcess().get(), XAudioFilePlayerProcessorAHDFadeDLG::kNibName, true);
}

// Takes the same path as the other modes, but with its own nib and a dialog that cannot be
// resized. A null selection falls back to audioSelectionToProcess() in the shared method.
OSStatus XAudioFilePlayer::silence(const XAudioSelection* selection) {
  return fadeEditor(XBREVEffectAHDEnvelope::kSilence, selection, XAudioFilePlayerProcessorAHDFadeDLG::kSilenceNibName,
                    false);
}

OSStatus XAudioFilePlayer::fadeEditor(int32_t mode, const XAudioSelection* selection, std::string_view nibName,
                                      bool canResizeDLG) {
  try {
    if (!audioFile_) return kCXErrIErr;
    doStop(false);
    // The completion block captures this copy, so the caller may change or release its selection
    // while the sheet is up.
    Ref<XAudioSelection> range = selection ? selection->copy() : audioSelectionToProcess();
    // Read before dialogInSlot is handed the slot, because afterwards a new dialog could not be
    // told from a kept one. A kept dialog has its resize setting left alone.
    const bool created = !ahdFadeDLG_;
    Ref<XAudioFilePlayerProcessorAHDFadeDLG> d =
        XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(ahdFadeDLG_, nibName, this);
    if (!d) return kCXErrNilP;
    if (created) d->setCanResizeDLG(canResizeDLG);
    Ref<XEditableAudioFile> file = editedAudioFileInstance(true);
    if (!file) {
      ahdFadeDLG_ = {};
      ThrowCX(kCXErrNilP);
    }
    const uint32_t ch = numOfChannels();
    Ref<XAudioFileRegionWAHDEnvPlayer> region = XAudioFileRegionWAHDEnvPlayer::initByAudioFile(file, ch, 0);
    // Narrows the region to the range: with start 1000 and length 500, region frame 0 is file
    // frame 1000 and the region has 500 frames.
    region->setStart(range->start(), range->length());
    region->setIsON(true);
    Ref<XBREVEffectAHDEnvelope> fx = makeRef<XBREVEffectAHDEnvelope>(ch, region, mode);
    Ref<XEffectPreviewAudioFilePlayer> preview =
        XEffectPreviewAudioFilePlayer::init(region, isThereAudioSelection() ? range.get() : nullptr, fx);
    d->setEffectPreviewAudioFilePlayer(preview);
    d->setStereoProcessing(audioFileNumOfChannels() > 1);
    d->doHFullZoomOut();
    // Code -1 means all channels. Another code confines both the region and the effect to that
    // channel.
    if (range->channelCode() != -1) {
      // In the region's own frames, which start at the range's start.
      region->setAudioSelection(makeRef<XAudioSelection>(range->channelCode(), 0, range->length()).get());
      fx->setChannelToProcessID(range->channelCode());
    }
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    self->beginSheetTakingKeys(d.get(), [self, d, range, region, fx, preview] {
      if (preview) preview->doStop();
      if (d->response() == kXSheetResponseOK) {
        // Source and destination count frames differently: for 500 frames at 1000, the source is 0
        // to 500 in the region, while range places the result at 1000 in the file.
        Ref<XAudioSelection> source =
            makeRef<XAudioSelection>(region->ampEnvelopeChannelCode(), 0, region->numOfFrames());
        // The range the sheet shaped: the region covers it and nothing else.
        self->processAudioEffect(region.get(), source.get(), range.get(), fx.get());
      }
      // Runs after OK and cancel alike. The block still holds the dialog, so clearing the slot
      // does not destroy it while its response is being handled.
      disposePreviewChain(preview.get(), fx.get(), region.get());
      self->ahdFadeDLG_ = {};
      self->restoreToolAndPluginWindows();
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("fadeEditor", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Mix with the clipboard

OSStatus XAudioFilePlayer::mixClipboard(const CfRef&) {
  return mixSelectionWClipboard(audioSelectionToProcess().get());
}

OSStatus XAudioFilePlayer::mixSelectionWClipboard(const XAudioSelection* selection) {
  try {
    if (!checkClipboard(true, true)) return kClipboardRefused;
    if (!audioFile_) return kCXErrIErr;
    Ref<XAudioFilePlayerProcessorMixDLG> d =
        XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(mixDLG_, XAudioFilePlayerProcessorMixDLG::kNibName, this);
    if (!d) return kCXErrNilP;
    Ref<XAudioFileClipboard> clipboard = XAudioFileClipboard::commonAudioFileClipboard();
    Ref<XPhysicalAudioFile> clip = clipboard ? clipboard->physicalAudioFile() : Ref<XPhysicalAudioFile>();
    Ref<XEditableAudioFile> file = editedAudioFileInstance(false);
    Ref<XEditableAudioFile> clipFile =
        clip ? audioFileInstance(clip->sourceFileURL().get(), false) : Ref<XEditableAudioFile>();
    // Also reached when there is no clipboard or it has no physical file, since clip and then
    // clipFile stay empty. Clearing the slot keeps the next call from meeting this half-prepared
    // dialog.
    if (!file || !clipFile) {
      mixDLG_ = {};
      ThrowCX(kCXErrNilP);
    }
    Ref<XAudioSelection> range = selection ? selection->copy() : audioSelectionToProcess();
    Ref<XDualAudioFilePlayer> dual = dualPlayerOver(file, clipFile);
    Ref<XBREVEffectDualEnvFilePlayer> fx = makeRef<XBREVEffectDualEnvFilePlayer>(numOfChannels(), dual);
    // The clipboard comes in at the start of the selection.
    dual->setAuxAudioFileStartOffset(int64_t(range->start()));
    Ref<XEffectPreviewAudioFilePlayer> preview = XEffectPreviewAudioFilePlayer::init(dual, range.get(), fx);
    d->setEffectPreviewAudioFilePlayer(preview);
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    self->beginSheetTakingKeys(d.get(), [self, d, range, dual, fx, preview] {
      if (preview) preview->doStop();
      dual->doStop();
      if (d->response() == kXSheetResponseOK) {
        // One step under the command's own name: the render records none of its own.
        self->setupUndo(localizedUndoName("Mix Clipboard"), editUndoUserData(true).get());
        // The undo step is set up before recording is switched off. Recording comes back on only
        // if it was on, so a player with undo disabled stays that way.
        const bool recording = self->undoRedoEnabled();
        if (recording) self->setUndoRedoEnabled(false);
        // Unlike the fade's region, the dual player is addressed in the file's own frames, so one
        // range serves as both source and destination.
        self->processAudioEffect(dual.get(), range.get(), range.get(), fx.get());
        if (recording) self->setUndoRedoEnabled(true);
      }
      disposePreviewChain(preview.get(), fx.get(), dual.get());
      self->mixDLG_ = {};
      self->restoreToolAndPluginWindows();
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("mixSelectionWClipboard", e.GetCode());
    return e.GetCode();
  }
}
