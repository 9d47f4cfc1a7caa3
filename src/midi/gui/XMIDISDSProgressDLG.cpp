/*
 * Shows a running transfer in a modal window and passes a cancel on to the sampler. showProgress()
 * builds the window if needed but does not show it; showWindow() does that. Texts and bar are
 * overwritten on each report, and no transfer state is kept here.
 */
#include "midi/gui/XMIDISDSProgressDLG.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "midi/XSDSSampler.h"

// Both are defaulted here, where QDialog is a complete type: the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
XMIDISDSProgressDLG::XMIDISDSProgressDLG() = default;
XMIDISDSProgressDLG::~XMIDISDSProgressDLG() = default;

bool XMIDISDSProgressDLG::loadWindow() {
  if (window_) return true;
  window_ = std::make_unique<QDialog>();
  window_->setWindowTitle(tr("MIDI Sample Dump"));
  auto* root = new QVBoxLayout(window_.get());
  mainText_ = new QLabel(window_.get());
  root->addWidget(mainText_);
  auto* row = new QHBoxLayout;
  progressText_ = new QLabel(window_.get());
  progressValue_ = new QLabel(window_.get());
  row->addWidget(progressText_);
  row->addWidget(progressValue_);
  root->addLayout(row);
  progressBar_ = new QProgressBar(window_.get());
  progressBar_->setRange(0, 1000);
  progressBar_->setValue(0);
  root->addWidget(progressBar_);
  cancelButton_ = new QPushButton(tr("Cancel"), window_.get());
  root->addWidget(cancelButton_);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
  connect(window_.get(), &QDialog::rejected, this, [this] { cancel(); });
  return true;
}

void XMIDISDSProgressDLG::showWindow() {
  loadWindow();
  window_->setWindowModality(Qt::ApplicationModal);
  window_->show();
}

void XMIDISDSProgressDLG::closeWindow() {
  if (window_ && window_->isVisible()) {
    // The dialog's rejected signal leads to cancel(), so its signals are held back while code
    // hides it; closing at the end of a transfer must not cancel it.
    const QSignalBlocker block(window_.get());
    window_->hide();
  }
}

bool XMIDISDSProgressDLG::isVisible() const { return window_ && window_->isVisible(); }

void XMIDISDSProgressDLG::showProgress(const std::string& mainText, const std::string& progressText,
                                       const std::string& progressValue, double fraction) {
  loadWindow();
  mainText_->setText(QString::fromStdString(mainText));
  progressText_->setText(QString::fromStdString(progressText));
  progressValue_->setText(QString::fromStdString(progressValue));
  setProgressPercentage(fraction);
}

void XMIDISDSProgressDLG::setProgressPercentage(double fraction) {
  // Scales 0..1 to the bar's 0..1000 and truncates: 0.25 gives 250, 0.9999 gives 999. Before
  // loadWindow() this does nothing.
  if (progressBar_) progressBar_->setValue(static_cast<int>(fraction * 1000.0));
}

// Both directions cancel through the transmit cancel.
void XMIDISDSProgressDLG::cancel() {
  if (sampler_) sampler_->cancelTx(static_cast<const XSDSSamplerWindow*>(this));
}
