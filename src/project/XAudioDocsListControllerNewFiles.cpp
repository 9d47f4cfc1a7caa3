// New audio files of the project and audio brought in from outside: new
// temporary files (empty, a copy of a file, the clipboard), recorded files,
// the open panel that hands chosen files to a load target, two mono files
// joined into one stereo file, and headerless sample data.
#include <functional>
#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "editing/XAudioFileClipboard.h"
#include "engine/XAudioDriver.h"
#include "players/XNewAudioFileSettingsDLG.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAlerts.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListOpenPanel.h"

using docslistalerts::localized;

namespace {

// Both the sample format from fillASBD() and the file's creation take this one type, so in
// newAudioFile() and newAudioFileByPrms() the stream description and the container agree.
constexpr uint32_t kCAFType = kXPhysicalAudioFileCAFType;
constexpr const char kNewFileFailedText[] = "Sorry, an error happened creating the new audio file.";

// Shared by all controllers, since it is one pointer for this file. It is not owned: whoever
// installs a panel must keep it alive until another one, or null, is installed.
XAudioDocsListOpenPanel* openPanel = nullptr;

// Runs the panel as a sheet; the completion gets the chosen files, none when
// it was cancelled. Without an installed panel nothing is chosen.
void runOpenPanel(const std::string& message, bool allowsMultiple,
                  std::function<void(const std::vector<Ref<CfURL>>&)> chosen) {
  if (!openPanel) {
    SystemLogf("[XAudioDocsListController] no open panel: %s", message.c_str());
    return;
  }
  // Callers pass the untranslated text: the log line above needs it as it is, and localized() is
  // applied here, once, for the sheet.
  XAudioDocsListOpenPanel::Options options;
  options.allowsMultipleSelection = allowsMultiple;
  options.message = localized(message);
  openPanel->beginSheet(options, [chosen](int64_t response, const std::vector<Ref<CfURL>>& urls) {
    // A cancel still calls the completion, with an empty list, because the callers undo
    // hideAllPluginsWindows(true) there. Skipping the call on a cancel would leave the plugin
    // windows hidden.
    chosen(response == 1 ? urls : std::vector<Ref<CfURL>>{});
  });
}

}  // namespace

void XAudioDocsListController::setOpenPanel(XAudioDocsListOpenPanel* panel) { openPanel = panel; }

XAudioDocsListOpenPanel* XAudioDocsListController::installedOpenPanel() { return openPanel; }

// ---------------------------------------------------------------------------
// New temporary files

Ref<CfURL> XAudioDocsListController::newAudioFile(XPhysicalAudioFile* physicalFile,
                                                  std::string_view preferredFileName) {
  try {
    uint32_t rate = uint32_t(XAudioDriver::currentOutputSampleRate());
    uint32_t channels = 2;
    // A zero output rate cannot describe a file, so 44100 stands in for it. This default and the
    // two channels hold only until a source reader supplies its own values.
    if (rate == 0) rate = 44100;
    Ref<XAudioFileFactory> factory = audioFileFactory();
    ThrowIfNil(factory.get());
    Ref<XPhysicalAudioFile> reader;
    // The passed file serves only for its URL; the samples come through a reader of its own opened
    // here. With no reader the new file stays empty and keeps the default rate and channel count.
    if (physicalFile) reader = factory->fileReader(physicalFile->sourceFileURL().get(), true);
    if (reader) {
      rate = uint32_t(reader->sampleRate());
      channels = reader->numOfChannels();
    }
    const std::string name = preferredFileName.empty() ? std::string("Untitled") : std::string(preferredFileName);
    Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
    // A negative depth stands for floating point samples: -32 is 32-bit float, 24 is 24-bit
    // integer. Without a framework manager the integer form is used.
    const int32_t bits = fm && fm->tempAudioFilesUse32Floats() ? -32 : 24;
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kCAFType, channels, rate, bits, &asbd);
    Ref<XExtAFPhysicalFile> file = factory->newTempExtAFPhysicalFile(kCAFType, &asbd, name, false, 3);
    ThrowIfNil(file.get());
    // The URL is fetched while the file object is still in use, because the listing and the return
    // value need it after dispose().
    Ref<CfURL> url = file->sourceFileURL();
    if (reader) {
      Ref<CfURL> from = reader->sourceFileURL();
      // Access to the source is opened just around the export. It is closed before the status is
      // tested, so success and failure both balance the start call.
      XAudioFileFactory::startAccessingSecurityScopedResource(from.get());
      const OSStatus s = reader->exportToAudioFile(file.get(), nullptr);
      XAudioFileFactory::stopAccessingSecurityScopedResource(from.get());
      if (s != 0) {
        // After a failed copy the half-written file is never listed: the writer is disposed of,
        // the user is told, and the caller gets a null URL.
        file->dispose();
        showAlert(localized(kNewFileFailedText), s);
        return {};
      }
    }
    // The writer is finished with before addAudioFile() sees the URL, so the list does not meet a
    // file that is still being written.
    file->dispose();
    Ref<XAudioDocsListAudioFileItem> item = addAudioFile(url.get());
    ThrowIfNil(item.get());
    item->setItIsANewFile(true);
    loadNewAudioFileItem(item);
    return url;
  } catch (const CXException& e) {
    // The nil checks above throw CXException, which ends here as a report and an alert. Callers
    // therefore test the returned URL for null instead of catching.
    ReportError("newAudioFile", e.GetCode());
    showAlert(localized(kNewFileFailedText), e.GetCode());
    return {};
  }
}

