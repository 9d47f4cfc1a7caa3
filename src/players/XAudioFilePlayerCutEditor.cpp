// The cut editor: a cut, an insert of the clipboard or a replace by the
// clipboard previewed as a private CD layout in a sheet, then rendered and
// put in place of the whole file with its markers and regions.
//
// A piece that could not be laid into the layout would be missing from the
// rendering, which then replaces the whole file: the command ends before
// the sheet opens, with an alert, and the file stays as it was.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "editing/XAudioFileCutEditor.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"

OSStatus XAudioFilePlayer::cutEditor(int32_t funcID) {
  try {
    doStop(false);
    Ref<XAudioSelection> range;
    const uint64_t position = playbackPosition();
    switch (funcID) {
      case kXAudioFileCutEditorCut:
        range = isThereAudioSelection() ? audioSelection()->copy() : makeRef<XAudioSelection>(-1, position, 0);
        break;
      case kXAudioFileCutEditorInsert: range = makeRef<XAudioSelection>(-1, position, 0); break;
      case kXAudioFileCutEditorReplace: range = audioSelectionToProcess(); break;
      default: ReportError("Error in cutEditor", kCXErrParam); return kCXErrParam;
    }
    if (funcID != kXAudioFileCutEditorCut && !checkClipboard(true, true)) return 0;
    if (!projectAllowsLengthChange()) return 0;

    if (!cutEditorDLG_) {
      Ref<XAudioFilePlayerProcessorPrmsDLG> made =
          XAudioFilePlayerProcessorPrmsDLG::makeDialog(XAudioFilePlayerProcessorCutEditorDLG::kNibName);
      auto* d = dynamic_cast<XAudioFilePlayerProcessorCutEditorDLG*>(made.get());
      if (!d) {
        // Until the editor GUI offers the sheet, the user is told so.
        SystemLogf("[XAudioFilePlayer] no sheet \"%s\" can be opened", XAudioFilePlayerProcessorCutEditorDLG::kNibName);
        return commandNotAvailable("Cut Editor");
      }
      cutEditorDLG_ = Ref<XAudioFilePlayerProcessorCutEditorDLG>::retain(d);
      cutEditorDLG_->setAudioFilePlayerProcessorPrmsDLGOwner(this);
    }
    Ref<XAudioFilePlayerProcessorCutEditorDLG> dialog = cutEditorDLG_;
    Ref<XAudioFileCutEditor> editor =
        makeRef<XAudioFileCutEditor>(funcID, Ref<XAudioFilePlayer>::retain(this), range.get());
    if (editor->failedAppends() != 0) {
      const OSStatus code = editor->appendError() ? editor->appendError()->code() : kCXErrIErr;
      editor->dispose();
      cutEditorDLG_ = {};
      showAlert(LocalizedString({},
                                "Sorry, it was not possible to open the Cut Editor: a part of the audio could not be "
                                "loaded. The audio file has not been changed.",
                                ""),
                code, nullptr);
      return code;
    }
    Ref<XAudioCDLayout> layout = editor->audioCDLayout();
    dialog->setCutEditor(editor);
    setTempKeyDownResponder(layout.get());

    // Undo and redo inside the sheet act on the layout.
    undoManagerKeptForCutEditor_ = undoManager();
    setUndoManager(layout->undoManager());
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    const uint64_t start = range->start();
    dialog->beginSheet([self, dialog, start] { self->cutEditorSheetEnded(dialog, start); });
    return 0;
  } catch (const CXException& e) {
    ReportError("cutEditor", e.GetCode());
    return e.GetCode();
  }
}

void XAudioFilePlayer::cutEditorSheetEnded(const Ref<XAudioFilePlayerProcessorCutEditorDLG>& dialog,
                                           uint64_t rangeStart) {
  setUndoManager(undoManagerKeptForCutEditor_);
  undoManagerKeptForCutEditor_ = {};
  Ref<XAudioFileCutEditor> editor = dialog->cutEditor();
  try {
    Ref<XAudioCDLayout> layout = editor ? editor->audioCDLayout() : Ref<XAudioCDLayout>();
    if (dialog->response() == kXSheetResponseOK && layout) {
      if (Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing()) {
        setupUndo(localizedUndoName("Cut Editor"), editUndoUserData(true).get());
        Ref<XError> error;
        // A rendering shorter than the layout would lose audio: it is not put in place.
        const bool rendered = editor->renderTo(temp.get(), &error) && temp->numOfFrames() == layout->audioCDLength();
        if (rendered) {
          Ref<XAudioSelection> whole = makeRef<XAudioSelection>(-1, 0, numOfFrames());
          Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
          const OSStatus code = replace(whole.get(), result.get(), false, false);
          ThrowIf(code != 0, code);
          removeAllGenericMarkers();
          addGenericMarkersFromList(layout->genericMarkersList().get(), false);
          removeAllAudioFileRegions();
          addAudioFileRegionsFromList(layout->audioFileRegionsList().get(), false);
          cleanAudioSelection();
          doGoTo(rangeStart);
        } else if (error) {
          showAlert(*error, nullptr);
        }
        notifyEditingDone();
      }
    }
  } catch (const CXException& e) {
    ReportError("cutEditor", e.GetCode());
  }
  setTempKeyDownResponder(nullptr);
  if (editor) editor->dispose();
  dialog->setCutEditor({});
  cutEditorDLG_ = {};
  restoreToolAndPluginWindows();
}
