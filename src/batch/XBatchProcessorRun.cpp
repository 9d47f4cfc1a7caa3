// The batch run: each row's working file through the switched-on slots,
// then exported into the destination folder under a collision-safe name.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorProgress.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "export/XAudioFileExportPrms.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/SafeFileReplace.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

std::string format(std::string_view key, const std::string& value) {
  std::string text = localized(key);
  const auto at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

constexpr const char kIncompleteText[] = "Sorry, it was not possible to complete the operation.";
constexpr const char kNoDestinationText[] =
    "Sorry, it was not possible to create the destination file. Please verify if the application can write into "
    "the destination folder";
constexpr const char kProjectFileText[] =
    "Sorry, the file %@ is part of the current Project, it is not possible to overwrite it using the "
    "BatchProcessor.";
constexpr const char kInternalText[] = "Sorry, it was not possible to complete the operation. Internal Error.";
constexpr const char kExistsText[] = "The file %@ already exists into the destination folder. Do you wish to:";
constexpr const char kRowFailedText[] =
    "Sorry, it was not possible to write the file %@. Do you wish to proceed with the next file?";
constexpr const char kGenericFailureText[] = "Sorry, an error occurred, it was not possible to complete the operation.";

const uint32_t kCAFType = uint32_t(FourCharCode("caff"));
const uint32_t kAACType = uint32_t(FourCharCode("iTn+"));
constexpr int32_t kReadWrite = 3;

// A failure of a row step with the text its error gets.
struct RowFailure {
  OSStatus code;
  const char* text;
  std::string detail;
};

[[noreturn]] void fail(OSStatus code, const char* text, std::string detail = {}) {
  throw RowFailure{code, text, std::move(detail)};
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void removeFile(const CfURL* url) {
  if (url) ::unlink(url->path().c_str());
}

}  // namespace

// The files of one run: its sources and what it wrote.
struct XBatchProcessor::RunFiles {
  std::vector<struct stat> sources;
  std::vector<struct stat> written;
  bool isSource(const struct stat& s) const {
    for (const auto& x : sources)
      if (sameFile(x, s)) return true;
    return false;
  }
  bool isWritten(const struct stat& s) const {
    for (const auto& x : written)
      if (sameFile(x, s)) return true;
    return false;
  }
};


void XBatchProcessor::noteRowTempFile(const Ref<CfURL>& url) {
  if (url) rowTempFiles_.push_back(url);
}

void XBatchProcessor::removeRowTempFiles() {
  for (const auto& url : rowTempFiles_) removeFile(url.get());
  rowTempFiles_.clear();
}

std::string XBatchProcessor::outputBaseName(const XBatchProcessorItem* item) const {
  std::string name = item->itemName() ? item->itemName()->toUTF8() : std::string();
  for (char& c : name)
    if (c == ':') c = ' ';
  name = XFileUtilities::safeFileName(name);
  if (name.empty()) name = localized("Untitled");
  const int64_t index = batchProcessorItemIndex(item);
  if (addIDRowNumberToFileNames_ && index != kNotFound) {
    char number[32];
    std::snprintf(number, sizeof number, "%03ld ", long(index + 1));
    name = number + name;
  }
  return name;
}

Ref<CfURL> XBatchProcessor::processItem(const CfURL* folder, XBatchProcessorItem* item, int64_t replaceOrKeepCode,
                                        Ref<XError>* error) {
  Ref<XEditablePhysicalAudioFile> working;
  Ref<CfURL> workingTempURL;
  rowTempFiles_.clear();
  const auto cleanUp = [&] {
    if (working) working->dispose();
    working = {};
    removeFile(workingTempURL.get());
    removeRowTempFiles();
  };
  try {
    Ref<XAudioFileFactory> factory = projectFactory();
    if (!factory) fail(kCXErrNilP, kIncompleteText);
    if (!item || !folder) fail(kCXErrNilP, kIncompleteText);
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(destAudioFileTypeID_);
    const std::string name = outputBaseName(item);
    const std::string fileName = ext.empty() ? name : name + "." + ext;
    Ref<CfURL> url = XFileUtilities::urlFromFolderURLAndFileName(folder, fileName);

    // A file this run wrote is never replaced; another is settled by the code.
    struct stat existing {};
    if (url && ::stat(url->path().c_str(), &existing) == 0) {
      int64_t code = replaceOrKeepCode;
      if (run_ && run_->isWritten(existing)) code = 1;
      if (code == -1) {
        bool suppress = false;
        const std::vector<std::string> buttons = {localized("Replace"), localized("Cancel"), localized("Keep Both")};
        XAlertPresenter* presenter = XAlertPresenter::Installed();
        const int answer = presenter ? presenter->runAlert(format(kExistsText, fileName), "", buttons, true, &suppress)
                                     : kAlertFirstButtonReturn;
        if (answer == kAlertSecondButtonReturn) fail(kCXErrUserCanceled, kIncompleteText);
        code = answer == kAlertThirdButtonReturn ? 1 : 0;
        if (suppress) replaceOrKeepExistingFiles_ = code;
      }
      if (code != 0) url = XFileUtilities::getUnexistingURL(folder, fileName, ext, false);
    }
    if (!url) fail(kCXErrNilP, kNoDestinationText);
    const std::string shownName = XFileUtilities::fileName(url.get());
    if (factory->isOnPhysicalFilesList(url.get())) fail(kCXErrParam, kProjectFileText, shownName);

    Ref<XAudioDocsListController> list = docsListController();
    Ref<XAudioDocsListAudioFileItem> listItem = list ? list->audioFileItemByURL(item->itemURL().get()) : nullptr;
    if (!listItem) fail(kCXErrIErr, kInternalText);
    Ref<CfURL> currentURL = listItem->currentURL();
    // An output that is a source of the run (or of this row), under any
    // name, would be overwritten while it is read.
    struct stat target {}, own {};
    if (::stat(url->path().c_str(), &target) == 0 &&
        ((run_ && run_->isSource(target)) ||
         (currentURL && ::stat(currentURL->path().c_str(), &own) == 0 && sameFile(own, target))))
      fail(kCXErrParam, kProjectFileText, shownName);
    Ref<XPhysicalAudioFile> source = factory->searchForPhysicalFile(currentURL.get());
    const bool fromDisk = !source;
    Ref<XEditablePhysicalAudioFile> diskSource;
    if (fromDisk) {
      diskSource = XEditablePhysicalAudioFile::physicalFileByURL(currentURL.get());
      source = diskSource;
    }
    if (!source) fail(kCXErrNilP, kIncompleteText);

    const int64_t bits = destAudioFileBitDepth_ != 0 ? destAudioFileBitDepth_ : source->numOfBitsPerSample();
    const uint32_t channels =
        destAudioFileNumOfChannels_ != 0 ? uint32_t(destAudioFileNumOfChannels_) : source->numOfChannels();
    const uint32_t rate = uint32_t(destAudioFileSampleRate_);

    Ref<XAudioSelection> range;
    if (!item->useAllFileLength() && item->itemAudioSelection() &&
        item->itemAudioSelection()->length() < source->numOfFrames())
      range = item->itemAudioSelection()->copy();

    if (fromDisk && source->numOfChannels() == 2 && float(source->sampleRate()) == float(rate) && !range) {
      working = diskSource;
    } else {
      if (diskSource) diskSource->dispose();
      Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
      AudioStreamBasicDescription asbd{};
      XFileUtilities::fillASBD(kCAFType, 2, rate, fm && fm->tempAudioFilesUse32Floats() ? -32 : 24, &asbd);
      OSStatus made = 0;
      Ref<XExtAFPhysicalFile> temp =
          XAudioFileFactory::newExtAFPhysicalFileIn(XAudioFileFactory::tempFolderURL(), kCAFType, &asbd, {}, kReadWrite, &made);
      if (!temp) fail(made, kIncompleteText);
      workingTempURL = temp->sourceFileURL();
      const OSStatus s = source->exportToAudioFile(temp.get(), range.get());
      // What the close still writes counts: the chain reads this file whole.
      const OSStatus closed = temp->closeAndDispose();
      if (s != 0) fail(s, kIncompleteText);
      if (closed != 0) fail(closed, kIncompleteText);
      working = XEditablePhysicalAudioFile::physicalFileByURL(workingTempURL.get());
      if (!working) fail(kCXErrNilP, kIncompleteText);
    }

    // Each slot gets an error of its own: one that fails with code 0 is
    // passed over, any other abandons the row.
    for (const auto& slot : funcArray_) {
      if (!slot->funcON() || !slot->funcPrms()) continue;
      Ref<XError> slotError;
      if (slot->funcPrms()->process(working.get(), &slotError)) continue;
      if (slotError && slotError->code() == 0) continue;
      if (error) *error = slotError;
      cleanUp();
      return {};
    }

    // Written beside the target and renamed over it once complete.
    AudioStreamBasicDescription destASBD{};
    Ref<XAudioFileExportPrms> prms;
    if (destAudioFileTypeID_ != kAACType) {
      XFileUtilities::fillASBD(destAudioFileTypeID_, channels, rate, int32_t(bits), &destASBD);
      prms = makeRef<XAudioFileExportPrms>();
      if (destAudioFileTypeID_ == uint32_t(FourCharCode("AIFF"))) prms->setSaveExtendedAudioFilePrms(saveAIFFExtendedChunks_);
      if (destAudioFileTypeID_ == uint32_t(FourCharCode("WAVE"))) prms->setSaveExtendedAudioFilePrms(saveWAVEExtendedChunks_);
    }
    SafeFileReplace replace(url->path(), ext.empty() ? std::string() : "." + ext);
    if (const int e = replace.reserve()) fail(OSStatus(e), kNoDestinationText);
    Ref<CfURL> aside = CfURL::fromFilePath(replace.asidePath());
    Ref<XError> exportError;
    const bool exported = XAudioFileFactory::exportAudioFile(working.get(), nullptr, aside.get(), destAudioFileTypeID_,
                                                              prms ? &destASBD : nullptr, prms.get(), &exportError);
    cleanUp();
    if (!exported) {
      replace.discard();
      if (error) *error = exportError;
      return {};
    }
    if (const int e = replace.commit()) fail(OSStatus(e), kNoDestinationText);
    struct stat written {};
    if (run_ && ::stat(url->path().c_str(), &written) == 0) run_->written.push_back(written);
    return url;
  } catch (const RowFailure& f) {
    cleanUp();
    ReportError("processItem", f.code);
    if (error && !*error)
      *error = XError::make(f.code, f.detail.empty() ? localized(f.text) : format(f.text, f.detail),
                            FileFailureReason(f.code, folder ? folder->path() : std::string()));
  } catch (const CXException& e) {
    cleanUp();
    ReportError("processItem", e.GetCode());
    if (error && !*error) *error = XError::make(e.GetCode(), localized(kIncompleteText));
  }
  return {};
}

std::vector<Ref<CfURL>> XBatchProcessor::processFiles(const CfURL* folder, const IndexSet* indexes,
                                                      int64_t replaceOrKeepCode) {
  std::vector<Ref<CfURL>> written;
  if (!checkIfCanRenderOffLine()) return written;
  resetAllProcessedItems();

  Ref<XBatchProcessorProgress> progress = makeRef<XBatchProcessorProgress>();
  Ref<XProgress> previous = XProgress::setDefaultProgress(progress);
  progress->batchProcessorProgressStart();
  postNotification(kXBatchProcessorWillProcess);

  const bool named = indexes && !indexes->empty();
  RunFiles run;
  RunFiles* outerRun = std::exchange(run_, &run);
  OSStatus failure = 0;
  try {
    ThrowIf(!folder, kCXErrNilP);
    if (!XFileUtilities::isAFolder(folder)) {
      // Told, not only logged: the run would write nothing.
      if (XAlertPresenter* presenter = XAlertPresenter::Installed())
        presenter->runAlert(localized(kNoDestinationText), FileFailureReason(ENOENT, folder->path()), kCXErrAsrt,
                            localized("OK"));
      ThrowCX(kCXErrAsrt);
    }
    ThrowIf(itemsList_.empty(), kCXErrAsrt);
    std::vector<Ref<XBatchProcessorItem>> rows;
    if (named) {
      for (uint64_t i : *indexes)
        if (i < itemsList_.size()) rows.push_back(itemsList_[i]);
    } else {
      rows = itemsList_;
    }
    // Every source of the run, so that no output lands on one.
    Ref<XAudioDocsListController> list = docsListController();
    for (const auto& row : rows) {
      Ref<XAudioDocsListAudioFileItem> listItem = list ? list->audioFileItemByURL(row->itemURL().get()) : nullptr;
      Ref<CfURL> url = listItem ? listItem->currentURL() : row->itemURL();
      struct stat s {};
      if (url && ::stat(url->path().c_str(), &s) == 0) run.sources.push_back(s);
    }
    if (!rows.empty()) {
      for (const auto& slot : funcArray_)
        if (slot->funcPrms()) slot->funcPrms()->setSampleRate(float(destAudioFileSampleRate_));
      const size_t n = rows.size();
      for (size_t k = 0; k < n; ++k) {
        const Ref<XBatchProcessorItem>& row = rows[k];
        char number[32];
        std::snprintf(number, sizeof number, "%03ld - ", long(k + 1));
        const std::string label = number + (row->itemName() ? row->itemName()->toUTF8() : std::string());
        progress->setCurrentFileName(label);
        if (progress->batchProgressTotalUpdateByRatio(float(k) / float(n)) == kCXErrUserCanceled) {
          progress->resetUserWantsToCancel();
          ThrowCX(kCXErrUserCanceled);
        }
        Ref<XError> error;
        Ref<CfURL> url = processItem(folder, row.get(), replaceOrKeepCode, &error);
        if (url) {
          written.push_back(url);
          row->setItemProcessed(true);
          broadcast(kXBatchProcessorUpdateAudioFile);
          continue;
        }
        if (!error) continue;
        ThrowIf(error->code() == kCXErrUserCanceled, kCXErrUserCanceled);
        XAlertPresenter* presenter = XAlertPresenter::Installed();
        if (named) {
          const int answer = presenter ? presenter->runAlert(format(kRowFailedText, label),
                                                             error->localizedFailureReason(),
                                                             {localized("Abort"), localized("Proceed")})
                                       : kAlertFirstButtonReturn;
          ThrowIf(answer != kAlertSecondButtonReturn, kCXErrUserCanceled);
        } else {
          std::string message = error->localizedDescription();
          if (message.empty()) message = localized(kGenericFailureText);
          if (presenter) presenter->runAlert(message, error->localizedFailureReason(), error->code(), localized("OK"));
        }
      }
      progress->batchProgressTotalUpdateByRatio(1.0f);
    }
  } catch (const CXException& e) {
    failure = e.GetCode();
    ReportError("processFiles", failure);
  }
  run_ = outerRun;
  progress->batchProcessorProgressEnd();
  XProgress::setDefaultProgress(previous);
  if (failure == kCXErrUserCanceled) showAlert(localized("Operation aborted."), 0, nullptr);
  postNotification(kXBatchProcessorDidProcess);
  return written;
}

std::vector<Ref<CfURL>> XBatchProcessor::processAllFiles() {
  return processFiles(destinationFolder_.get(), nullptr, replaceOrKeepExistingFiles_);
}
