#include "batch/XBatchProcessorProgress.h"

#include <algorithm>

namespace {

XBatchProcessorProgressWindow::Factory& factory() {
  static XBatchProcessorProgressWindow::Factory f;
  return f;
}

}  // namespace

void XBatchProcessorProgressWindow::setFactory(Factory f) { factory() = std::move(f); }

Ref<XBatchProcessorProgressWindow> XBatchProcessorProgressWindow::make() {
  return factory() ? factory()() : Ref<XBatchProcessorProgressWindow>();
}

XBatchProcessorProgress::XBatchProcessorProgress()
    : XProgress(XBatchProcessorProgressWindow::make(), 0, "Progress", "Current value:", 500, true) {}

Ref<XBatchProcessorProgressWindow> XBatchProcessorProgress::batchProcessorProgressDLG() const {
  return refCast<XBatchProcessorProgressWindow>(progressDLG());
}

void XBatchProcessorProgress::batchProcessorProgressStart() {
  setShowWindowTime(0);
  if (Ref<XBatchProcessorProgressWindow> w = batchProcessorProgressDLG()) w->batchProcessorProgressStart();
}

void XBatchProcessorProgress::batchProcessorProgressEnd() {
  if (Ref<XBatchProcessorProgressWindow> w = batchProcessorProgressDLG()) w->batchProcessorProgressEnd();
}

void XBatchProcessorProgress::progressStart(bool) { progressUpdate(0); }

OSStatus XBatchProcessorProgress::batchProgressTotalUpdateByRatio(float ratio) {
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  if (Ref<XBatchProcessorProgressWindow> w = batchProcessorProgressDLG()) w->setTotalProgress(ratio);
  // Once a file the window is always asked: a Cancel pressed during the
  // last file is seen before the next one starts.
  setLastTime(0);
  progressUpdateByRatio(ratio);
  return userWantsToCancel() ? kCXErrUserCanceled : 0;
}

void XBatchProcessorProgress::setCurrentFileName(const std::string& text) {
  if (Ref<XBatchProcessorProgressWindow> w = batchProcessorProgressDLG()) w->setCurrentFileName(text);
}
