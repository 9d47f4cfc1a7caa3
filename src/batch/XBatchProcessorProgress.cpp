/*
 * Passes a batch run's progress on to the window the GUI installed. The window is made in the
 * constructor, so the maker has to be installed before a reporter is created. A run calls the
 * start, then names each file and updates the total, and calls the end last; without a batch
 * window the forwarding is skipped, but the cancel check still works.
 */
#include "batch/XBatchProcessorProgress.h"

#include <algorithm>

namespace {

XBatchProcessorProgressWindow::Factory& factory() {
  static XBatchProcessorProgressWindow::Factory f;
  return f;
}

}  // namespace

void XBatchProcessorProgressWindow::setFactory(Factory f) { factory() = std::move(f); }

Ref<XProgressWindow> XBatchProcessorProgressWindow::make() { return factory() ? factory()() : Ref<XProgressWindow>(); }

XBatchProcessorProgress::XBatchProcessorProgress()
    : XProgress(XBatchProcessorProgressWindow::make(), 0, "Progress", "Current value:", 500, true) {}

XBatchProcessorProgressWindow* XBatchProcessorProgress::batchProcessorProgressDLG() const {
  // A cast across two unrelated bases of the same window object, hence dynamic_cast; no window
  // gives null.
  return dynamic_cast<XBatchProcessorProgressWindow*>(progressDLG().get());
}

void XBatchProcessorProgress::batchProcessorProgressStart() {
  setShowWindowTime(0);
  if (XBatchProcessorProgressWindow* w = batchProcessorProgressDLG()) w->batchProcessorProgressStart();
}

void XBatchProcessorProgress::batchProcessorProgressEnd() {
  if (XBatchProcessorProgressWindow* w = batchProcessorProgressDLG()) w->batchProcessorProgressEnd();
}

void XBatchProcessorProgress::progressStart(bool) { progressUpdate(0); }

OSStatus XBatchProcessorProgress::batchProgressTotalUpdateByRatio(float ratio) {
  // The run passes finished rows over all rows: before the second of 4 rows that is 0.25, for both
  // bars.
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  if (XBatchProcessorProgressWindow* w = batchProcessorProgressDLG()) w->setTotalProgress(ratio);
  // Once a file the window is always asked: a Cancel pressed during the
  // last file is seen before the next one starts.
  setLastTime(0);
  progressUpdateByRatio(ratio);
  return userWantsToCancel() ? kCXErrUserCanceled : 0;
}

void XBatchProcessorProgress::setCurrentFileName(const std::string& text) {
  if (XBatchProcessorProgressWindow* w = batchProcessorProgressDLG()) w->setCurrentFileName(text);
}
