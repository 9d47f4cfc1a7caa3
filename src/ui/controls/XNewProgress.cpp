/*
 * Builds a modal dialog on first use and drives it with its own polling loop. Each pass handles
 * pending events, asks the delegate for the ratio, updates the bar and the count, and then asks
 * whether to abort. The cancel button and progressEnd only set state, which the loop tests right
 * after the events.
 */
#include "ui/controls/XNewProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "ui/controls/XCancelOnCloseDialog.h"
#include "ui/controls/XNewProgressDelegate.h"

XNewProgress::XNewProgress() = default;

// The dialog may have a parent window that deleted it already; the guarded pointer is then null
// and the delete does nothing.
XNewProgress::~XNewProgress() { delete window_.data(); }

bool XNewProgress::runProgressDialog(XNewProgressDelegate* delegate, uint64_t totNumOfData, const std::string& text1,
                                     const std::string& text2, bool userCanCancel) {
  try {
    Ref<XNewProgress> dialog = makeRef<XNewProgress>();
    ThrowIfNil(dialog->window());
    dialog->setProgressDelegate(delegate);
    dialog->setCanCancel(userCanCancel);
    dialog->run(totNumOfData, text1, text2);
    // Only a cancel by the user gives false; a stop asked for by the delegate still returns true.
    return !dialog->userCancelled();
  } catch (const CXException& e) {
    ReportError("[XNewProgress runProgressDialog]", e.GetCode());
    return false;
  }
}

QDialog* XNewProgress::window() {
  if (window_) return window_;
  // The callback checks canCancel_ when it is called, so a later setCanCancel also applies to it.
  auto* dlg = new XCancelOnCloseDialog(QApplication::activeWindow(), [this] {
    if (canCancel_) cancelBtn();
  });
  dlg->setObjectName(QStringLiteral("XNewProgress"));
  dlg->setWindowTitle(QStringLiteral("Progress"));
  dlg->setWindowModality(Qt::ApplicationModal);
  text1_ = new QLabel(dlg);
  text1_->setObjectName(QStringLiteral("text1"));
  text2_ = new QLabel(dlg);
  text2_->setObjectName(QStringLiteral("text2"));
  text3_ = new QLabel(dlg);
  text3_->setObjectName(QStringLiteral("text3"));
  text3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progressBar_ = new QProgressBar(dlg);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, kBarMaxValue);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), dlg);
  cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
  cancelBtn_->setAutoDefault(false);
  // setCanCancel may have run before the window existed, so its choice is applied here.
  cancelBtn_->setVisible(canCancel_);
  QObject::connect(cancelBtn_, &QPushButton::clicked, dlg, [this] { cancelBtn(); });
  auto* counts = new QHBoxLayout;
  counts->addWidget(text2_, 1);
  counts->addWidget(text3_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancelBtn_);
  auto* layout = new QVBoxLayout(dlg);
  layout->addWidget(text1_);
  layout->addLayout(counts);
  layout->addWidget(progressBar_);
  layout->addLayout(buttons);
  dlg->setFixedWidth(420);
  window_ = dlg;
  windowDidLoad();
  return window_;
}

void XNewProgress::setCanCancel(bool canCancel) {
  canCancel_ = canCancel;
  if (cancelBtn_) cancelBtn_->setVisible(canCancel);
}

void XNewProgress::run(uint64_t totNumOfData, const std::string& text1, const std::string& text2) {
  QDialog* dlg = window();
  if (!dlg) return;
  dlg->show();
  text1_->setText(QString::fromStdString(text1));
  text2_->setText(QString::fromStdString(text2));
  // A float holds whole numbers exactly up to 16777216; the count shown for larger totals can be
  // rounded.
  totNumOfData_ = float(totNumOfData);
  done_ = false;
  userCancelled_ = false;
  response_ = kContinueResponse;
  while (!done_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A cancel handled in the events above leaves here, before the delegate is asked again.
    if (response_ != kContinueResponse) break;
    // Without a delegate the loop only handles events, until cancelBtn or progressEnd changes the
    // response.
    if (!delegate_) continue;
    float ratio = delegate_->xNewProgressCycleRatio(this);
    // A ratio that is no number counts as nothing done yet.
    if (!std::isfinite(ratio) || ratio < 0.0f) ratio = 0.0f;
    if (ratio >= 1.0f) {
      stopModal(kStopResponse);
      done_ = true;
      ratio = 1.0f;
    }
    // A ratio of 0.25 sets the bar to 250 of 1000, and with a total of 400 the text below reads
    // 100.
    progressBar_->setValue(std::clamp(int(float(progressBar_->maximum()) * ratio), 0, progressBar_->maximum()));
    text3_->setText(QString::asprintf("%ld", long(double(ratio) * double(totNumOfData_))));
    if (delegate_->xNewProgressMustAbort(this)) {
      stopModal(kStopResponse);
      done_ = true;
    }
  }
  dlg->hide();
}

void XNewProgress::cancelBtn() {
  done_ = true;
  userCancelled_ = true;
  stopModal(kAbortResponse);
}

// Leaves done_ and userCancelled_ as they are; the loop ends at its next test of the response.
void XNewProgress::progressEnd() { stopModal(kStopResponse); }
