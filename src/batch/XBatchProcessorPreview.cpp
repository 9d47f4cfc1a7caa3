// The preview of one row: the run into the temporary folder, the written
// file in a player of its own on the output buses, shown in the preview window.

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorPreviewWindowHost.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

namespace {

// Built on first use, so an installer that runs during static initialization finds it already
// constructed.
XBatchProcessorPreviewWindowHost::Factory& factory() {
  static XBatchProcessorPreviewWindowHost::Factory f;
  return f;
}

}  // namespace

void XBatchProcessorPreviewWindowHost::setFactory(Factory f) { factory() = std::move(f); }

Ref<XBatchProcessorPreviewWindowHost> XBatchProcessorPreviewWindowHost::make() {
  // Calling an empty std::function would throw bad_function_call; with no maker installed the
  // result is a null Ref.
  return factory() ? factory()() : Ref<XBatchProcessorPreviewWindowHost>();
}

// Runs one row through the ordinary batch run into the temporary folder, then swaps the result
// into the player. The old player is only stopped at first; it and its file stay until a new file
// has been written.
void XBatchProcessor::previewProcessing(int64_t index) {
  if (itemsList_.empty()) {
    showAlert(LocalizedString({}, "Sorry, there are not audio files to process", ""), 0, nullptr);
    return;
  }
  if (!checkIfCanRenderOffLine()) return;
  if (previewFilePlayer_) previewFilePlayer_->doStop();
  try {
    Ref<CfURL> folder = XAudioFileFactory::tempFolderURL();
    ThrowIf(!folder || !XFileUtilities::existsOnDisk(folder.get()), kCXErrNilP);
    // With 3 rows, 0 to 2 pass and 3 throws. A negative index is caught before the cast to
    // unsigned.
    ThrowIf(index < 0 || uint64_t(index) >= itemsList_.size(), kCXErrNilP);
    const IndexSet row = {uint64_t(index)};
    // Code 1 keeps both files on a name collision, so a second preview of the same row gets a new
    // name and does not overwrite the file the current player still has.
    const std::vector<Ref<CfURL>> written = processFiles(folder.get(), &row, 1);
    if (written.empty()) return;
    if (!previewFilePlayerWindow_) previewFilePlayerWindow_ = XBatchProcessorPreviewWindowHost::make();
    // The player is replaced before the window gets its pointer and is shown, because the window
    // does not keep the player alive.
    initPreviewAudioFilePlayer(written.front().get());
    if (previewFilePlayerWindow_) previewFilePlayerWindow_->setAudioFilePlayer(previewFilePlayer_.get());
    showHidePreviewFilePlayerWindow(true);
  } catch (const CXException& e) {
    ReportError("previewProcessing failed", e.GetCode());
  }
}

// Replaces the preview player. With a null url it first makes an empty 24-bit stereo CAF at the
// destination rate; if that fails the old player still goes and the answer is false.
bool XBatchProcessor::initPreviewAudioFilePlayer(const CfURL* url) {
  Ref<XAudioFileFactory> fileFactory = projectFactory();
  Ref<CfURL> file = Ref<CfURL>::retain(const_cast<CfURL*>(url));
  if (!file && fileFactory) {
    const uint32_t caff = uint32_t(FourCharCode("caff"));
    file = XAudioFileFactory::newTempFileURL(XAudioFileFactory::firstAudioFileExtensionsForType(caff));
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(caff, 2, uint32_t(destAudioFileSampleRate_), 24, &asbd);
    if (file && !fileFactory->createNewAudioFileByURL(file.get(), caff, &asbd)) file = {};
  }
  if (previewFilePlayer_) {
    // The file it plays: a preview file is in no documents list.
    Ref<CfURL> previous = previewFilePlayer_->audioFileURL();
    // The URL was taken while the player still had it; the file is deleted only after the player
    // has stopped and let go.
    previewFilePlayer_->doStop();
    previewFilePlayer_->dispose();
    previewFilePlayer_ = {};
    if (previous) XFileUtilities::deleteFile(previous.get());
  }
  if (file) {
    Ref<XEditableAudioFile> audioFile = XEditableAudioFile::audioFile(file.get(), true, fileFactory.get(), false);
    if (audioFile) {
      previewFilePlayer_ = XAudioFilePlayer::initByAudioFile(audioFile, 2, 0);
      if (previewFilePlayer_) {
        previewFilePlayer_->connectToAllOutputManagers();
        previewFilePlayer_->doCommand(kXAudioGeneratorTurnON);
        previewFilePlayer_->setCycleON(false);
      }
    }
  }
  return previewFilePlayer_ != nullptr;
}

void XBatchProcessor::showHidePreviewFilePlayerWindow(bool show) {
  // Hiding also silences the preview; showing does not start it.
  if (!show && previewFilePlayer_) previewFilePlayer_->doStop(true);
  if (previewFilePlayerWindow_) previewFilePlayerWindow_->setIsVisible(show);
}

bool XBatchProcessor::isPreviewFilePlayerWindowVisible() const {
  return previewFilePlayerWindow_ && previewFilePlayerWindow_->isVisible();
}

// Null unless the step shown in the editor is a plug-in step. The caller gets a plain pointer and
// no share in the chain's ownership.
XAudioSendsManager* XBatchProcessor::shownPluginsChain() const {
  Ref<XBatchProcessorFuncPrms> prms = funcPrmsByIndex(currentFuncEditorViewIndex_);
  auto* plugins = dynamic_cast<XBatchProcessorPluginsFuncPrms*>(prms.get());
  return plugins ? plugins->audioSendsManager().get() : nullptr;
}

void XBatchProcessor::hideAllPlugInEditorWindows(bool hide) {
  if (XAudioSendsManager* chain = shownPluginsChain()) chain->hideAllPlugInEditorWindows(hide);
  // Visibility is recorded before the window is hidden. Hide and restore come in pairs: a second
  // hide in a row would record false, and the restore would then leave the window hidden.
  wasFilePlayerWindowVisible_ = isPreviewFilePlayerWindowVisible();
  if (wasFilePlayerWindowVisible_) showHidePreviewFilePlayerWindow(false);
}

void XBatchProcessor::restoreAllPlugInEditorWindowsState() {
  if (XAudioSendsManager* chain = shownPluginsChain()) chain->restoreAllPlugInEditorWindowsState();
  showHidePreviewFilePlayerWindow(wasFilePlayerWindowVisible_);
}

// The window outlives the player here, so its pointer is cleared as well.
void XBatchProcessor::disposePreview() {
  if (previewFilePlayer_) {
    previewFilePlayer_->doStop();
    previewFilePlayer_->dispose();
    previewFilePlayer_ = {};
  }
  if (previewFilePlayerWindow_) previewFilePlayerWindow_->setAudioFilePlayer(nullptr);
}
