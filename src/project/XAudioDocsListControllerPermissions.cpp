// Whether an edit may change a file's length or rate while other modules of
// the project use the file.
#include <atomic>
#include <string>
#include <vector>

#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {

// Ticked "do not show again" boxes last until the application quits.
std::atomic<bool> cdLayoutWarningSuppressed{false};
std::atomic<bool> batchWarningSuppressed{false};

std::string localized(const char* key) { return LocalizedString({}, key, ""); }

// The warning with YES and Cancel and its suppression box; YES only for the
// first button. Without a presenter the warning is logged and answered YES.
bool askToContinue(const char* message, const char* explanation, std::atomic<bool>& suppressed) {
  if (suppressed.load()) return true;
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) {
    SystemLogf("%s", message);
    return true;
  }
  bool ticked = false;
  const int answer = p->runAlert(localized(message), explanation ? localized(explanation) : std::string(),
                                 {localized("YES"), localized("Cancel")}, true, &ticked);
  if (ticked) suppressed.store(true);
  return answer == kAlertFirstButtonReturn;
}

}  // namespace

bool XAudioDocsListController::isAudioFileLoadedOnAudioCDLayout(const CfURL* url) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  return layout && layout->isLoadedOnAudioCDLayout(url);
}

// The batch processor holds source files, not the project's copies.
bool XAudioDocsListController::isAudioFileLoadedOnBatchProcessor(const CfURL* url) const {
  Ref<XBatchProcessor> batch = batchProcessor();
  if (!batch) return false;
  Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
  Ref<CfURL> source = item ? item->sourceFileURL() : Ref<CfURL>();
  return source && batch->isLoadedOnBatchProcessor(source.get());
}

void XAudioDocsListController::resetLengthChangeWarnings() {
  cdLayoutWarningSuppressed.store(false);
  batchWarningSuppressed.store(false);
}

bool XAudioDocsListController::canChangeFileLength(const CfURL* url) {
  if (!url) return true;
  if (isAudioFileLoadedOnAudioCDLayout(url) &&
      !askToContinue("WARNING: this audio file is also used by the AudioCDLayout. If this edit reduces the audio "
                     "file length, this could have consequences. Do you wish to continue?",
                     "It will not be possible to undo the changes on the AudioCDLayout.", cdLayoutWarningSuppressed))
    return false;
  if (isAudioFileLoadedOnBatchProcessor(url) &&
      !askToContinue("WARNING: this audio file is also used by the BatchProcessor. Changing its length can have "
                     "consequences. Do you wish to continue?",
                     nullptr, batchWarningSuppressed))
    return false;
  return true;
}

bool XAudioDocsListController::canChangeSampleRate(const CfURL* url) {
  if (!url || !isAudioFileLoadedOnAudioCDLayout(url)) return true;
  const std::string message = localized(
      "Sorry, it is not possible to change the sample rate of an audio file which is also used by the AudioCDLayout.");
  const std::string explanation = localized("Create a copy of the source file to work with it");
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(message, explanation, 0, "");
  else
    SystemLogf("%s", message.c_str());
  return false;
}