Ref<CfURL> XAudioDocsListController::newAudioFile() { return newAudioFile(nullptr, "Untitled"); }

Ref<CfURL> XAudioDocsListController::newAudioFileFromClipboard() {
  // The local reference keeps the clipboard's file alive during the call, which takes a bare
  // pointer. An empty clipboard gives null, and newAudioFile() then makes an empty file named
  // "Clipboard".
  Ref<XPhysicalAudioFile> clip = XAudioFileClipboard::commonAudioFileClipboard()->physicalAudioFile();
  return newAudioFile(clip.get(), "Clipboard");
}

// Lists an existing file and marks it as new, without the load step that newAudioFile() adds
// through loadNewAudioFileItem(). The result is null when the insertion gives no item.
Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::addNewAudioFile(const CfURL* url) {
  Ref<XAudioDocsListAudioFileItem> item = insertAudioFile(url, -1);
  if (item) item->setItIsANewFile(true);
  return item;
}

// The target is read from newAudioLoadSelectorID_ at the moment of the call. Any other ID does
// nothing more, as newAudioFile() has already put the item in the list.
void XAudioDocsListController::loadNewAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item) {
  switch (newAudioLoadSelectorID_) {
    case kLoadAlsoIntoAudioEditorSelectorID: loadItemIntoAudioFileEditor(item); break;
    case kLoadAlsoIntoAudioCDLayoutSelectorID: loadItemIntoAudioCDLayout(item); break;
    case kLoadAlsoIntoBatchProcessorSelectorID: loadItemIntoBatchProcessor(item); break;
    default: break;
  }
}

