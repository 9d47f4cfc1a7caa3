// The player's operations that write its audio, or part of it, to other
// files: files made from a selection, the duplicate, the export entry
// points, and saving or reverting the edits. Main thread only.

#include <cerrno>
#include <filesystem>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XReservedFile.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XExportPanelPresenter.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFileRenderFXDLG.h"
#include "players/XNewAudioFileSettingsDLG.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// Turns the player's physical file, whole or in spans, into further files. The methods check that
// a file is open and pass its physical file to a project link, the documents list or the factory.
// Render and duplicate first begin a sheet and do their writing in a separate method when it ends,
// so their returned 0 covers only the start. Marker and region exports reduce to one list of spans
// and one of names, which a shared method writes to temporary files and then exports together.
// Saving and reverting work on the open file itself and clear the undo history once they succeed.
constexpr uint32_t kCAFType = kXPhysicalAudioFileCAFType;
constexpr int32_t kLoadIntoBatchProcessor = XAudioFilePlayerProjectLink::kLoadIntoBatchProcessor;
constexpr int kResponseOK = 1000;

constexpr const char kOperationFailedText[] =
    "Sorry, an error happened. It was not possible to complete the operation.";
constexpr const char kNoMarkersText[] = "Sorry, there are not generic markers.";
constexpr const char kNoRegionsText[] = "Sorry, there are not audio regions.";
constexpr const char kNoFxSendsText[] = "Sorry, exporting through the effect sends is not available in this version.";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

// Cuts at the last dot only: "take.1.wav" gives "take.1". A name without a dot, or with its only
// dot in front such as ".wav", comes back unchanged, so a non-empty name never becomes empty.
std::string withoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Whether the URL names an entry of the folder itself, not of a subfolder.
bool isDirectlyInside(const CfURL& url, const CfURL& folder) {
  const std::filesystem::path p = std::filesystem::path(url.path()).lexically_normal();
  std::filesystem::path f = std::filesystem::path(folder.path()).lexically_normal();
  // A folder path that ends in a slash has an empty last component: "/a/b/" must become "/a/b"
  // here, or it would never equal the parent path of "/a/b/x". Both paths are normalised as text
  // first, so "/a/b/../x" counts as lying in "/a".
  if (!f.has_filename()) f = f.parent_path();
  return p.parent_path() == f && p.filename() != ".." && p.filename() != ".";
}

// The project and factory calls answer only yes or no, so a failure without a reason becomes the
// general error.
OSStatus statusOf(bool done) { return done ? 0 : kCXErrIErr; }

