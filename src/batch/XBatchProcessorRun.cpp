// The batch run: each row's working file through the switched-on slots,
// then exported into the destination folder under a collision-safe name.

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XMemoryPhysicalAudioFile.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorProgress.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XReservedFile.h"
#include "export/XAudioFileExportPrms.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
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

constexpr int32_t kReadWrite = 3;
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
// The rows of a run whose folder flushes may be in work at once.
constexpr size_t kMostFlushing = 32;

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

// The files of one run: its sources and the outputs its rows are to write.
struct XBatchProcessor::RunFiles {
  std::vector<struct stat> sources;
  std::set<std::string> planned;
  bool isSource(const struct stat& s) const {
    for (const auto& x : sources)
      if (sameFile(x, s)) return true;
    return false;
  }
};

// One row of a run: settled before the work, then worked on, then put in place.
struct XBatchProcessor::RowPlan {
  Ref<XBatchProcessorItem> item;
  Ref<CfURL> url;
  // The destination folder, named in a failure's reason.
  std::string folder;
  std::string ext;
  Ref<CfURL> currentURL;
  // The project's own open file, null for one read from disk.
  Ref<XPhysicalAudioFile> source;
  // The empty file that holds a new output's name until the output is
  // renamed over it (gone with the plan when the row fails); before
  // `replace`, so that it goes after it.
  XReservedFile reserved;
  // The output written beside the target, until it is put in place.
  std::unique_ptr<SafeFileReplace> replace;
};

namespace {

// The temporary files the steps of the row in work on this thread made.
thread_local std::vector<Ref<CfURL>>* tRowTempFiles = nullptr;

struct RowTempFiles {
  std::vector<Ref<CfURL>> files;
  RowTempFiles() { tRowTempFiles = &files; }
  ~RowTempFiles() {
    removeAll();
    tRowTempFiles = nullptr;
  }
  void removeAll() {
    for (const auto& url : files) removeFile(url.get());
    files.clear();
  }
};

// A project's open file is read by one row at a time.
std::mutex& projectSourceGuard() {
  static std::mutex m;
  return m;
}

// The encoders of the compressed formats are shared: one row at a time.
std::mutex& sharedEncoderGuard() {
  static std::mutex m;
  return m;
}

bool hasSharedEncoder(uint32_t type) {
  return type != uint32_t(FourCharCode("AIFF")) && type != uint32_t(FourCharCode("AIFC")) &&
         type != uint32_t(FourCharCode("WAVE")) && type != kCAFType;
}

// A run's rows on worker threads: each takes the next row not yet taken;
// the caller waits for the rows in order. Stopping sets the cancel mark the
// workers' progress answers and waits for every worker.
class RowPool {
public:
  RowPool(size_t rows, unsigned threads, std::function<void(size_t)> job)
      : rows_(rows), job_(std::move(job)), done_(rows, 0) {
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }
  ~RowPool() { stop(); }
  RowPool(const RowPool&) = delete;
  RowPool& operator=(const RowPool&) = delete;

  // Whether row k is done, waiting at most `wait` for it.
  bool waitFor(size_t k, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> g(guard_);
    return changed_.wait_for(g, wait, [&] { return done_[k] != 0; });
  }
  void stop() {
    cancel_ = true;
    for (auto& w : workers_)
      if (w.joinable()) w.join();
  }

private:
  void work() {
    XProgress::setThreadProgress(makeRef<XBatchProcessorRowProgress>(cancel_));
    for (;;) {
      const size_t k = next_++;
      if (k >= rows_ || cancel_) break;
      job_(k);
      std::lock_guard<std::mutex> g(guard_);
      done_[k] = 1;
      changed_.notify_all();
    }
    XMemoryPhysicalAudioFile::releaseSpare();
    XProgress::setThreadProgress({});
  }

  const size_t rows_;
  std::function<void(size_t)> job_;
  std::atomic<bool> cancel_{false};
  std::atomic<size_t> next_{0};
  std::mutex guard_;
  std::condition_variable changed_;
  std::vector<char> done_;
  std::vector<std::thread> workers_;
};

// Catches a row step's failure into the row's error, with the system's
// reason where a file call failed in `folder`.
template <class Body>
bool rowStep(Ref<XError>* error, const std::string& folder, Body body) {
  try {
    return body();
  } catch (const RowFailure& f) {
    ReportError("processItem", f.code);
    if (error && !*error)
      *error = XError::make(f.code, f.detail.empty() ? localized(f.text) : format(f.text, f.detail),
                            FileFailureReason(f.code, folder));
  } catch (const CXException& e) {
    ReportError("processItem", e.GetCode());
    if (error && !*error) *error = XError::make(e.GetCode(), localized(kIncompleteText));
  }
  return false;
}

}  // namespace

