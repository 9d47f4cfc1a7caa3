/*
 * Connects the players' dialog classes to the sheets that implement them, so that code asking for
 * a dialog by its nib name need not know the widget classes. install hands makeSheet to the
 * processing dialogs and a separate maker to the render-effects dialog; uninstall clears both.
 * makeSheet compares the name with the sheets' constants in turn and returns a new sheet at the
 * first match, typed as their shared base.
 */
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"

#include "ui/editor/XAudioFileEditFuncRepeatSheetDLG.h"
#include "ui/editor/XAudioFileProcessorResampleSheetDLG.h"
#include "ui/editor/XAudioFilePlayerEffectPreviewSheetsDLG.h"
#include "ui/editor/XAudioFilePlayerInsertSilenceSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorDetectBPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorLoopByBPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorMixSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorNormalizeToSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorRMSSheetDLG.h"
#include "ui/editor/XAudioFileRenderFXSheetDLG.h"
// The waveform sheets.
#include "ui/editor/XAudioFilePlayerProcessorAHDFadeSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorCutEditorSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorSetRPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorXFadeLoopSheetDLG.h"

void XAudioFilePlayerSheetsMaker::install() {
  XAudioFilePlayerProcessorPrmsDLG::setMaker(&makeSheet);
  // The render-effects dialog has a base class of its own and a maker that takes no name, so it is
  // not reached through makeSheet. The explicit Ref conversion makes the lambda return the base
  // type; each call makes a new sheet.
  XAudioFileRenderFXDLG::setMaker([] { return Ref<XAudioFileRenderFXDLG>(makeRef<XAudioFileRenderFXSheetDLG>()); });
}

void XAudioFilePlayerSheetsMaker::uninstall() {
  XAudioFilePlayerProcessorPrmsDLG::setMaker({});
  XAudioFileRenderFXDLG::setMaker({});
}

Ref<XAudioFilePlayerProcessorPrmsDLG> XAudioFilePlayerSheetsMaker::makeSheet(std::string_view nib) {
  // Comparing with a string_view compares the characters, not the pointers, so a name must match
  // exactly, upper and lower case included.
  if (nib == XAudioFilePlayerProcessorRMSSheetDLG::kNibName) return makeRef<XAudioFilePlayerProcessorRMSSheetDLG>();
  if (nib == XAudioFilePlayerProcessorNormalizeToSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorNormalizeToSheetDLG>();
  if (nib == XAudioFilePlayerProcessorDetectBPMSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorDetectBPMSheetDLG>();
  if (nib == XAudioFilePlayerProcessorLoopByBPMSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorLoopByBPMSheetDLG>();
  if (nib == XAudioFilePlayerProcessorFxSheetDLG::kNibName) return makeRef<XAudioFilePlayerProcessorFxSheetDLG>();
  if (nib == XAudioFilePlayerProcessorSpeedPitchChangeSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorSpeedPitchChangeSheetDLG>();
  if (nib == XAudioFilePlayerProcessorFreqShifterSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorFreqShifterSheetDLG>();
  if (nib == XAudioFilePlayerProcessorTimeStretcherSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorTimeStretcherSheetDLG>();
  if (nib == XAudioFilePlayerProcessorMixSheetDLG::kNibName) return makeRef<XAudioFilePlayerProcessorMixSheetDLG>();
  if (nib == XAudioFileEditFuncRepeatSheetDLG::kNibName) return makeRef<XAudioFileEditFuncRepeatSheetDLG>();
  if (nib == XAudioFileProcessorResampleSheetDLG::kNibName) return makeRef<XAudioFileProcessorResampleSheetDLG>();
  if (nib == XAudioFilePlayerInsertSilenceSheetDLG::kNibName) return makeRef<XAudioFilePlayerInsertSilenceSheetDLG>();
  // The waveform sheets.
  if (nib == XAudioFilePlayerProcessorAHDFadeDLG::kNibName ||
      nib == XAudioFilePlayerProcessorAHDFadeDLG::kSilenceNibName)
    return makeRef<XAudioFilePlayerProcessorAHDFadeSheetDLG>(nib);
  // The constant comes from the dialog class here; the sheet inherits it and returns the same one
  // from nibName().
  if (nib == XAudioFilePlayerProcessorXFadeLoopDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorXFadeLoopSheetDLG>();
  if (nib == XAudioFilePlayerProcessorSetRPMSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorSetRPMSheetDLG>();
  if (nib == XAudioFilePlayerProcessorCutEditorSheetDLG::kNibName)
    return makeRef<XAudioFilePlayerProcessorCutEditorSheetDLG>();
  // An unknown name gives a null reference and no error, so a new sheet needs its own test above
  // before it can be opened by name.
  return {};
}