// This part only prepares the sheet; the file is made in the sheet's completion. Whatever the
// completion needs is captured by value, so it does not depend on this call still running.
void XAudioDocsListController::newAudioFileByPrms(XPhysicalAudioFile* physicalFile, bool loadIntoEditor,
                                                  std::string_view preferredFileName, bool asSourceOption) {
  Ref<XNewAudioFileSettingsDLG> dialog = XNewAudioFileSettingsDLG::create(asSourceOption);
  Ref<XAudioFileFactory> factory = audioFileFactory();
  if (!dialog || !factory) {
    ReportError("XAudioDocsListController newAudioFileByPrms", kCXErrNilP);
    return;
  }
  xNewAudioFileSettingsDLG_ = dialog;
  dialog->setSheetOwner({});
  // Signed here, unlike in newAudioFile(), because -1 is used below as the mark for "as the
  // source".
  int32_t rate = int32_t(XAudioDriver::currentOutputSampleRate());
  if (rate <= 0) rate = 44100;
  int32_t channels = 2, bits = 24;
  Ref<XPhysicalAudioFile> reader =
      physicalFile ? factory->fileReader(physicalFile->sourceFileURL().get(), true) : Ref<XPhysicalAudioFile>();
  if (reader && asSourceOption) {
    // All three fields start as "as the source". For a 48000 Hz stereo source where the user
    // changes only the depth to 24, the completion ends up with 2 channels, 24 bits and 48000 Hz.
    rate = channels = bits = -1;
  } else if (reader) {
    // Without the "as source" choice the source's rate and channel count are filled in as plain
    // numbers, while the depth stays at 24 whatever the source has.
    rate = int32_t(reader->sampleRate());
    channels = int32_t(reader->numOfChannels());
  }
  dialog->setFileName(std::string(preferredFileName));
  dialog->setSampleRateValue(rate);
  dialog->setBitDepthValue(bits);
  dialog->setNumOfChannelsValue(channels);
  hideAllPluginsWindows(true);

  Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
  dialog->beginSheet([self, dialog, factory, reader, loadIntoEditor, rate, channels, bits](int response) {
    // Every return of the completion goes through finish(), which releases the dialog held by the
    // member and undoes hideAllPluginsWindows(true). A new early return must call it too.
    auto finish = [&self] {
      self->xNewAudioFileSettingsDLG_ = {};
      self->hideAllPluginsWindows(false);
    };
    if (response != kAlertFirstButtonReturn) return finish();
    // -1 takes the source's value; without a source the start value stays.
    auto chosen = [](int32_t value, int32_t fromSource) { return value != -1 ? value : fromSource; };
    const int32_t readerBits = reader ? reader->numOfBitsPerSample() : bits;
    const int32_t c = chosen(dialog->numOfChannelsValue(), reader ? int32_t(reader->numOfChannels()) : channels);
    const int32_t b = chosen(dialog->bitDepthValue(), readerBits);
    const int32_t r = chosen(dialog->sampleRateValue(), reader ? int32_t(reader->sampleRate()) : rate);
    // Zero is the only depth refused, since a negative one means float, as with the -32 in
    // newAudioFile(). Channels and rate must be positive.
    if (c <= 0 || r <= 0 || b == 0) {
      ReportError("XAudioDocsListController newAudioFileByPrms", kCXErrParam);
      return finish();
    }
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(kCAFType, uint32_t(c), uint32_t(r), b, &asbd);
    Ref<CfURL> folder = self->projectAudioFilesFolderURL();
    // Cleaning the typed name may leave nothing, and ".caf" alone would be no usable name, so
    // "Untitled" takes its place.
    std::string name = XFileUtilities::safeFileName(dialog->fileName());
    if (name.empty()) name = "Untitled";
    Ref<CfURL> url =
        folder ? XFileUtilities::createUnexistingFile(
                     folder.get(), name + ".caf", XAudioFileFactory::firstAudioFileExtensionsForType(kCAFType), false)
               : Ref<CfURL>();
    // A missing project folder also ends here, because the URL is then left null.
    if (!url) return finish();
    if (!factory->createNewAudioFileByURL(url.get(), kCAFType, &asbd)) {
      (void)XFileUtilities::deleteFile(url.get());  // the empty file made for the name
      return finish();
    }
    if (reader) {
      Ref<CfURL> from = reader->sourceFileURL();
      XAudioFileFactory::startAccessingSecurityScopedResource(from.get());
      // The file just created is opened again for writing with the same description, so the
      // exported samples match the format it was made with. A null writer becomes an error status
      // and shares the failure path below.
      Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(url.get(), kCAFType, &asbd);
      const OSStatus s = writer ? reader->exportToAudioFile(writer.get(), nullptr) : kCXErrNilP;
      if (writer) writer->dispose();
      reader->rebuildGraphicOverview();
      XAudioFileFactory::stopAccessingSecurityScopedResource(from.get());
      if (s != 0) {
        self->showAlert(localized(kNewFileFailedText), s);
        return finish();
      }
    }
    // The file is listed after the writer is disposed of. Here loadIntoEditor decides about the
    // editor, not newAudioLoadSelectorID_ as in newAudioFile().
    if (Ref<XAudioDocsListAudioFileItem> item = self->addAudioFile(url.get())) {
      item->setItIsANewFile(true);
      if (loadIntoEditor) self->loadAudioFileIntoAudioEditorByURL(url.get());
    }
    finish();
  });
}

