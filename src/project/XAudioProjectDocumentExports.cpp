// The project's audio-files folder and its export operations, which choose
// destinations through the export panels and write through the export
// driver of the audio-file factory.

#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/XExportPanelPresenter.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr uint32_t kAACFormType = uint32_t(FourCharCode("iTn+"));

void showExportError(const XError* error) {
  if (!error) return;
  if (XAlertPresenter* p = XAlertPresenter::Installed()) p->runAlert(error->localizedDescription(), "", error->code(), "");
}

int32_t signedBitDepth(const XPhysicalAudioFile& file) {
  return file.wordsAreFloats() ? -file.numOfBitsPerSample() : file.numOfBitsPerSample();
}

XExportPanelPresenter* panels(const char* operation) {
  XExportPanelPresenter* p = XExportPanelPresenter::Installed();
  if (!p) ReportError(std::string("XAudioProjectDocument ") + operation + " (no export panel)", kCXErrNilP);
  return p;
}

// The destination format and the parameters of an export of the file with
// the panel's settings; a split gets one channel per file whatever the
// panel's channel count.
Ref<XAudioFileExportPrms> prepareExport(const XExportAudioFileCustomViewController& settings,
                                        const XPhysicalAudioFile& file, const CfRef& audioIOProcessor, bool split,
                                        AudioStreamBasicDescription* asbd) {
  settings.fillDestASBD(settings.audioFileTypeID(), file.numOfChannels(), file.sampleRate(), signedBitDepth(file), asbd);
  if (split) {
    const bool isFloat = (asbd->mFormatFlags & kAudioFormatFlagIsFloat) != 0;
    XFileUtilities::fillASBD(settings.audioFileTypeID(), 1, uint32_t(asbd->mSampleRate),
                             isFloat ? -int32_t(asbd->mBitsPerChannel) : int32_t(asbd->mBitsPerChannel), asbd);
  }
  Ref<XAudioFileExportPrms> prms = settings.outputPrms();
  prms->setIoProcessor(audioIOProcessor);
  if (split) {
    prms->setMonoStereoMixMode(XAudioFileExportPrms::kMixModeSplitToMonoFiles);
    prms->setDestAudioFileName(XFileUtilities::fileNameDeletingExtension(file.sourceFileURL().get()));
  }
  return prms;
}

// Whether the URL names an entry directly inside the folder.
bool isDirectlyInside(const CfURL* url, const CfURL* folder) {
  namespace fs = std::filesystem;
  const fs::path p = fs::path(url->path()).lexically_normal();
  return p.parent_path() == fs::path(folder->path()).lexically_normal() && p.filename() != ".." &&
         p.filename() != ".";
}

}  // namespace

Ref<XExportAudioFileCustomViewController> XAudioProjectDocument::exportCustomViewController() const {
  std::lock_guard<std::mutex> g(guard_);
  if (!exportCustomViewController_)
    const_cast<XAudioProjectDocument*>(this)->exportCustomViewController_ =
        makeRef<XExportAudioFileCustomViewController>();
  return exportCustomViewController_;
}

bool XAudioProjectDocument::exportAsPCMAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                                 const CfURL* destURL, uint32_t destAudioFileType,
                                                 const AudioStreamBasicDescription* asbd,
                                                 const XAudioFileExportPrms* prms) {
  Ref<XError> error;
  if (XAudioFileFactory::exportAudioFile(file, selection, destURL, destAudioFileType, asbd, prms, &error)) return true;
  showExportError(error.get());
  return false;
}

