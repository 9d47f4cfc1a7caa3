// The project's audio-files folder and its export operations, which choose
// destinations through the export panels and write through the export
// driver of the audio-file factory.

#include <cerrno>
#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XReservedFile.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XExportPanelPresenter.h"
#include "project/XAudioProjectDocument.h"

namespace {

// Whichever MPEG code was asked for, this is the type handed to the export driver, because
// exportAsMp3AudioFileByLAME takes no type of its own.
constexpr uint32_t kMP3Type = uint32_t(FourCharCode("MPG3"));
constexpr const char kGenericExportErrorText[] =
    "ERROR: It was not possible to export this audio file with the requested settings";

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text); }

// The factory's error, or the generic one when it gave none.
void showExportError(const XError* error) {
  // Without an installed presenter the error is not shown; the callers still answer NO or return a
  // code, so the failure itself is not lost.
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) return;
  if (error)
    p->runAlert(error->localizedDescription(), error->localizedFailureReason(), error->code(), "");
  else
    p->runAlert(localized(kGenericExportErrorText), "", kCXErrIErr, "");
}

// A request for any of the three codes goes to the MP3 writer: a destination type of MPG1 or MPG2
// is therefore accepted but comes out as MPG3.
bool isMP3Type(uint32_t type) {
  return type == uint32_t(FourCharCode("MPG1")) || type == uint32_t(FourCharCode("MPG2")) || type == kMP3Type;
}

// These are the types that the dispatcher sends to exportAsPCMAudioFile directly. Any other type
// that is not MP3 takes the converter branch, so a container added here changes its route.
bool isPCMContainerType(uint32_t type) {
  return type == uint32_t(FourCharCode("AIFF")) || type == uint32_t(FourCharCode("AIFC")) ||
         type == uint32_t(FourCharCode("WAVE")) || type == kXPhysicalAudioFileCAFType;
}

// The plug-in and tool windows stay hidden while a panel runs.
class HiddenToolWindows {
public:
  explicit HiddenToolWindows(XAudioProjectDocument& project) : project_(project) {
    project_.hideAllCurrentPluginAndToolWindows(true);
  }
  // Because this runs from the destructor, the windows come back on every way out of the scope: a
  // choice, a cancelled panel's early return or an exception.
  ~HiddenToolWindows() { project_.hideAllCurrentPluginAndToolWindows(false); }
  // A copy would run the destructor a second time and bring the windows back while the panel is
  // still up.
  HiddenToolWindows(const HiddenToolWindows&) = delete;
  HiddenToolWindows& operator=(const HiddenToolWindows&) = delete;

private:
  // Held by reference, so the project must outlive the guard; the exports here create it as a
  // local inside a member call on that same project.
  XAudioProjectDocument& project_;
};

// Reports the missing presenter under the operation's name and returns null. The callers follow
// with ThrowIfNil, so their own catch turns it into NO without an alert.
XExportPanelPresenter* panels(const char* operation) {
  XExportPanelPresenter* p = XExportPanelPresenter::Installed();
  if (!p) ReportError(std::string("XAudioProjectDocument ") + operation + " (no export panel)", kCXErrNilP);
  return p;
}

// Whether the URL names an entry directly inside the folder.
bool isDirectlyInside(const CfURL* url, const CfURL* folder) {
  namespace fs = std::filesystem;
  // The comparison works on the text of the paths and does not follow symbolic links. Normalizing
  // first resolves steps upwards: for the folder /a/b, the entry /a/b/../c becomes /a/c, whose
  // parent /a does not match, while /a/b/x has the parent /a/b and passes.
  const fs::path p = fs::path(url->path()).lexically_normal();
  // Normalization leaves a bare ".." or "." as it is, and the parent of either is the empty path,
  // so the names are refused explicitly.
  return p.parent_path() == fs::path(folder->path()).lexically_normal() && p.filename() != ".." && p.filename() != ".";
}