// ---------------------------------------------------------------------------
// Load targets

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::handToLoadTarget(const CfURL* url, int64_t selectorID,
                                                                            bool imported, const char* operation) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  switch (selectorID) {
    case kLoadIntoProjectOnlySelectorID:
      // An imported file is a temporary one, made by joining or rendering, so it is not listed
      // from where it lies. It falls through to the error report; kImportIntoProjectSelectorID is
      // the way to take it into the project.
      if (!imported) return addAudioFile(url);
      break;
    case kLoadAlsoIntoAudioEditorSelectorID: return loadAudioFileIntoAudioEditorByURL(url);
    case kLoadAlsoIntoAudioCDLayoutSelectorID:
    case kAddRegionToAudioCDLayoutSelectorID:
      // The cast selects the overload that takes a bool pointer; a bare nullptr would not say
      // which one is meant.
      return loadAudioFileIntoAudioCDLayoutByURL(url, static_cast<bool*>(nullptr));
    case kLoadAlsoIntoBatchProcessorSelectorID: return loadAudioFileIntoBatchProcessorByURL(url);
    case kInsertIntoAudioCDLayoutSelectorID:
      // The region index comes from the layout itself, so without a layout nothing is loaded and
      // the result is null.
      return layout ? loadAudioFileIntoAudioCDLayoutByURL(url, nullptr, layout->currentAudioCDRegionIndex())
                    : Ref<XAudioDocsListAudioFileItem>();
    case kImportIntoProjectSelectorID:
      if (imported) {
        // The project gets its own copy of the temporary file, and the item is looked up by the
        // copy's URL, not by the one passed in.
        Ref<CfURL> copy = importAudioFileIntoProject(url);
        return copy ? audioFileItemByImportedURL(copy.get()) : Ref<XAudioDocsListAudioFileItem>();
      }
      return {};
    default: break;
  }
  // Only imports name an operation, so an ID that does not suit them is reported. Files from
  // openAudioFile() with such an ID are passed over silently.
  if (imported && operation) ReportError(operation, kCXErrParam);
  return {};
}

// ---------------------------------------------------------------------------
// Panels

void XAudioDocsListController::openAudioFile(const CfRef& userData, int64_t selectorID) {
  const bool one = selectorID == kReplaceProjectAudioFileSelectorID;
  // The sheet may answer after this method has returned, so the completion holds its own
  // references to the list and to the user data.
  Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(this);
  hideAllPluginsWindows(true);
  runOpenPanel(one ? "Choose the audio file to load" : "Choose one or more audio files", !one,
               [keep, userData, selectorID](const std::vector<Ref<CfURL>>& urls) {
                 keep->hideAllPluginsWindows(false);
                 for (const auto& url : urls) {
                   // An unsuitable file is skipped by itself; the rest of the selection is still
                   // handled.
                   if (!XAudioFileFactory::isAcceptableAudioFile(url.get())) continue;
                   if (selectorID == kReplaceProjectAudioFileSelectorID) {
                     // User data that is null or of another type makes the cast null, and then
                     // nothing is replaced.
                     if (auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(userData.get()))
                       keep->replaceProjectAudioFile(Ref<XAudioDocsListAudioFileItem>::retain(item), url.get(), true,
                                                     true);
                     continue;
                   }
                   keep->handToLoadTarget(url.get(), selectorID, false, nullptr);
                 }
               });
}

void XAudioDocsListController::importDualMonoToStereo(int64_t selectorID) {
  Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(this);
  hideAllPluginsWindows(true);
  runOpenPanel("Choose two mono files for L&R channels:", true,
               [keep, selectorID](const std::vector<Ref<CfURL>>& urls) {
                 keep->hideAllPluginsWindows(false);
                 keep->importDualMonoFiles(urls, selectorID);
               });
}