std::string utf8(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------
// Files from a selection

Ref<XPhysicalAudioFile> XAudioFilePlayer::physicalAudioFileFromSelection(const XAudioSelection* selection) {
  // Declared outside the try so that the handler can find the temporary file. It stays empty until
  // that file exists.
  Ref<CfURL> written;
  try {
    ThrowIfNil(audioFile_.get());
    Ref<XPhysicalAudioFile> physical = audioFile_->physicalFile();
    ThrowIfNil(physical.get());
    // Without a selection the caller gets the open file's own physical file, not a copy, so
    // disposing of the result would hit the player's audio. exportSpansToAudioFiles, which does
    // dispose, passes a span each time.
    if (!selection) return physical;

    Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
    const uint32_t channels = selection->channelCode() != -1 ? 1 : audioFileNumOfChannels();
    AudioStreamBasicDescription asbd{};
    // Depth -32 asks for 32-bit float samples. Without a framework manager, or with its float
    // setting off, the temporary file gets 24 bits.
    XFileUtilities::fillASBD(kCAFType, channels, uint32_t(sampleRate()), m && m->tempAudioFilesUse32Floats() ? -32 : 24,
                             &asbd);
    Ref<XExtAFPhysicalFile> temp =
        XAudioFileFactory::newTempExtAFPhysicalFile(kCAFType, &asbd, withoutExtension(audioFileName()));
    ThrowIfNil(temp.get());
    written = temp->sourceFileURL();
    const OSStatus s = physical->exportToAudioFile(temp.get(), selection);
    // The writer is let go before the status is tested, so it is finished with the file both when
    // the reader opens it and when the handler deletes it.
    temp->dispose();
    temp = {};
    // A part-written file would pass for the selection.
    ThrowIf(s != 0, s);

    XAudioFileFactory::startAccessingSecurityScopedResource(written.get());
    Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(written.get(), 1);
    ThrowIfNil(reader.get());
    return reader;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer physicalAudioFileFromSelection", e.GetCode());
    // Only a temporary file made here can be deleted: on the paths that touch just the player's
    // own file, written is still empty.
    if (written && XFileUtilities::existsOnDisk(written.get())) XFileUtilities::deleteFile(written.get());
    return {};
  }
}

CfRef XAudioFilePlayer::audioFileFromSelectionWithOptions(std::string_view preferredFileName, uint32_t audioFileTypeID,
                                                          const XAudioSelection* selection, int32_t loadSelectorID,
                                                          bool itIsANewFile) {
  try {
    ThrowIf(!audioFile_, kCXErrIErr);
    XAudioFilePlayerProjectLink* list = docsListLink();
    ThrowIfNil(list);
    // The batch processor takes the player's existing file together with the selection, so no new
    // file is made here and the returned item is that of the current URL. Other selectors have the
    // list make a file and return the item for its URL.
    if (loadSelectorID == kLoadIntoBatchProcessor) {
      const OSStatus s = list->loadAudioFileItemIntoBatchProcessor(*this, audioFileURL().get(), selection);
      ThrowIf(s != 0, s);
      return list->audioFileItem(*this, audioFileURL().get());
    }
    Ref<CfURL> url = list->audioFileFromSelection(*this, audioFile_->physicalFile().get(), audioFileTypeID,
                                                  preferredFileName, selection, loadSelectorID, itIsANewFile);
    ThrowIf(!url, kCXErrIErr);
    CfRef item = list->audioFileItem(*this, url.get());
    ThrowIf(!item, kCXErrIErr);
    return item;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer audioFileFromSelectionWithOptions", e.GetCode());
    showAlert(localized(kOperationFailedText), e.GetCode(), nullptr);
    return {};
  }
}

OSStatus XAudioFilePlayer::exportToURL(const CfURL* url, uint32_t fileTypeID, int32_t bitDepth,
                                       const XAudioSelection* selection) {
  try {
    doStop(false);
    ThrowIf(!audioFile_, kCXErrIErr);
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(fileTypeID, audioFileNumOfChannels(), uint32_t(sampleRate()), bitDepth, &asbd);
    Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(url, fileTypeID, &asbd);
    if (!writer) return kCXErrIErr;
    // The status is kept so that the writer can be disposed of whether the export succeeded or
    // failed. A null selection is passed on unchanged.
    const OSStatus s = audioFile_->physicalFile()->exportToAudioFile(writer.get(), selection);
    writer->dispose();
    return s;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer exportToURL", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Render and duplicate

Ref<XAudioFileRenderFXDLG> XAudioFilePlayer::audioFileRenderFXDLG() const {
  return refCast<XAudioFileRenderFXDLG>(renderFXDLG_);
}

// Only prepares and begins the sheet; renderInsertFxSheetEnded does the render. The dialog is kept
// in its slot so that the ending method can read the typed name and settings from it. The block
// captures a copy of the selection, or an empty reference when the caller gave none.
OSStatus XAudioFilePlayer::renderInsertFx(const XAudioSelection* selection) {
  try {
    doStop(false);
    ThrowIf(!audioFile_, kCXErrIErr);
    if (!checkIfCanRenderOffLine()) return kCXErrIErr;
    Ref<XAudioFileRenderFXDLG> dialog = audioFileRenderFXDLG();
    if (!dialog) {
      dialog = XAudioFileRenderFXDLG::makeDialog();
      ThrowIfNil(dialog.get());
      dialog->setAudioFilePlayer(this);
      renderFXDLG_ = dialog;
    }
    dialog->setFileName(utf8(title()) + " - Fx");
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    Ref<XAudioSelection> range = selection ? selection->copy() : Ref<XAudioSelection>();
    dialog->beginSheet([self, range] { self->renderInsertFxSheetEnded(range.get()); });
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer renderInsertFx", e.GetCode());
    return e.GetCode();
  }
}

// Only proposes a URL and creates nothing, so the name can be taken before it is used. An empty
// result means no project, no audio folder, no free name, or a name that leads out of the folder.
Ref<CfURL> XAudioFilePlayer::renderInsertFxURL(const std::string& typedName) const {
  XAudioFilePlayerProjectLink* project = projectLink();
  Ref<CfURL> folder = project ? project->audioFilesFolderURL(*this) : Ref<CfURL>();
  if (!folder) return {};
  const std::string name = XAudioFileRenderFXDLG::plainFileName(typedName, utf8(title()) + " - Fx");
  // The extension goes with the name, so that a dot inside the name stays.
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(kCAFType);
  Ref<CfURL> url = XFileUtilities::getUnexistingURL(folder.get(), name + "." + ext, "", false);
  return url && isDirectlyInside(*url, *folder) ? url : Ref<CfURL>();
}

// The new file joins the project only once it is complete: a render that
// fails leaves nothing behind but the export's alert.
void XAudioFilePlayer::renderInsertFxSheetEnded(const XAudioSelection* range) {
  Ref<XAudioFileRenderFXDLG> dialog = audioFileRenderFXDLG();
  // Marks a file that still has to be deleted: empty until this method has created one, and
  // emptied again once the render is complete. The clean-up after the try relies on this, so
  // nothing else may be stored here.
  Ref<CfURL> url;
  try {
    if (dialog && dialog->response() == kResponseOK && audioFile_) {
      Ref<XPhysicalAudioFile> physical = audioFile_->physicalFile();
      ThrowIfNil(physical.get());
      AudioStreamBasicDescription asbd{};
      XFileUtilities::fillASBD(kCAFType, audioFileNumOfChannels(), uint32_t(sampleRate()), 24, &asbd);
      Ref<XAudioFileExportPrms> prms = dialog->outputPrms();
      XAudioFilePlayerProjectLink* project = projectLink();
      ThrowIfNil(project);
      // The free name is held by an empty file made in one step; a name
      // another program takes meanwhile is passed over. No free name:
      // nothing is written and nothing is added.
      Ref<CfURL> free = renderInsertFxURL(dialog->fileName());
      // Starting at EEXIST lets the loop run its first pass. If another program takes the proposed
      // name before it is created, the call gives EEXIST again and a new name is looked up, for at
      // most 100 tries. Success or a different error ends the loop at once, and the check below
      // throws while url is still empty, so the other program's file is not deleted.
      int made = EEXIST;
      for (int attempt = 0; free && made == EEXIST && attempt < 100; ++attempt) {
        made = XFileUtilities::createFileExclusively(free.get());
        if (made == EEXIST) free = renderInsertFxURL(dialog->fileName());
      }
      ThrowIf(!free || made != 0, kCXErrParam);
      url = free;
      // The chain pulls from this player, which must give forwards even when
      // it last played backwards.
      const int32_t direction = playbackDirection();
      setPlaybackDirection(1);
      const bool rendered =
          project->exportAsPCMAudioFile(*this, physical.get(), range, url.get(), kCAFType, &asbd, prms.get());
      setPlaybackDirection(direction);
      if (rendered) {
        // Taking the URL out of url keeps the clean-up below from deleting the finished file, even
        // if adding it to the list throws.
        Ref<CfURL> done = std::exchange(url, {});
        if (XAudioFilePlayerProjectLink* list = docsListLink()) {
          list->addAudioFile(*this, done.get());
          if (dialog->mustLoadOnAudioFileEditor()) list->loadAudioFileIntoAudioEditor(*this, done.get());
        }
      }
    }
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer renderInsertFx", e.GetCode());
  }
  if (url && XFileUtilities::existsOnDisk(url.get())) XFileUtilities::deleteFile(url.get());
  // Also done after a cancel or an error, so the next render begins with a new dialog.
  renderFXDLG_ = {};
  restoreToolAndPluginWindows();
}

Ref<XNewAudioFileSettingsDLG> XAudioFilePlayer::xNewAudioFileSettingsDLG() const {
  return refCast<XNewAudioFileSettingsDLG>(xNewAudioFileSettingsDLG_);
}

// Has the same two stages as renderInsertFx, but covers the whole file and gets the response as an
// argument of the completion block.
OSStatus XAudioFilePlayer::duplicateAudioFile() {
  try {
    doStop(false);
    ThrowIf(!audioFile_, kCXErrIErr);
    Ref<XNewAudioFileSettingsDLG> dialog = xNewAudioFileSettingsDLG();
    if (!dialog) {
      dialog = XNewAudioFileSettingsDLG::create();
      ThrowIfNil(dialog.get());
      xNewAudioFileSettingsDLG_ = dialog;
      dialog->setSheetOwner({});
    }
    dialog->setFileName(utf8(title()) + " - Copy");
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    dialog->beginSheet([self](int response) { self->duplicateSheetEnded(response); });
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer duplicateAudioFile", e.GetCode());
    return e.GetCode();
  }
}

void XAudioFilePlayer::duplicateSheetEnded(int response) {
  Ref<XNewAudioFileSettingsDLG> dialog = xNewAudioFileSettingsDLG();
  try {
    if (dialog && response == kResponseOK && audioFile_) {
      Ref<XPhysicalAudioFile> physical = audioFile_->physicalFile();
      ThrowIfNil(physical.get());
      // In the dialog, -1 means "as in the source", decided for each value on its own. For a
      // 2-channel, 24-bit file at 44100, the choices -1, 16 and -1 give 2 channels, 16 bits and
      // 44100.
      const int32_t channels =
          dialog->numOfChannelsValue() != -1 ? dialog->numOfChannelsValue() : int32_t(audioFileNumOfChannels());
      const int32_t bits = dialog->bitDepthValue() != -1 ? dialog->bitDepthValue() : physical->numOfBitsPerSample();
      const double rate = dialog->sampleRateValue() != -1 ? double(dialog->sampleRateValue()) : audioFileSampleRate();
      ThrowIf(channels < 1 || rate <= 0, kCXErrParam);
      AudioStreamBasicDescription asbd{};
      XFileUtilities::fillASBD(kCAFType, uint32_t(channels), uint32_t(rate), bits, &asbd);
      Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();

      XAudioFilePlayerProjectLink* project = projectLink();
      Ref<CfURL> folder = project ? project->audioFilesFolderURL(*this) : Ref<CfURL>();
      std::string name = XFileUtilities::safeFileName(dialog->fileName());
      if (name.empty()) name = "Untitled";
      const XReservedFile reserved(folder.get(), name, XAudioFileFactory::firstAudioFileExtensionsForType(kCAFType),
                                   false);
      // An empty URL means that no name could be reserved. Without a project the folder is null,
      // and the code counts on that giving no URL, because the export branch uses project without
      // testing it again.
      const Ref<CfURL>& url = reserved.url();
      if (!url) {
        ReportError("XAudioFilePlayer duplicateAudioFile (no free name in the project)", kCXErrNilP);
      } else if (project->exportAsPCMAudioFile(*this, physical.get(), nullptr, url.get(), kCAFType, &asbd,
                                               prms.get())) {
        if (XAudioFilePlayerProjectLink* list = docsListLink()) {
          list->addAudioFile(*this, url.get());
          list->loadAudioFileIntoAudioEditor(*this, url.get());
        }
      }
    }
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer duplicateAudioFile", e.GetCode());
  }
  xNewAudioFileSettingsDLG_ = {};
  restoreToolAndPluginWindows();
}

// ---------------------------------------------------------------------------
// Export entry points

OSStatus XAudioFilePlayer::exportProcessFxSends(const CfRef&, bool processFxSends, uint32_t audioFileType) {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  // Refused before the project is looked up, with an alert as well as the error status.
  if (processFxSends) {
    ReportError("XAudioFilePlayer export", kXAudioFileFactoryExportNotAvailable);
    showAlert(localized(kNoFxSendsText), kXAudioFileFactoryExportNotAvailable, nullptr);
    return kXAudioFileFactoryExportNotAvailable;
  }
  XAudioFilePlayerProjectLink* project = projectLink();
  if (!project) return kCXErrNilP;
  return statusOf(project->exportAudioFile(*this, audioFile_->physicalFile().get(), nullptr, audioFileType));
}

// Without the split this is the ordinary export, which does its own stop and checks. With it, the
// channels go to separate mono files.
OSStatus XAudioFilePlayer::exportAsLR(bool asLR, uint32_t audioFileType) {
  if (!asLR) return exportProcessFxSends({}, false, audioFileType);
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  XAudioFilePlayerProjectLink* project = projectLink();
  if (!project) return kCXErrNilP;
  return statusOf(project->exportAudioFileToMonoFiles(*this, audioFile_->physicalFile().get(), audioFileType));
}

OSStatus XAudioFilePlayer::exportForITunesPlus(const CfRef&) {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  XAudioFilePlayerProjectLink* project = projectLink();
  if (!project) return kCXErrNilP;
  return statusOf(project->exportAsITunesPlus(*this, audioFile_->physicalFile().get()));
}

// The destination is the URL the player already has open. This export can do without a project:
// the factory then writes the file directly, where the exports above return kCXErrNilP.
OSStatus XAudioFilePlayer::exportAndReplaceAudioFile() {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  Ref<XPhysicalAudioFile> physical = audioFile_->physicalFile();
  XAudioFilePlayerProjectLink* project = projectLink();
  const bool written = project ? project->exportAudioFileOver(*this, physical.get(), audioFileURL().get())
                               : makeRef<XAudioFileFactory>()->exportAudioFile(physical.get(), audioFileURL().get());
  return statusOf(written);
}

OSStatus XAudioFilePlayer::exportAndReplaceSourceAudioFile() {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return kCXErrNilP;
  return list->exportAndReplaceSourceAudioFile(*this, audioFile_->physicalFile().get(), true);
}

// Made on first use and then kept, so later exports from this player get the same controller.
// Markers and regions have one each, so the settings of one do not touch the other.
Ref<XExportAudioFileCustomViewController> XAudioFilePlayer::exportMrksAsAudioFilesCustomViewController() const {
  if (!exportMrksAsAudioFilesCustomViewController_)
    exportMrksAsAudioFilesCustomViewController_ = makeRef<XExportAudioFileCustomViewController>();
  return refCast<XExportAudioFileCustomViewController>(exportMrksAsAudioFilesCustomViewController_);
}

Ref<XExportAudioFileCustomViewController> XAudioFilePlayer::exportRgnsAsAudioFilesCustomViewController() const {
  if (!exportRgnsAsAudioFilesCustomViewController_)
    exportRgnsAsAudioFilesCustomViewController_ = makeRef<XExportAudioFileCustomViewController>();
  return refCast<XExportAudioFileCustomViewController>(exportRgnsAsAudioFilesCustomViewController_);
}

OSStatus XAudioFilePlayer::exportMarkersListToAudioFiles() {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  const int64_t count = numOfGenericMarkers();
  // Having nothing to export is not a failure: the user sees an alert and the caller gets 0.
  if (count == 0) {
    showAlert(localized(kNoMarkersText), 0, nullptr);
    return 0;
  }
  // From each marker to the next; the last to the end of the file. Equal
  // positions give no file; audio before the first marker is not exported.
  std::vector<Ref<XAudioSelection>> spans;
  std::vector<std::string> names;
  const uint64_t end = numOfFrames();
  // With markers at 100, 400 and 400 in a file of 1000 frames, the first gives 100 to 400, the
  // second is dropped as empty, and the third gives 400 to 1000. Of markers at one position, the
  // last in sorted order thus names the file. Spans and names are pushed together, so equal
  // indexes belong together.
  for (int64_t i = 0; i < count; ++i) {
    Ref<XAudioMarker> marker = genericMarkerBySortedIndex(i);
    if (!marker) continue;
    Ref<XAudioMarker> next = i + 1 < count ? genericMarkerBySortedIndex(i + 1) : Ref<XAudioMarker>();
    const uint64_t from = marker->position();
    const uint64_t to = next ? next->position() : end;
    if (to <= from) continue;
    spans.push_back(XAudioSelection::initStartEnd(-1, from, to));
    names.push_back(utf8(marker->markerName()));
  }
  return exportSpansToAudioFiles(spans, names, exportMrksAsAudioFilesCustomViewController());
}

OSStatus XAudioFilePlayer::exportRegionsListToAudioFiles() {
  doStop(false);
  if (!audioFile_) return kCXErrIErr;
  Ref<CfArray> regions = audioFileRegionsList();
  if (numOfAudioFileRegions() == 0 || !regions) {
    showAlert(localized(kNoRegionsText), 0, nullptr);
    return 0;
  }
  std::vector<Ref<XAudioSelection>> spans;
  std::vector<std::string> names;
  for (size_t i = 0; i < regions->count(); ++i) {
    // Entries that are not regions, and regions of no length, are passed over. Regions are not
    // compared with each other, so overlapping ones each give a file of their own.
    auto* region = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
    if (!region || region->length() == 0) continue;
    spans.push_back(XAudioSelection::initBySelection(*region));
    names.push_back(utf8(region->regionName()));
  }
  return exportSpansToAudioFiles(spans, names, exportRgnsAsAudioFilesCustomViewController());
}

// Expects an open file, which both callers check, and two lists of equal length. The project and
// the panel presenter are looked up before the panel runs, so the user is not asked for a folder
// that could not be used.
OSStatus XAudioFilePlayer::exportSpansToAudioFiles(const std::vector<Ref<XAudioSelection>>& spans,
                                                   const std::vector<std::string>& names,
                                                   const Ref<XExportAudioFileCustomViewController>& settings) {
  try {
    XAudioFilePlayerProjectLink* project = projectLink();
    ThrowIfNil(project);
    XExportPanelPresenter* panels = XExportPanelPresenter::Installed();
    ThrowIfNil(panels);
    Ref<CfURL> folder;
    // Cancelling gives its own status, with no report or alert, before a temporary file has been
    // written.
    if (!panels->runFolderPanel(settings.get(), &folder) || !folder) return kCXErrUserCanceled;
    std::vector<Ref<XPhysicalAudioFile>> files;
    for (const Ref<XAudioSelection>& span : spans) {
      Ref<XPhysicalAudioFile> file = physicalAudioFileFromSelection(span.get());
      // A span that could not be written ends the export before anything is exported.
      ThrowIfNil(file.get());
      // Stopping at the first failure, instead of skipping it, keeps files in step with names:
      // files[i] holds spans[i] and gets names[i].
      files.push_back(file);
    }
    // Read after the panel has closed, since the user sets the type there; the open file's type is
    // passed in with the question.
    const uint32_t type = settings->destAudioFileTypeID(audioFile_->audioFileType());
    const bool done = project->exportAudioFiles(*this, files, names, type, folder.get(), settings.get());
    for (const Ref<XPhysicalAudioFile>& file : files) file->dispose();
    return statusOf(done);
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer exportSpansToAudioFiles", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Save and revert

bool XAudioFilePlayer::saveChanges(Ref<XError>* error) {
  // With no open file there is nothing to save, which counts as success and leaves the caller's
  // error untouched.
  if (!audioFile_) return true;
  Ref<XError> failure;
  // The undo history goes only after a successful save; after a failed one the edits can still be
  // undone.
  if (audioFile_->saveChanges(&failure)) {
    cleanUndoRedoHistory();
    return true;
  }
  // The caller may pass null if it wants no details. Otherwise it gets an error object even when
  // the file gave no reason of its own.
  if (error) *error = failure ? failure : XError::make(kCXErrIErr, localized(kOperationFailedText));
  return false;
}

bool XAudioFilePlayer::revert() {
  // An unedited file counts as already reverted: its history is kept and no notification is sent.
  if (!edited() || !audioFile_) return true;
  const OSStatus s = audioFile_->revert();
  if (s == 0) cleanUndoRedoHistory();
  // Sent after a failed revert too, so that whatever shows the audio is brought up to date with
  // the state the attempt left.
  notifyEditingDone();
  return s == 0;
}