// The file a project copy was made from, while it is still there; none for
// a file used where it lies.
Ref<CfURL> importedFrom(const XAudioDocsListController* list, XPhysicalAudioFile* file) {
  // The copy is recognised by comparing the path of the open file with the imported path of each
  // list item.
  Ref<CfURL> copy = file ? file->sourceFileURL() : Ref<CfURL>();
  if (!list || !copy) return {};
  for (const auto& item : list->audioFileItems()) {
    Ref<CfURL> imported = item->importedFileURL();
    // An item without an imported file is passed over, which is how a file used where it lies
    // reaches the empty answer after the loop.
    if (!imported || imported->path() != copy->path()) continue;
    Ref<CfURL> source = item->sourceFileURL();
    // The first item with this copy settles the answer: if its original is gone from disk the
    // result is none, and later items are not tried.
    return source && XFileUtilities::existsOnDisk(source.get()) ? source : Ref<CfURL>();
  }
  return {};
}

}  // namespace

// Created on first request under guard_, so two first callers get the same object. The same
// instance then serves every later export, which means that a type or mono mode set by one export
// is still there for the next unless it is set again. The const_cast is needed because the field
// is not mutable.
Ref<XExportAudioFileCustomViewController> XAudioProjectDocument::exportCustomViewController() const {
  std::lock_guard<std::mutex> g(guard_);
  if (!exportCustomViewController_)
    const_cast<XAudioProjectDocument*>(this)->exportCustomViewController_ =
        makeRef<XExportAudioFileCustomViewController>();
  return exportCustomViewController_;
}

bool XAudioProjectDocument::exportAudioFile(const CfURL* destURL, XPhysicalAudioFile* source,
                                            const XAudioSelection* selection, uint32_t destAudioFileTypeID,
                                            const AudioStreamBasicDescription* asbd, const XAudioFileExportPrms* prms) {
  try {
    // The parameters are required on every route, so they are checked before the type is looked
    // at.
    ThrowIfNil(prms);
    // MP3 is decided before the description is checked because its writer does not take one; an
    // MP3 export with a null asbd is valid, while WAVE with a null asbd ends in the catch.
    if (isMP3Type(destAudioFileTypeID)) return exportAsMp3AudioFileByLAME(source, selection, destURL, prms);
    ThrowIfNil(asbd);
    if (isPCMContainerType(destAudioFileTypeID))
      return exportAsPCMAudioFile(source, selection, destURL, destAudioFileTypeID, asbd, prms);
    return exportAsAudioFileByAFExtExporter(source, selection, destURL, destAudioFileTypeID, asbd, prms);
  } catch (const CXException& e) {
    // The nil checks above land here and are only reported. A writer that fails returns NO after
    // showing its own alert, so nothing is alerted twice.
    ReportError("XAudioProjectDocument exportAudioFile", e.GetCode());
    return false;
  }
}

// The common last step of all three writers: the other two call it with their own type, and the
// MP3 one with a null description. It shows the alert for a failed export, so callers only pass
// the NO on.
bool XAudioProjectDocument::exportAsPCMAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                 const CfURL* destURL, uint32_t destAudioFileType,
                                                 const AudioStreamBasicDescription* asbd,
                                                 const XAudioFileExportPrms* prms) {
  Ref<XError> error;
  if (XAudioFileFactory::exportAudioFile(file, selection, destURL, destAudioFileType, asbd, prms, &error)) return true;
  showExportError(error.get());
  return false;
}

bool XAudioProjectDocument::exportAsAudioFileByAFExtExporter(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                             const CfURL* destURL, uint32_t destAudioFileType,
                                                             const AudioStreamBasicDescription* asbd,
                                                             const XAudioFileExportPrms* prms) {
  // The call is the same as for a PCM container; only the type code tells the driver that another
  // format is wanted.
  return exportAsPCMAudioFile(file, selection, destURL, destAudioFileType, asbd, prms);
}

