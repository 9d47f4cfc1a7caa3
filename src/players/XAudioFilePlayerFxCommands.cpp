// The effect editor and effect rendering: a sheet previews the selection
// through one of the application's effects or a plug-in, and its OK renders
// the effect into the file; the rendering is also the last step of the
// speed, pitch, stretch and envelope editors. Main thread only.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XAudioEffectControl.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProcessorFxDLG.h"
#include "players/XEffectPreviewAudioFilePlayer.h"

namespace {

constexpr const char kUndoName[] = "Process Audio Effect";
constexpr const char kReportName[] = "processAudioEffect";
constexpr const char kNoEditorText[] = "Sorry, an error happened building the plugIn interface as edit function";
constexpr const char kNoEditorExplanation[] =
    "Try loading the same plug-in as Insert Fx, then render the Insert Fx chain.";

std::string localized(const char* text) { return LocalizedString({}, text, ""); }

}  // namespace

// ---------------------------------------------------------------------------
// The effect sheet

OSStatus XAudioFilePlayer::fxEditor(int32_t effectID) { return fxEditor(effectID, nullptr, nullptr); }

OSStatus XAudioFilePlayer::auFxEditor(const std::string& manufacturer, const std::string& plugInName) {
  return fxEditor(XAudioEffectControl::kAudioUnitID, &manufacturer, &plugInName);
}

Ref<XAudioFilePlayerProcessorFxDLG> XAudioFilePlayer::audioFilePlayerProcessorFxDLG() const {
  auto* d = dynamic_cast<XAudioFilePlayerProcessorFxDLG*>(fxDLG_.get());
  return d ? Ref<XAudioFilePlayerProcessorFxDLG>::retain(d) : Ref<XAudioFilePlayerProcessorFxDLG>();
}

