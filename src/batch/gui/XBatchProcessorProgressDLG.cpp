/*
 * Adds the file name and the whole run's bar to the shared progress dialog. The run's own start
 * and end reach the base class, while the inherited pair is overridden to do nothing, so a step
 * inside the run cannot close the dialog. The setters load the dialog when needed.
 */
#include "batch/gui/XBatchProcessorProgressDLG.h"

#include <algorithm>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

void XBatchProcessorProgressDLG::install() {
  XBatchProcessorProgressWindow::setFactory([] { return Ref<XProgressWindow>(makeRef<XBatchProcessorProgressDLG>()); });
}

QLabel* XBatchProcessorProgressDLG::currentFile() {
  // Called for its side effect: loading the dialog runs windowDidLoad(), which fills the pointer
  // returned below.
  window();
  return currentFile_;
}

QProgressBar* XBatchProcessorProgressDLG::totalProgressBar() {
  window();
  return totalProgressBar_;
}

void XBatchProcessorProgressDLG::windowDidLoad() {
  QDialog* dlg = window();
  dlg->setObjectName("XBatchProcessorProgressDLG");
  dlg->setWindowModality(Qt::ApplicationModal);
  currentFile_ = new QLabel(dlg);
  currentFile_->setObjectName("currentFile");
  totalProgressBar_ = new QProgressBar(dlg);
  totalProgressBar_->setObjectName("totalProgressBar");
  totalProgressBar_->setRange(0, kTotalBarMaxValue);
  totalProgressBar_->setValue(0);
  totalProgressBar_->setTextVisible(false);
  XProgressDLG::windowDidLoad();
}

void XBatchProcessorProgressDLG::setUserCanCancel(bool) {
  // The argument is ignored. The layout follows the base call, so the geometry set here is the one
  // that stays.
  XProgressDLG::setUserCanCancel(true);
  layoutBatchControls();
}

// Under the base's bar: the file in work, the run's bar, then Cancel.
void XBatchProcessorProgressDLG::layoutBatchControls() {
  if (!currentFile_ || !totalProgressBar_) return;
  const int margin = 20, inner = kWidth - 2 * margin;
  currentFile_->setGeometry(margin, 88, inner, 18);
  totalProgressBar_->setGeometry(margin, 112, inner, 16);
  // Cancel ends at 140 + 28 = 168, which leaves 10 of the 178 points of height below it.
  cancelButton()->setGeometry(kWidth - margin - 96, 140, 96, 28);
  window()->setFixedSize(kWidth, kBatchHeight);
}

void XBatchProcessorProgressDLG::setCurrentFileName(const std::string& text) {
  currentFile()->setText(QString::fromStdString(text));
}

void XBatchProcessorProgressDLG::setTotalProgress(double ratio) {
  // Ratios outside 0 to 1 are clamped and the rest is cut to a whole step: 0.5 gives 500, 1.7
  // gives 1000.
  totalProgressBar()->setValue(int(std::clamp(ratio, 0.0, 1.0) * kTotalBarMaxValue));
}

void XBatchProcessorProgressDLG::batchProcessorProgressStart() {
  if (window()) XProgressDLG::progressStart();
}

void XBatchProcessorProgressDLG::batchProcessorProgressEnd() { XProgressDLG::progressEnd(); }