void XBatchProcessor::noteRowTempFile(const Ref<CfURL>& url) {
  if (url && tRowTempFiles) tRowTempFiles->push_back(url);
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

bool XBatchProcessor::planItem(const CfURL* folder, XBatchProcessorItem* item, int64_t replaceOrKeepCode, RowPlan& plan,
                               Ref<XError>* error) {
  plan.folder = folder ? folder->path() : std::string();
  return rowStep(error, plan.folder, [&] {
    Ref<XAudioFileFactory> factory = projectFactory();
    if (!factory) fail(kCXErrNilP, kIncompleteText);
    if (!item || !folder) fail(kCXErrNilP, kIncompleteText);
    const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(destAudioFileTypeID_);
    const std::string name = outputBaseName(item);
    const std::string fileName = ext.empty() ? name : name + "." + ext;
    Ref<CfURL> url = XFileUtilities::urlFromFolderURLAndFileName(folder, fileName);

    // An output of this run is never replaced; another file is settled by the code.
    const auto planned = [this](const CfURL* u) { return run_ && run_->planned.count(u->path()) != 0; };
    const bool ours = url && planned(url.get());
    // A free name is taken now, in one step: an output another program
    // makes meanwhile is a file that is there, never replaced unasked.
    if (url && !ours) {
      const int made = XFileUtilities::createFileExclusively(url.get());
      if (made == 0)
        plan.reserved = XReservedFile(url);
      else if (made != EEXIST)
        fail(OSStatus(made), kNoDestinationText);
    }
    if (url && !plan.reserved.url()) {
      int64_t code = ours ? 1 : replaceOrKeepCode;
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
      if (code != 0) {
        plan.reserved = XReservedFile(folder, fileName, ext, false, planned);
        url = plan.reserved.url();
      }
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
    struct stat target {
    }, own{};
    if (::stat(url->path().c_str(), &target) == 0 &&
        ((run_ && run_->isSource(target)) ||
         (currentURL && ::stat(currentURL->path().c_str(), &own) == 0 && sameFile(own, target))))
      fail(kCXErrParam, kProjectFileText, shownName);
    plan.item = Ref<XBatchProcessorItem>::retain(item);
    plan.url = url;
    plan.ext = ext;
    plan.currentURL = currentURL;
    plan.source = factory->searchForPhysicalFile(currentURL.get());
    if (run_) run_->planned.insert(url->path());
    return true;
  });
}

bool XBatchProcessor::renderItem(RowPlan& plan, Ref<XError>* error) {
  Ref<XEditablePhysicalAudioFile> working;
  Ref<CfURL> workingTempURL;
  RowTempFiles temps;
  const auto cleanUp = [&] {
    if (working) working->dispose();
    working = {};
    removeFile(workingTempURL.get());
    temps.removeAll();
  };
  const bool done = rowStep(error, plan.folder, [&] {
    Ref<XPhysicalAudioFile> source = plan.source;
    const bool fromDisk = !source;
    Ref<XEditablePhysicalAudioFile> diskSource;
    if (fromDisk) {
      diskSource = XEditablePhysicalAudioFile::physicalFileByURL(plan.currentURL.get());
      source = diskSource;
    }
    if (!source) fail(kCXErrNilP, kIncompleteText);

    // A compressed source's own depth is that of its decoded copy.
    const int64_t bits =
        destAudioFileBitDepth_ != 0 ? destAudioFileBitDepth_ : XAudioFileFactory::decodedBitDepth(*source);
    const uint32_t channels =
        destAudioFileNumOfChannels_ != 0 ? uint32_t(destAudioFileNumOfChannels_) : source->numOfChannels();
    const uint32_t rate = uint32_t(destAudioFileSampleRate_);

    const XBatchProcessorItem* item = plan.item.get();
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
      Ref<XExtAFPhysicalFile> temp = XAudioFileFactory::newExtAFPhysicalFileIn(XAudioFileFactory::tempFolderURL(),
                                                                               kCAFType, &asbd, {}, kReadWrite, &made);
      if (!temp) fail(made, kIncompleteText);
      workingTempURL = temp->sourceFileURL();
      OSStatus s = 0;
      {
        std::unique_lock<std::mutex> g(projectSourceGuard(), std::defer_lock);
        if (!fromDisk) g.lock();
        s = source->exportToAudioFile(temp.get(), range.get());
      }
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
      return false;
    }

    // Written beside the target and put in place once complete.
    AudioStreamBasicDescription destASBD{};
    Ref<XAudioFileExportPrms> prms;
    if (destAudioFileTypeID_ != kAACType) {
      XFileUtilities::fillASBD(destAudioFileTypeID_, channels, rate, int32_t(bits), &destASBD);
      prms = makeRef<XAudioFileExportPrms>();
      if (destAudioFileTypeID_ == uint32_t(FourCharCode("AIFF")))
        prms->setSaveExtendedAudioFilePrms(saveAIFFExtendedChunks_);
      if (destAudioFileTypeID_ == uint32_t(FourCharCode("WAVE")))
        prms->setSaveExtendedAudioFilePrms(saveWAVEExtendedChunks_);
    }
    plan.replace =
        std::make_unique<SafeFileReplace>(plan.url->path(), plan.ext.empty() ? std::string() : "." + plan.ext);
    if (const int e = plan.replace->reserve()) fail(OSStatus(e), kNoDestinationText);
    Ref<CfURL> aside = CfURL::fromFilePath(plan.replace->asidePath());
    Ref<XError> exportError;
    std::unique_lock<std::mutex> encoder(sharedEncoderGuard(), std::defer_lock);
    if (hasSharedEncoder(destAudioFileTypeID_)) encoder.lock();
    const bool exported = XAudioFileFactory::exportAudioFile(working.get(), nullptr, aside.get(), destAudioFileTypeID_,
                                                             prms ? &destASBD : nullptr, prms.get(), &exportError);
    if (!exported) {
      if (error) *error = exportError;
      return false;
    }
    if (const int e = plan.replace->flush()) fail(OSStatus(e), kNoDestinationText);
    return true;
  });
  cleanUp();
  if (!done) plan.replace.reset();
  return done;
}

Ref<CfURL> XBatchProcessor::commitItem(RowPlan& plan, Ref<XError>* error, bool deferFolderFlush) {
  const bool done = rowStep(error, plan.folder, [&] {
    if (!plan.replace) fail(kCXErrNilP, kNoDestinationText);
    if (deferFolderFlush) plan.replace->setFolderFlushDeferred();
    if (const int e = plan.replace->commit()) fail(OSStatus(e), kNoDestinationText);
    return true;
  });
  if (!done || !deferFolderFlush) plan.replace.reset();
  return done ? plan.url : nullptr;
}

Ref<CfURL> XBatchProcessor::processItem(const CfURL* folder, XBatchProcessorItem* item, int64_t replaceOrKeepCode,
                                        Ref<XError>* error) {
  RowPlan plan;
  if (!planItem(folder, item, replaceOrKeepCode, plan, error) || !renderItem(plan, error)) return {};
  return commitItem(plan, error);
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
      // The names and sources in row order first; a Cancel of the collision
      // question ends the run at its row.
      std::vector<RowPlan> plans(n);
      std::vector<Ref<XError>> errors(n);
      std::vector<char> planned(n, 0), rendered(n, 0);
      size_t count = n;
      for (size_t k = 0; k < n; ++k) {
        planned[k] = planItem(folder, rows[k].get(), replaceOrKeepCode, plans[k], &errors[k]);
        if (!planned[k] && errors[k] && errors[k]->code() == kCXErrUserCanceled) {
          count = k + 1;
          break;
        }
      }
      const auto job = [&](size_t k) {
        if (planned[k]) rendered[k] = renderItem(plans[k], &errors[k]);
      };
      std::unique_ptr<RowPool> pool;
      if (const unsigned threads = runThreadsFor(count); threads > 1)
        pool = std::make_unique<RowPool>(count, threads, job);
      std::vector<std::string> labels(count);
      // A row's outcome, told in row order.
      const auto report = [&](size_t k, const Ref<CfURL>& url) {
        const Ref<XBatchProcessorItem>& row = rows[k];
        if (url) {
          written.push_back(url);
          row->setItemProcessed(true);
          broadcast(kXBatchProcessorUpdateAudioFile);
          return;
        }
        Ref<XError>& error = errors[k];
        if (!error) return;
        ThrowIf(error->code() == kCXErrUserCanceled, kCXErrUserCanceled);
        XAlertPresenter* presenter = XAlertPresenter::Installed();
        if (named) {
          const int answer =
              presenter ? presenter->runAlert(format(kRowFailedText, labels[k]), error->localizedFailureReason(),
                                              {localized("Abort"), localized("Proceed")})
                        : kAlertFirstButtonReturn;
          ThrowIf(answer != kAlertSecondButtonReturn, kCXErrUserCanceled);
        } else {
          std::string message = error->localizedDescription();
          if (message.empty()) message = localized(kGenericFailureText);
          // The row's file comes first: a run over many rows tells which one failed.
          std::string explanation = labels[k];
          if (const Ref<CfURL> source = row->itemURL())
            explanation += " (" + XFileUtilities::fileName(source.get()) + ")";
          if (!error->localizedFailureReason().empty()) explanation += "\n" + error->localizedFailureReason();
          if (presenter) presenter->runAlert(message, explanation, error->code(), localized("OK"));
        }
      };
      // The rows put in place whose folder's flush runs on a thread of its
      // own, so that the flushes overlap; told in row order once done.
      struct Flushing {
        size_t row;
        std::future<int> done;
      };
      std::deque<Flushing> flushing;
      // Tells the rows whose flush answered, waiting while more than
      // `inFlight` are still flushing (a slow disk gets no thread per row).
      const auto tellFlushed = [&](size_t inFlight) {
        const auto answered = [](Flushing& f) {
          return f.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        while (!flushing.empty() && (flushing.size() > inFlight || answered(flushing.front()))) {
          Flushing f = std::move(flushing.front());
          flushing.pop_front();
          const int e = f.done.get();
          RowPlan& plan = plans[f.row];
          plan.replace.reset();
          const bool done = rowStep(&errors[f.row], plan.folder, [&] {
            if (e) fail(OSStatus(e), kNoDestinationText);
            return true;
          });
          report(f.row, done ? plan.url : nullptr);
        }
      };
      for (size_t k = 0; k < count; ++k) {
        const Ref<XBatchProcessorItem>& row = rows[k];
        char number[32];
        std::snprintf(number, sizeof number, "%03ld - ", long(k + 1));
        labels[k] = number + (row->itemName() ? row->itemName()->toUTF8() : std::string());
        progress->setCurrentFileName(labels[k]);
        // The window is asked while the row is in work; the outputs are put
        // in place in row order, and the bar counts them.
        for (;;) {
          if (progress->batchProgressTotalUpdateByRatio(float(k) / float(n)) == kCXErrUserCanceled) {
            progress->resetUserWantsToCancel();
            tellFlushed(0);
            ThrowCX(kCXErrUserCanceled);
          }
          if (!pool) {
            job(k);
            break;
          }
          tellFlushed(kMostFlushing);
          if (pool->waitFor(k, std::chrono::milliseconds(30))) break;
        }
        if (rendered[k] && commitItem(plans[k], &errors[k], true)) {
          SafeFileReplace* replace = plans[k].replace.get();
          std::future<int> done;
          try {
            done = std::async(std::launch::async, [replace] { return replace->finishCommit(); });
          } catch (const std::system_error&) {
            std::promise<int> now;
            now.set_value(replace->finishCommit());
            done = now.get_future();
          }
          flushing.push_back({k, std::move(done)});
          tellFlushed(pool ? kMostFlushing : 0);
          continue;
        }
        tellFlushed(0);
        report(k, nullptr);
      }
      tellFlushed(0);
      progress->batchProgressTotalUpdateByRatio(1.0f);
    }
  } catch (const CXException& e) {
    failure = e.GetCode();
    ReportError("processFiles", failure);
  }
  run_ = outerRun;
  XMemoryPhysicalAudioFile::releaseSpare();
  progress->batchProcessorProgressEnd();
  XProgress::setDefaultProgress(previous);
  if (failure == kCXErrUserCanceled) showAlert(localized("Operation aborted."), 0, nullptr);
  postNotification(kXBatchProcessorDidProcess);
  return written;
}

unsigned XBatchProcessor::runThreadsFor(size_t rows) const {
  // A plug-in chain is one set of processors: its rows go one at a time.
  for (const auto& slot : funcArray_)
    if (slot->funcON() && dynamic_cast<const XBatchProcessorPluginsFuncPrms*>(slot->funcPrms().get())) return 1;
  // The cores this process may run on (as nproc counts them).
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0
                             ? unsigned(std::max(1, CPU_COUNT(&set)))
                             : std::max(1u, std::thread::hardware_concurrency());
  const unsigned wanted = runThreads_ != 0 ? runThreads_ : cores;
  return unsigned(std::min<size_t>(wanted, rows));
}

std::vector<Ref<CfURL>> XBatchProcessor::processAllFiles() {
  return processFiles(destinationFolder_.get(), nullptr, replaceOrKeepExistingFiles_);
}
