// The sheet commands that change the file's length: insert silence at a
// position, repeat the selection, and cross-fade the loop. Each asks the
// project first whether the length may change; the completion acts only on
// OK and always empties the dialog's slot. Main thread only.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"

// ---------------------------------------------------------------------------
// Second instances of files for the previews

Ref<XEditableAudioFile> XAudioFilePlayer::editedAudioFileInstance(bool wantOverview) const {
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

Ref<XEditableAudioFile> XAudioFilePlayer::audioFileInstance(const CfURL* url, bool wantOverview) const {
  if (Ref<XAudioFileFactory> factory = audioFileFactory())
    return XEditableAudioFile::audioFile(url, wantOverview, factory.get(), false);
  return XEditableAudioFile::audioFile(url);
}

// ---------------------------------------------------------------------------
// Insert silence

OSStatus XAudioFilePlayer::insertSilence(uint64_t position) {
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    Ref<XAudioFilePlayerInsertSilenceDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        insertSilenceDLG_, XAudioFilePlayerInsertSilenceDLG::kNibName, this);
    if (!d) return kCXErrNilP;
    d->setAudioFilePlayer(this);
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d, position] {
      if (d->response() == kXSheetResponseOK) {
        self->insertSilenceFrames(position, d->numOfFrames());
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

void XAudioFilePlayer::insertSilenceFrames(uint64_t position, uint64_t frames) {
  if (frames == 0) return;
  try {
    ThrowIf(!editableAudioFile(), kCXErrIErr);
    Ref<XAudioSelection> at = makeRef<XAudioSelection>(-1, position, 0);
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing();
    ThrowIf(!temp, kCXErrNilP);
    setupUndo(localizedUndoName("Insert Silence"), editUndoUserData(true).get());
    OSStatus code = XAudioFileProcessor::fillDummyAudioFile(temp.get(), frames);
    ThrowIf(code != 0, code);
    code = replace(at.get(), makeRef<XAudioFile>(temp).get(), true);
    ThrowIf(code != 0, code);
  } catch (const CXException& e) {
    if (e.GetCode() != kCXErrUserCanceled) ReportError("insertSilence", e.GetCode());
  }
}
