// New files of the project made from a physical file or a range of it, the
// items of added files, and the export of a project file over the source
// it was imported from.

#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

constexpr const char kNoSourceText[] = "Sorry, the source audio file of this project audio file was not found.";
constexpr const char kOverwriteSourceText[] = "Do you want to overwrite the source audio file with the edited audio?";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

// Compares paths as text, without touching the disk, so symbolic links are not resolved.
// "/p/AudioFiles/a.wav" has the parent "/p/AudioFiles" and passes for that folder, while
// "/p/AudioFiles/../a.wav" normalizes to "/p/a.wav" and fails. The folder path must come without a
// trailing slash, since normalizing keeps one and the two sides would differ.
bool isDirectlyInside(const CfURL* url, const CfURL* folder) {
  namespace fs = std::filesystem;
  return fs::path(url->path()).lexically_normal().parent_path() == fs::path(folder->path()).lexically_normal();
}

}  // namespace

// Gives an empty reference once the project is gone or before one is set, so callers test the
// result before using it.
Ref<XAudioProjectDocument> XAudioDocsListController::audioProject() const { return audioProject_.lock(); }

void XAudioDocsListController::setAudioProject(const Ref<XAudioProjectDocument>& project) {
  // Held weakly, so the list does not keep its project alive.
  audioProject_ = WeakRef<XAudioProjectDocument>(project);
  // The layout and the editor's players are bound to the list when the list
  // is made or read, before the list knows its project: they take it here.
  if (Ref<XAudioCDLayout> layout = audioCDLayout()) layout->setAudioProject(project);
  if (Ref<XAudioFileEditor> editor = audioFileEditor())
    editor->setDocsListController(Ref<XAudioDocsListController>::retain(this));
}

// Makes the empty file, fills it with the exported audio, lists it, then hands it on by
// loadSelectorID. Returns the new file's URL, or an empty reference after any CXException, which
// is reported here and not passed on.
Ref<CfURL> XAudioDocsListController::audioFileFromSelectionWithOptions(XPhysicalAudioFile* physicalFile,
                                                                       uint32_t audioFileTypeID,
                                                                       std::string_view preferredFileName,
                                                                       const XAudioSelection* selection,
                                                                       int32_t loadSelectorID, bool itIsANewFile) {
  // Declared outside the try so that the handler can delete the file if a later step throws.
  Ref<CfURL> url;
  try {
    ThrowIfNil(physicalFile);
    Ref<XAudioProjectDocument> project = audioProject();
    ThrowIfNil(project.get());
    Ref<CfURL> folder = project->audioFilesFolderURL();
    ThrowIf(!XFileUtilities::isAFolder(folder.get()), kCXErrNilP);
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(audioFileTypeID);
    ThrowIf(ext.empty(), kCXErrAsrt);
    std::string name = XFileUtilities::safeFileName(preferredFileName);
    // A name that safeFileName reduces to nothing still needs a file to stand for it.
    if (name.empty()) name = "Untitled";
    // Held by an empty file at once: no other export takes the name meanwhile.
    url = XFileUtilities::createUnexistingFile(folder.get(), name, ext, false);
    ThrowIfNil(url.get());
    ThrowIf(!isDirectlyInside(url.get(), folder.get()), kCXErrParam);

    // A channelCode of 0 or more picks a single channel, so the new file is mono. For a stereo
    // source, code 1 gives 1 channel, while a negative code or no selection gives 2.
    const uint32_t channels = selection && selection->channelCode() >= 0 ? 1 : physicalFile->numOfChannels();
    AudioStreamBasicDescription asbd{};
    // Bit depth and sample rate follow the source. The rate is cut to a whole number on the way.
    XFileUtilities::fillASBD(audioFileTypeID, channels, uint32_t(physicalFile->sampleRate()),
                             physicalFile->numOfBitsPerSample(), &asbd);
    // A false result becomes an exception, so that a failed export takes the same clean-up path as
    // the other errors.
    if (!project->exportAsPCMAudioFile(physicalFile, selection, url.get(), audioFileTypeID, &asbd, nullptr))
      ThrowCX(kCXErrIErr);

    // Listed after the audio is written, so the list never takes in the still empty placeholder.
    Ref<XAudioDocsListAudioFileItem> item = addAudioFile(url.get());
    ThrowIfNil(item.get());
    item->setItIsANewFile(itIsANewFile);
    // A refused hand-off reports itself; the new file stays in the list.
    switch (loadSelectorID) {
      case kLoadIntoAudioEditor: loadAudioFileIntoAudioEditorByURL(url.get()); break;
      case kLoadIntoAudioCDLayout:
        loadAudioFileIntoAudioCDLayoutByURL(url.get(), false, -1, -1, nullptr, nullptr);
        break;
      case kLoadIntoBatchProcessor: loadItemIntoBatchProcessor(item, static_cast<bool*>(nullptr), -1, nullptr); break;
      default: break;
    }
    return url;
  } catch (const CXException& e) {
    // A part-written new file is nobody's: it goes.
    if (url && XFileUtilities::existsOnDisk(url.get())) XFileUtilities::deleteFile(url.get());
    ReportError("XAudioDocsListController audioFileFromSelectionWithOptions", e.GetCode());
    return {};
  }
}

// Returns 0 when written, kCXErrUserCanceled when the question is declined, and an error code
// otherwise. A missing source file is told to the user before kCXErrIErr is returned.
OSStatus XAudioDocsListController::exportAndReplaceSourceAudioFile(XPhysicalAudioFile* physicalFile,
                                                                   bool askBeforeOverwrite) {
  try {
    ThrowIfNil(physicalFile);
    Ref<CfURL> source = sourceAudioFileURLByCurrentURL(physicalFile->sourceFileURL().get());
    if (!source || !XFileUtilities::existsOnDisk(source.get())) {
      showAlert(localized(kNoSourceText), kCXErrIErr);
      return kCXErrIErr;
    }
    if (askBeforeOverwrite) {
      // With no presenter installed there is nobody to ask, and the question counts as answered
      // with YES.
      XAlertPresenter* p = XAlertPresenter::Installed();
      const int answer =
          p ? p->runAlert(localized(kOverwriteSourceText), source->path(), {localized("YES"), localized("Cancel")})
            : kAlertFirstButtonReturn;
      if (answer != kAlertFirstButtonReturn) return kCXErrUserCanceled;
    }
    Ref<XAudioProjectDocument> project = audioProject();
    // A list without a project exports through a factory made for this one call.
    const bool written = project ? project->exportAudioFile(physicalFile, source.get())
                                 : makeRef<XAudioFileFactory>()->exportAudioFile(physicalFile, source.get());
    return written ? 0 : kCXErrIErr;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController exportAndReplaceSourceAudioFile", e.GetCode());
    return e.GetCode();
  }
}

// The return value is constant and says nothing about what the user pressed.
int XAudioDocsListController::showAlert(std::string_view message, OSStatus code) {
  if (XAlertPresenter* p = XAlertPresenter::Installed()) p->runAlert(message, "", code, "");
  return kAlertFirstButtonReturn;
}