void XAudioDocsListController::importDualMonoFiles(const std::vector<Ref<CfURL>>& urls, int64_t selectorID) {
  try {
    // An empty list is how a cancelled panel arrives, so it ends without an alert, unlike a single
    // chosen file.
    if (urls.empty()) return;
    if (urls.size() < 2) {
      showAlert(localized("You must select at leat two mono files to continue."), 0);
      return;
    }
    Ref<XExtAFPhysicalFile> first;
    {
      // Only its rate is asked: a compressed file's first block tells it.
      const DecodedAudioFile::FirstBlockOnly look;
      // The inner block ends the life of "look" right after this open, so the first-block limit
      // does not reach the reading of the samples later on.
      first = XExtAFPhysicalFile::physicalFileByURL(urls[0].get(), 1);
    }
    ThrowIfNil(first.get());
    const double rate = first->sampleRate();
    first->dispose();
    AudioStreamBasicDescription asbd{};
    asbd.mSampleRate = rate;
    asbd.mFormatID = 0x6C70636Du;  // 'lpcm'
    asbd.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsBigEndian;
    // One frame is 2 channels of 24 bits, 2 x 3 = 6 bytes. Linear PCM has one frame per packet, so
    // both sizes are equal; a change of depth or channel count must change them too.
    asbd.mBytesPerPacket = asbd.mBytesPerFrame = 6;
    asbd.mFramesPerPacket = 1;
    asbd.mChannelsPerFrame = 2;
    asbd.mBitsPerChannel = 24;

    const std::string firstName = XFileUtilities::fileNameDeletingExtension(urls[0].get());
    const std::string name = XUtilities::stringByDeletingLR(firstName);
    Ref<CfURL> dest =
        XAudioFileFactory::newTempFileURL(XAudioFileFactory::firstAudioFileExtensionsForType(kCAFType), name);
    ThrowIfNil(dest.get());
    // A first file named as the right channel goes to the right.
    const bool firstIsRight = !firstName.empty() && firstName.back() == 'R';
    const std::vector<Ref<CfURL>> channels =
        firstIsRight ? std::vector<Ref<CfURL>>{urls[1], urls[0]} : std::vector<Ref<CfURL>>{urls[0], urls[1]};
    if (!XAudioFileFactory::monoFilesToMultichannel(channels, dest.get(), kCAFType, &asbd, nullptr)) return;
    if (Ref<XAudioDocsListAudioFileItem> item =
            handToLoadTarget(dest.get(), selectorID, true, "WRONG selectorID in importDualMonoToStereo"))
      item->setItIsANewFile(true);
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController importDualMonoToStereo", e.GetCode());
  }
}

void XAudioDocsListController::importBinaryAudioFile(int64_t selectorID) {
  if (!openPanel) {
    SystemLogf("[XAudioDocsListController] no open panel: importBinaryAudioFile");
    return;
  }
  Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(this);
  hideAllPluginsWindows(true);
  XAudioDocsListOpenPanel::Options options;
  options.allowsMultipleSelection = true;
  options.message = localized("Choose the file to import:");
  // The sheet also supplies a function that reads the sample format settings. It is called once
  // per file; if it is missing, the null settings are refused by the nil check in the overload
  // below.
  openPanel->beginBinaryImportSheet(options, [keep, selectorID](int64_t response, const std::vector<Ref<CfURL>>& urls,
                                                                const XAudioDocsListOpenPanel::BinaryPrmsReader& prms) {
    keep->hideAllPluginsWindows(false);
    if (response != 1) return;
    for (const auto& url : urls)
      keep->importBinaryAudioFile(url.get(), prms ? prms() : Ref<XAudioFilePrms>(), selectorID);
  });
}

// Handles one file: the settings describe the raw samples, a temporary audio file is rendered from
// them, and that file goes to the load target. A failure ends here, so the next file of a
// selection still gets its turn.
void XAudioDocsListController::importBinaryAudioFile(const CfURL* url, const Ref<XAudioFilePrms>& prms,
                                                     int64_t selectorID) {
  try {
    ThrowIfNil(url);
    ThrowIfNil(prms.get());
    // Read only: the data file is never changed by its import.
    Ref<XBinaryPhysicalFile> data = XBinaryPhysicalFile::physicalFileByURL(url, prms.get(), 1);
    Ref<XError> error;
    Ref<CfURL> rendered;
    if (data) {
      rendered =
          XAudioFileFactory::renderAudioFileToTempAudioFile(data.get(), nullptr, XFileUtilities::fileName(url), &error);
      // Disposed of before the result is looked at, so the data file is released on both outcomes.
      data->dispose();
    }
    if (!rendered) {
      // The renderer's own error text is preferred. The general warning covers a null result
      // without one, such as a data file that could not be opened.
      if (error)
        showAlert(error->localizedDescription(), error->code());
      else if (XAlertPresenter* p = XAlertPresenter::Installed())
        p->runAlert(localized("WARNING: sorry, it was not possible to import the audio file into the Project."), "", 0,
                    localized("OK"));
      return;
    }
    if (Ref<XAudioDocsListAudioFileItem> item =
            handToLoadTarget(rendered.get(), selectorID, true, "WRONG selectorID in importBinaryAudioFile"))
      item->setItIsANewFile(true);
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController importBinaryAudioFile", e.GetCode());
  }
}