bool XAudioProjectDocument::exportAudioFile(XPhysicalAudioFile* file, const XAudioSelection* selection,
                                            const CfRef& audioIOProcessor, uint32_t destAudioFileTypeID) {
  try {
    ThrowIfNil(file);
    XExportPanelPresenter* p = panels("exportAudioFile");
    ThrowIfNil(p);
    Ref<XExportAudioFileCustomViewController> settings = exportCustomViewController();
    settings->setAudioFileTypeID(destAudioFileTypeID != 0 ? destAudioFileTypeID : file->audioFileType());
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(settings->audioFileTypeID());
    std::string name = XFileUtilities::fileNameDeletingExtension(file->sourceFileURL().get());
    if (!ext.empty()) name += "." + ext;
    Ref<CfURL> url;
    if (!p->runSavePanel(name, settings.get(), &url) || !url) return false;
    AudioStreamBasicDescription asbd{};
    Ref<XAudioFileExportPrms> prms = prepareExport(*settings, *file, audioIOProcessor, false, &asbd);
    return exportAsPCMAudioFile(file, selection, url.get(), settings->audioFileTypeID(), &asbd, prms.get());
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFile", e.GetCode());
    return false;
  }
}

bool XAudioProjectDocument::exportAudioFileToMonoFiles(XPhysicalAudioFile* file, const CfRef& audioIOProcessor,
                                                       uint32_t destAudioFileTypeID) {
  try {
    ThrowIfNil(file);
    XExportPanelPresenter* p = panels("exportAudioFileToMonoFiles");
    ThrowIfNil(p);
    Ref<XExportAudioFileCustomViewController> settings = exportCustomViewController();
    settings->setAudioFileTypeID(destAudioFileTypeID != 0 ? destAudioFileTypeID : file->audioFileType());
    Ref<CfURL> folder;
    if (!p->runFolderPanel(settings.get(), &folder) || !folder) return false;
    AudioStreamBasicDescription asbd{};
    Ref<XAudioFileExportPrms> prms = prepareExport(*settings, *file, audioIOProcessor, true, &asbd);
    return exportAsPCMAudioFile(file, nullptr, folder.get(), settings->audioFileTypeID(), &asbd, prms.get());
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFileToMonoFiles", e.GetCode());
    return false;
  }
}

bool XAudioProjectDocument::exportAsITunesPlus(XPhysicalAudioFile* file) {
  // The driver answers the AAC form before it needs a destination.
  return exportAsPCMAudioFile(file, nullptr, nullptr, kAACFormType, nullptr, nullptr);
}

bool XAudioProjectDocument::exportAudioFile(XPhysicalAudioFile* file, const CfURL* replacing) {
  return audioFileFactory()->exportAudioFile(file, replacing);
}

bool XAudioProjectDocument::exportAudioFiles(const std::vector<Ref<XPhysicalAudioFile>>& files,
                                             const std::vector<std::string>& preferredFileNames,
                                             uint32_t destAudioFileTypeID, const CfURL* destFolderURL,
                                             const XExportAudioFileCustomViewController* settings) {
  try {
    ThrowIf(!XFileUtilities::isAFolder(destFolderURL), kCXErrParam);
    ThrowIf(files.size() != preferredFileNames.size(), kCXErrParam);
    Ref<XExportAudioFileCustomViewController> projectSettings;
    if (!settings) {
      projectSettings = exportCustomViewController();
      settings = projectSettings.get();
    }
    Ref<XAudioFileExportPrms> prms = settings->outputPrms();
    for (size_t i = 0; i < files.size(); ++i) {
      XPhysicalAudioFile* file = files[i].get();
      ThrowIfNil(file);
      const uint32_t type = destAudioFileTypeID != 0 ? destAudioFileTypeID : settings->destAudioFileTypeID(file->audioFileType());
      std::string name = XFileUtilities::safeFileName(preferredFileNames[i]);
      if (name.empty()) name = "Untitled";
      // The extension goes with the name, so that a dot inside the name stays.
      const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
      Ref<CfURL> url = XFileUtilities::getUnexistingURL(destFolderURL, ext.empty() ? name : name + "." + ext, "", false);
      ThrowIfNil(url.get());
      ThrowIf(!isDirectlyInside(url.get(), destFolderURL), kCXErrParam);
      AudioStreamBasicDescription asbd{};
      settings->fillDestASBD(type, file->numOfChannels(), file->sampleRate(), signedBitDepth(*file), &asbd);
      if (!exportAsPCMAudioFile(file, nullptr, url.get(), type, &asbd, prms.get())) return false;
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument exportAudioFiles", e.GetCode());
    return false;
  }
}
