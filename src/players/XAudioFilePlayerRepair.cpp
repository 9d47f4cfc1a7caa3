// Click repair in the editor: a short selection is interpolated directly,
// any selection (or the whole file) can be analysed and repaired. The
// repaired range replaces the selection only when the declicker wrote all
// of it, so a run that stopped early never shortens the audio.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XDeclicker.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

namespace {

std::string localized(const char* key) { return LocalizedString({}, key, ""); }

}  // namespace

void XAudioFilePlayer::repair() {
  try {
    if (!editableAudioFile()) return;
    Ref<XAudioSelection> current = audioSelection();
    // A missing selection and an empty one both count as length 0 and end in the same alert.
    const uint64_t length = current ? current->length() : 0;
    if (length == 0) {
      showAlert(localized("Sorry, there is not a selection to repair."), 0, nullptr);
      return;
    }
    if (!XDeclicker::checkMaxDeclickerLengthWithoutAnalysis(length, uint32_t(sampleRate()))) {
      showAlert(localized("Sorry, this selection is too long to be repaired without analyis."), 0,
                localized("If the selection is longer than 25 msecs, use the \"AnalizeAndRepair\" function."), nullptr);
      return;
    }
    doStop(false);
    Ref<XDeclicker> declicker = makeRef<XDeclicker>(audioFile_, current.get());
    // Works on a copy, so the range to replace and restore stays fixed while the edit changes the
    // current selection.
    Ref<XAudioSelection> s = current->copy();
    const bool hadSelection = isThereAudioSelection();
    // The temporary file comes before the undo step, so failing to get one leaves no undo entry
    // for an edit that never took place.
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
    if (!temp) return;
    setupUndo(localizedUndoName("Declicker"), editUndoUserData(true).get());
    const uint64_t written = XAudioFileProcessor::doRepair(declicker.get(), temp.get());
    // Both the reported count and the file's own length must match: for 1000 selected frames, 600
    // written leave the audio untouched.
    if (written == s->length() && temp->numOfFrames() == s->length()) {
      Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
      const OSStatus r = replace(s.get(), result.get(), false, false);
      if (r != 0) ReportError("repair", r);
      // replace is called without asking for a selection, so the earlier one is put back here.
      if (hadSelection) setAudioSelection(s.get());
    }
  } catch (const CXException& e) {
    ReportError("repair", e.GetCode());
  }
  // Also reached after a caught exception or an incomplete repair, while the early returns above
  // skip it.
  notifyEditingDone();
}

// The temporary reference lives until the call returns, so the raw pointer stays valid throughout,
// and the callee makes its own copy.
void XAudioFilePlayer::analizeAndRepair() { analizeAndRepairSelection(audioSelectionToProcess().get()); }

void XAudioFilePlayer::analizeAndRepairSelection(const XAudioSelection* selection) {
  try {
    if (!editableAudioFile()) return;
    doStop(false);
    // Without a selection the range runs from 0 over all frames, so the whole file is processed.
    Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
    Ref<XDeclicker> declicker = makeRef<XDeclicker>(audioFile_, s.get());
    const bool hadSelection = isThereAudioSelection();
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
    if (!temp) return;
    setupUndo(localizedUndoName("Declicker"), editUndoUserData(true).get());
    const uint64_t written = XAudioFileProcessor::doAnalizeAndRepair(declicker.get(), temp.get());
    if (written == s->length() && temp->numOfFrames() == s->length()) {
      Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
      // Here hadSelection goes to replace itself, whereas repair passes false and sets the
      // selection afterwards.
      const OSStatus r = replace(s.get(), result.get(), hadSelection, false);
      if (r != 0) ReportError("analizeAndRepairSelection", r);
    }
  } catch (const CXException& e) {
    // The error is reported and not passed on, so callers see no exception of this type and the
    // notification below still goes out.
    ReportError("analizeAndRepairSelection", e.GetCode());
  }
  notifyEditingDone();
}