bool XAudioProjectDocument::exportAsMp3AudioFileByLAME(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                       const CfURL* destURL, const XAudioFileExportPrms* prms) {
  // The encoder writes into an existing file. An empty file made here is
  // taken away again when nothing was encoded into it.
  const int made = destURL ? XFileUtilities::createFileExclusively(destURL) : EINVAL;
  // A result of 0 means the file was made here, EEXIST that something already had the name, and
  // anything else, including EINVAL for a null URL, that there is nowhere to write. The difference
  // matters after a failure: only a file made here may be deleted. A name held by XReservedFile
  // takes the EEXIST way and stays in its owner's charge.
  const bool existed = made == EEXIST;
  if (made != 0 && !existed) {
    showExportError(nullptr);
    return false;
  }
  if (exportAsPCMAudioFile(file, selection, destURL, kMP3Type, nullptr, prms)) return true;
  if (!existed) XFileUtilities::deleteFile(destURL);
  return false;
}

bool XAudioProjectDocument::exportAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                            const CfRef& audioIOProcessor, uint32_t destAudioFileTypeID) {
  try {
    ThrowIfNil(file);
    XExportPanelPresenter* p = panels("exportAudioFile");
    ThrowIfNil(p);
    Ref<XExportAudioFileCustomViewController> settings = exportCustomViewController();
    // The type must be set before the name is built, since the proposed extension is read back
    // from the settings.
    settings->setAudioFileTypeID(
        destAudioFileTypeID != 0 ? destAudioFileTypeID
                                 : XExportAudioFileCustomViewController::openingAudioFileTypeID(file->audioFileType()));
    // The settings are shared with the mono export, so the mode is stated here and not assumed.
    settings->setMultiMonoOnly(false);
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(settings->audioFileTypeID());
    std::string name = XFileUtilities::fileNameDeletingExtension(file->sourceFileURL().get());
    // A type without a known extension leaves the bare name, with no trailing dot.
    if (!ext.empty()) name += "." + ext;
    Ref<CfURL> url;
    {
      HiddenToolWindows hidden(*this);
      // The source is set only while the panel runs and is cleared before the cancelled case
      // returns, because the settings live on after this export.
      settings->setSourceAudioFile(file);
      const bool chosen = p->runSavePanel(name, settings.get(), &url) && url;
      settings->setSourceAudioFile(nullptr);
      if (!chosen) return false;
    }
    AudioStreamBasicDescription asbd{};
    // Filled in from the panel's settings, where the person may have picked another format. From
    // here on this type counts, not destAudioFileTypeID.
    uint32_t type = 0;
    Ref<XAudioFileExportPrms> prms = settings->destAudioFileExportPrms(file, url.get(), audioIOProcessor, &type, &asbd);
    ThrowIfNil(prms.get());
    // For a project copy the original file is named as the tag source; for any other file, or when
    // the original is gone, this sets null.
    prms->setTagSourceURL(importedFrom(docsListController().get(), file));
    // With nothing at the destination there is no old file to protect, so the export writes
    // straight to the chosen name.
    if (!XFileUtilities::existsOnDisk(url.get()))
      return exportAudioFile(url.get(), file, selection, type, &asbd, prms.get());

    // The panel has asked before replacing: the new file is written beside
    // the old one and takes its name only once complete, so a failed export
    // (or one from the very file replaced) leaves the old file whole.
    const std::string destExt = XAudioFileFactory::firstAudioFileExtensionsForType(type);
    // The factory gives extensions without a dot and the dot is added here: "wav" is passed as
    // ".wav", and a type without an extension as an empty string.
    SafeFileReplace replace(url->path(), destExt.empty() ? std::string() : "." + destExt);
    ThrowIf(replace.reserve() != 0, kCXErrAsrt);
    Ref<CfURL> aside = CfURL::fromFilePath(replace.asidePath());
    ThrowIfNil(aside.get());
    // Leaving before commit() means the chosen name is never touched. The writer has already
    // alerted the cause.
    if (!exportAudioFile(aside.get(), file, selection, type, &asbd, prms.get())) return false;
    // The export itself succeeded, so no alert has been shown yet; a non-zero result is an error
    // number, and the text explaining it is made for the destination's folder.
    if (const int e = replace.commit()) {
      const std::string folder = std::filesystem::path(url->path()).parent_path().string();
      showExportError(
          XError::make(OSStatus(e), localized(kGenericExportErrorText), FileFailureReason(e, folder)).get());
      return false;
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFile", e.GetCode());
    return false;
  }
}

bool XAudioProjectDocument::exportAudioFileToMonoFiles(XPhysicalAudioFile* file, const CfRef& audioIOProcessor,
                                                       uint32_t destAudioFileTypeID) {
  try {
    // A file with one channel has nothing to split. This answers NO with neither a report nor an
    // alert.
    if (!file || file->numOfChannels() < 2) return false;
    XExportPanelPresenter* p = panels("exportAudioFileToMonoFiles");
    ThrowIfNil(p);
    Ref<XExportAudioFileCustomViewController> settings = exportCustomViewController();
    settings->setAudioFileTypeID(
        destAudioFileTypeID != 0 ? destAudioFileTypeID
                                 : XExportAudioFileCustomViewController::openingAudioFileTypeID(file->audioFileType()));
    // The mode has to stay on from the panel until destAudioFileExportPrms has read the settings.
    // It is switched off again on each way out: after a cancel, after the parameters are made, and
    // in the catch.
    settings->setMultiMonoOnly(true);
    Ref<CfURL> folder;
    {
      HiddenToolWindows hidden(*this);
      settings->setSourceAudioFile(file);
      const bool chosen =
          p->runFolderPanelWithMessage(localized("Choose a folder where to export the -L and -R channels"),
                                       settings.get(), &folder) &&
          folder;
      settings->setSourceAudioFile(nullptr);
      if (!chosen) {
        settings->setMultiMonoOnly(false);
        return false;
      }
    }
    AudioStreamBasicDescription asbd{};
    uint32_t type = 0;
    Ref<XAudioFileExportPrms> prms =
        settings->destAudioFileExportPrms(file, folder.get(), audioIOProcessor, &type, &asbd);
    // Reset before the nil check, so that the shared settings are back to normal whether or not
    // parameters came out.
    settings->setMultiMonoOnly(false);
    ThrowIfNil(prms.get());
    // The destination is the folder itself and the selection is null, so the whole file is split.
    // The mono mode is already off, so the parameters must carry it. With an MP3 type the folder
    // counts as already existing, and a failed export does not delete it.
    return exportAudioFile(folder.get(), file, nullptr, type, &asbd, prms.get());
  } catch (const CXException& e) {
    // The local settings are out of scope here, so the shared object is fetched again to switch
    // the mode off whichever step threw.
    exportCustomViewController()->setMultiMonoOnly(false);
    ReportError("XAudioProjectDocument exportAudioFileToMonoFiles", e.GetCode());
    return false;
  }
}

bool XAudioProjectDocument::exportAsITunesPlus(XPhysicalAudioFile* file) {
  try {
    ThrowIfNil(file);
    XExportPanelPresenter* p = panels("exportAsITunesPlus");
    ThrowIfNil(p);
    Ref<CfURL> folder;
    {
      HiddenToolWindows hidden(*this);
      // No settings go with this panel, since the format is fixed and only the folder is chosen.
      if (!p->runFolderPanelWithMessage(localized("Choose Destination Folder"), nullptr, &folder) || !folder)
        return false;
    }
    // The static call has already alerted or reported the cause, so only the answer is passed on.
    if (exportAsITunesPlusIntoFolder(file, folder.get()) != 0) return false;
    if (XAlertPresenter* a = XAlertPresenter::Installed())
      a->runAlert(localized("CD-Track exported successfully."), "", 0, localized("OK"));
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAsITunesPlus", e.GetCode());
    return false;
  }
}

OSStatus XAudioProjectDocument::exportAsITunesPlusIntoFolder(XPhysicalAudioFile* file, const CfURL* destFolder) {
  try {
    ThrowIfNil(file);
    const std::string name = XFileUtilities::fileNameDeletingExtension(file->sourceFileURL().get());
    // Must live until the export has returned, because it holds the name in the folder. The return
    // expression below is evaluated before this object is destroyed.
    const XReservedFile reserved(destFolder, name + ".m4a", "m4a", false);
    // Null when no name could be reserved, for which the caller gets the exception's code.
    ThrowIfNil(reserved.url().get());
    return exportAsITunesPlus(file, reserved.url().get());
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAsITunesPlus", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioProjectDocument::exportAsITunesPlus(XPhysicalAudioFile* file, const CfURL* destFileURL) {
  try {
    ThrowIfNil(file);
    ThrowIfNil(destFileURL);
    Ref<XError> error;
    // Goes to the driver directly and not through the dispatcher, which would refuse the null
    // parameters. The null selection stands for the whole file.
    if (XAudioFileFactory::exportAudioFile(file, nullptr, destFileURL, uint32_t(FourCharCode("iTn+")), nullptr, nullptr,
                                           &error))
      return 0;
    showExportError(error.get());
    // When the driver gives no error object, kCXErrIErr is returned, as 0 would read as success.
    return error ? error->code() : kCXErrIErr;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAsITunesPlus", e.GetCode());
    return e.GetCode();
  }
}

// Passes by the dispatcher altogether: no type, description or parameters can be given on this
// route.
bool XAudioProjectDocument::exportAudioFile(XPhysicalAudioFile* file, const CfURL* replacing) {
  return audioFileFactory()->exportAudioFile(file, replacing);
}

bool XAudioProjectDocument::exportAudioFiles(const std::vector<Ref<XPhysicalAudioFile>>& files,
                                             const std::vector<std::string>& preferredFileNames,
                                             uint32_t destAudioFileTypeID, const CfURL* destFolderURL,
                                             const XExportAudioFileCustomViewController* settings) {
  try {
    ThrowIf(!XFileUtilities::isAFolder(destFolderURL), kCXErrParam);
    // Names belong to files by index, so the counts must agree. Two empty lists pass and answer
    // YES with nothing written.
    ThrowIf(files.size() != preferredFileNames.size(), kCXErrParam);
    Ref<XExportAudioFileCustomViewController> projectSettings;
    if (!settings) {
      projectSettings = exportCustomViewController();
      settings = projectSettings.get();
    }
    // One set of parameters serves every file; only the type and the description are worked out
    // per file.
    Ref<XAudioFileExportPrms> prms = settings->outputPrms();
    for (size_t i = 0; i < files.size(); ++i) {
      XPhysicalAudioFile* file = files[i].get();
      ThrowIfNil(file);
      // With type 0 the settings decide from each file's own type, so a mixed list may be exported
      // in several formats.
      const uint32_t type =
          destAudioFileTypeID != 0 ? destAudioFileTypeID : settings->destAudioFileTypeID(file->audioFileType());
      // Item names are free text: one safe name inside the folder, numbered
      // where the name is taken, so nothing lands outside it or over a file.
      std::string name = XFileUtilities::safeFileName(preferredFileNames[i]);
      // Several nameless files do not collide, because the reservation below numbers a name that
      // is taken.
      if (name.empty()) name = "Untitled";
      // The extension goes with the name, so that a dot inside the name stays.
      const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
      // The name is held by an empty file until the export renames over it
      // (or, failing, takes it away): another program's export passes it over.
      const XReservedFile reserved(destFolderURL, ext.empty() ? name : name + "." + ext, "", false);
      const Ref<CfURL>& url = reserved.url();
      ThrowIfNil(url.get());
      // Checked again on the final URL, after numbering, so that a name that still leads elsewhere
      // stops the export before anything is encoded.
      ThrowIf(!isDirectlyInside(url.get(), destFolderURL), kCXErrParam);
      AudioStreamBasicDescription asbd{};
      // The description starts from this file's own channels, rate and bit depth, which is why it
      // cannot be made once for the whole list.
      settings->fillDestASBD(type, file->numOfChannels(), file->sampleRate(), file->numOfBitsPerSample(), &asbd);
      // Files exported in earlier rounds stay in the folder; only the rest of the list is given
      // up.
      if (!exportAudioFile(url.get(), file, nullptr, type, &asbd, prms.get())) return false;
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFiles", e.GetCode());
    return false;
  }
}

void XAudioProjectDocument::exportAudioFileItem(const XAudioDocsListAudioFileItem* item, uint32_t destAudioFileTypeID) {
  if (!item) return;
  // Takes the same route as a longer list, so a single item also asks for a folder and not for a
  // file name.
  exportAudioFiles({item->currentURL()}, {item->name()}, destAudioFileTypeID);
}

void XAudioProjectDocument::exportAudioFileItems(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items,
                                                 uint32_t destAudioFileTypeID) {
  std::vector<Ref<CfURL>> urls;
  std::vector<std::string> names;
  for (const Ref<XAudioDocsListAudioFileItem>& item : items) {
    // Skipping before both pushes keeps the two lists the same length, which the export requires.
    if (!item) continue;
    urls.push_back(item->currentURL());
    names.push_back(item->name());
  }
  // If every item was nil, no panel is opened.
  if (!urls.empty()) exportAudioFiles(urls, names, destAudioFileTypeID);
}

bool XAudioProjectDocument::exportAudioFiles(const std::vector<Ref<CfURL>>& urls,
                                             const std::vector<std::string>& preferredFileNames,
                                             uint32_t destAudioFileTypeID) {
  try {
    if (urls.empty()) return false;
    XExportPanelPresenter* p = panels("exportAudioFiles");
    ThrowIfNil(p);
    Ref<XExportAudioFileCustomViewController> settings = exportCustomViewController();
    // With type 0 the panel opens on whatever type the shared settings were left with.
    if (destAudioFileTypeID != 0) settings->setAudioFileTypeID(destAudioFileTypeID);
    Ref<CfURL> folder;
    {
      HiddenToolWindows hidden(*this);
      if (!p->runFolderPanel(settings.get(), &folder) || !folder) return false;
    }
    // The type is passed as it was asked for: a 0 stays 0, and the choice made in the panel
    // reaches the files through the shared settings.
    return exportAudioFiles(urls, preferredFileNames, destAudioFileTypeID, folder.get());
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFiles", e.GetCode());
    return false;
  }
}

bool XAudioProjectDocument::exportAudioFiles(const std::vector<Ref<CfURL>>& urls,
                                             const std::vector<std::string>& preferredFileNames,
                                             uint32_t destAudioFileTypeID, const CfURL* destFolderURL) {
  // Files the players share stay open; the readers opened here are closed.
  std::vector<Ref<XPhysicalAudioFile>> files, opened;
  // Captures the list by reference, so it also closes readers added later. If the first of three
  // files was opened here, the second was already open and the third cannot be read, only the
  // first is disposed.
  auto closeOpened = [&opened] {
    for (const Ref<XPhysicalAudioFile>& file : opened) file->dispose();
  };
  try {
    ThrowIf(!preferredFileNames.empty() && preferredFileNames.size() != urls.size(), kCXErrParam);
    std::vector<std::string> names;
    for (size_t i = 0; i < urls.size(); ++i) {
      ThrowIfNil(urls[i].get());
      Ref<XAudioFileFactory> factory = audioFileFactory();
      ThrowIfNil(factory.get());
      // A file that is already open is looked for first; a new reader is made, and noted for
      // closing, only when there is none.
      Ref<XPhysicalAudioFile> file = factory->searchForPhysicalFile(urls[i].get());
      if (!file) {
        file = factory->fileReader(urls[i].get());
        ThrowIfNil(file.get());
        opened.push_back(file);
      }
      files.push_back(file);
      const std::string preferred = preferredFileNames.empty() ? std::string() : preferredFileNames[i];
      // An empty entry in a list of names counts as no preference too, so that file alone falls
      // back to its own name.
      names.push_back(preferred.empty() ? XFileUtilities::fileNameDeletingExtension(urls[i].get()) : preferred);
    }
    // The result is kept in a variable because the readers must stay open until the export has
    // finished and be closed before returning. The null settings select the project's own.
    const bool done = exportAudioFiles(files, names, destAudioFileTypeID, destFolderURL, nullptr);
    closeOpened();
    return done;
  } catch (const CXException& e) {
    // Reached when a check or a reader fails partway; the readers opened up to then are closed
    // before the error is reported.
    closeOpened();
    ReportError("XAudioProjectDocument exportAudioFiles", e.GetCode());
    return false;
  }
}