OSStatus XAudioFilePlayer::fxEditor(int32_t effectID, const std::string* manufacturer, const std::string* plugInName) {
  if (effectID == XAudioEffectControl::kNoEffectID) return 0;
  Ref<XAudioEffectControl> slot;
  bool editingKeysOff = false;
  try {
    doStop(false);
    ThrowIf(!audioFile_, kCXErrIErr);
    // A new sheet every time: whatever an earlier one left goes.
    fxDLG_ = {};
    Ref<XAudioFilePlayerProcessorPrmsDLG> made =
        XAudioFilePlayerProcessorPrmsDLG::makeDialog(XAudioFilePlayerProcessorFxDLG::kNibName);
    auto* dialogPtr = dynamic_cast<XAudioFilePlayerProcessorFxDLG*>(made.get());
    if (!dialogPtr) {
      SystemLogf("[XAudioFilePlayer] no sheet \"%s\" can be opened", XAudioFilePlayerProcessorFxDLG::kNibName);
      ThrowCX(kCXErrNilP);
    }
    Ref<XAudioFilePlayerProcessorFxDLG> dialog = Ref<XAudioFilePlayerProcessorFxDLG>::retain(dialogPtr);
    dialog->setAudioFilePlayerProcessorPrmsDLGOwner(this);
    fxDLG_ = dialog;

    slot = makeRef<XAudioEffectControl>(numOfChannels(), 0);
    slot->setSampleRate(sampleRate());
    if (effectID > 0)
      slot->loadInternalEfx(effectID, false);
    else
      slot->loadEffectAUPlugIn(manufacturer, plugInName, false);
    const CfRef view = slot->effectViewController(effectID);

    Ref<XAudioSelection> selection = isThereAudioSelection() ? audioSelection()->copy() : Ref<XAudioSelection>();
    Ref<XEffectPreviewAudioFilePlayer> preview =
        XEffectPreviewAudioFilePlayer::init(Ref<XAudioFilePlayer>::retain(this), selection.get(), slot);
    ThrowIfNil(preview.get());
    dialog->setEffectPreviewAudioFilePlayer(preview);
    dialog->setSlaveTransportUser(preview.get());

    setUseKeyCmdsForEditing(false);
    editingKeysOff = true;
    hideToolAndPluginWindows();

    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    // The view goes in before the sheet shows: a plug-in whose interface
    // cannot be embedded throws here and no sheet opens.
    dialog->installPluginView(view, slot);
    self->beginSheetTakingKeys(dialog.get(), [self, dialog, slot] {
      Ref<XEffectPreviewAudioFilePlayer> preview = dialog->effectPreviewAudioFilePlayer();
      if (preview) preview->doStop();
      if (dialog->response() == kXSheetResponseOK)
        self->processAudioEffect(self->audioSelectionToProcess().get(), slot.get());
      // Off the buses before the slot goes: the audio thread pulls the
      // slot through the preview until then.
      disposePreviewChain(preview.get(), slot.get(), nullptr);
      self->fxDLG_ = {};
      self->restoreToolAndPluginWindows();
      self->setUseKeyCmdsForEditing(true);
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer fxEditor", e.GetCode());
    const bool hadSheet = static_cast<bool>(fxDLG_);
    fxDLG_ = {};
    if (slot) slot->dispose();
    if (editingKeysOff) {
      restoreToolAndPluginWindows();
      setUseKeyCmdsForEditing(true);
    }
    if (hadSheet) showAlert(localized(kNoEditorText), 0, localized(kNoEditorExplanation), nullptr);
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Rendering

namespace {

// Renders the source range into a temporary file under the undo step and
// puts it in place of the destination range; the end of editing is posted
// whatever happens.
OSStatus renderInPlace(XAudioFilePlayer& player, XAudioGenerator* source, const XAudioSelection* from,
                       const XAudioSelection* dest, bool doSelect, XAudioIOProcessor* effect,
                       const std::string& undoName, const CfDictionary* undoUserData) {
  OSStatus code = 0;
  // A player stopped after playing backwards still gives backwards: the
  // render reads forwards, and the direction is given back afterwards.
  auto* transport = dynamic_cast<XAudioTransportUser*>(source);
  const int32_t direction = transport ? transport->playbackDirection() : 1;
  if (transport && direction < 0) transport->setPlaybackDirection(1);
  try {
    Ref<XPhysicalAudioFile> temp = player.prepareAudioFileForProcessing();
    ThrowIf(!temp, kCXErrNilP);
    player.setupUndo(undoName, undoUserData);
    code = XAudioFileProcessor::processFx(source, effect, temp.get(), from, false, 0);
    ThrowIf(code != 0, code);
    Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
    code = player.replace(dest, result.get(), doSelect);
    ThrowIf(code != 0, code);
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError(kReportName, code);
  }
  if (transport && direction < 0) transport->setPlaybackDirection(direction);
  player.notifyEditingDone();
  return code;
}

}  // namespace

OSStatus XAudioFilePlayer::processAudioEffect(const XAudioSelection* selection, XAudioIOProcessor* audioEffect) {
  if (!editableAudioFile()) return kCXErrIErr;
  if (!audioEffect) return kCXErrParam;
  if (!audioEffect->checkIfCanRenderOffLine()) return kCXErrIErr;
  Ref<XAudioSelection> range = selection ? selection->copy() : Ref<XAudioSelection>();
  return renderInPlace(*this, this, range.get(), range.get(), isThereAudioSelection(), audioEffect,
                       localizedUndoName(kUndoName), editUndoUserData(true).get());
}

OSStatus XAudioFilePlayer::processAudioEffect(XAudioGenerator* source, const XAudioSelection* sourceSelection,
                                              const XAudioSelection* destSelection, XAudioIOProcessor* audioEffect) {
  if (!editableAudioFile()) return kCXErrIErr;
  if (!audioEffect || !source) return kCXErrParam;
  if (!audioEffect->checkIfCanRenderOffLine() || !source->checkIfCanRenderOffLine()) return kCXErrIErr;
  bool doSelect = isThereAudioSelection();
  Ref<XAudioSelection> from;
  if (sourceSelection) {
    from = sourceSelection->copy();
  } else {
    from = makeRef<XAudioSelection>(-1, 0, source->numOfFrames());
    doSelect = false;
  }
  return renderInPlace(*this, source, from.get(), destSelection, doSelect, audioEffect, localizedUndoName(kUndoName),
                       editUndoUserData(true).get());
}
