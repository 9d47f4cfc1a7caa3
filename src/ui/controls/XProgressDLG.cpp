/*
 * Shows progress in a dialog built on first use and lets the working code stay in its own loop.
 * Each update redraws the dialog and handles pending events once, so a click on Cancel is only
 * noticed while an update (or the start) runs. The click is stored in response_, and
 * progressUpdate turns it into its result and ends the session. progressStart opens the session
 * and progressEnd closes it and hides the dialog.
 */
#include "ui/controls/XProgressDLG.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/controls/XCancelOnCloseDialog.h"

XProgressDLG::XProgressDLG() = default;

// The dialog may have the active window as parent, which can delete it first; the QPointer is then
// null and the delete does nothing.
XProgressDLG::~XProgressDLG() { delete window_.data(); }

void XProgressDLG::installAsDefaultWindow() {
  XProgressWindow::setFactory([] { return Ref<XProgressWindow>(makeRef<XProgressDLG>()); });
}

QDialog* XProgressDLG::window() {
  if (window_) return window_;
  auto* dlg = new XCancelOnCloseDialog(QApplication::activeWindow(), [this] { cancel(); });
  dlg->setObjectName("XProgressDLG");
  dlg->setWindowTitle(QStringLiteral("Progress"));
  dlg->setWindowModality(Qt::WindowModal);
  text1_ = new QLabel(dlg);
  text1_->setObjectName("text1");
  text2_ = new QLabel(dlg);
  text2_->setObjectName("text2");
  text3_ = new QLabel(dlg);
  text3_->setObjectName("text3");
  text3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progressBar_ = new QProgressBar(dlg);
  progressBar_->setObjectName("progressBar");
  progressBar_->setRange(0, kBarMaxValue);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), dlg);
  cancelButton_->setObjectName("cancelButton");
  // Keeps the Return key from pressing Cancel by way of the dialog's default button.
  cancelButton_->setAutoDefault(false);
  QObject::connect(cancelButton_, &QPushButton::clicked, dlg, [this] { cancel(); });
  // Must be set before windowDidLoad(): setUserCanCancel() lays the controls out only when window_
  // is there.
  window_ = dlg;
  windowDidLoad();
  return window_;
}

void XProgressDLG::windowDidLoad() { setUserCanCancel(false); }

// Fixed layout: first text on top, the counted item and the steps to do on one
// line, the bar, and the Cancel button at the bottom right when allowed.
void XProgressDLG::applyLayout() {
  QDialog* dlg = window_;
  if (!dlg) return;
  const int margin = 20;
  const int inner = kWidth - 2 * margin;
  text1_->setGeometry(margin, 12, inner, 18);
  text2_->setGeometry(margin, 36, inner - 120, 18);
  text3_->setGeometry(kWidth - margin - 120, 36, 120, 18);
  progressBar_->setGeometry(margin, 60, inner, 16);
  cancelButton_->setGeometry(kWidth - margin - 96, 92, 96, 28);
  cancelButton_->setVisible(userCanCancel_);
  // Without Cancel the dialog ends at 92, just where the button's row would begin.
  const int h = userCanCancel_ ? kHeightWithCancel : kHeightWithoutCancel;
  dlg->setFixedSize(kWidth, h);
  dlg->update();
}

void XProgressDLG::setUserCanCancel(bool canCancel) {
  userCanCancel_ = canCancel;
  if (window_) applyLayout();
}

void XProgressDLG::setTexts(const std::string& text1, const std::string& text2) {
  window();
  text1_->setText(QString::fromStdString(text1));
  text2_->setText(QString::fromStdString(text2));
  text1_->update();
  text2_->update();
}

void XProgressDLG::progressStart() {
  QDialog* dlg = window();
  if (!dlg) return;
  response_ = kContinueResponse;
  session_ = true;
  dlg->show();
  runModalSession();
}

int XProgressDLG::runModalSession() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Read after the events, so that a click handled in this very pass counts.
  const int r = response_;
  return r;
}

void XProgressDLG::cancel() {
  // Leaves the dialog open and the session running; the caller learns of the abort from its next
  // progressUpdate().
  if (!userCanCancel_ || !session_) return;
  response_ = kAbortResponse;
}

OSStatus XProgressDLG::progressUpdate(int64_t current) {
  QDialog* dlg = window();
  const int64_t left = current > numToOfData_ ? numToOfData_ : numToOfData_ - current;
  text3_->setText(QString::number(static_cast<int32_t>(left)));
  // With no total the bar stays as it is, which avoids a division by zero. Else 50 of 200 gives
  // 0.25 * 1000, so the bar stands at 250.
  if (numToOfData_ != 0) {
    const double v =
        static_cast<double>(current) / static_cast<double>(numToOfData_) * static_cast<double>(progressBar_->maximum());
    progressBar_->setValue(std::clamp(static_cast<int>(v), progressBar_->minimum(), progressBar_->maximum()));
  }
  dlg->update();
  if (dlg->isVisible()) dlg->repaint();
  if (!session_) return 0;
  const int r = runModalSession();
  if (r == kContinueResponse) return 0;
  // An answered session is over: the abort is reported once, and later updates return 0 until
  // progressStart() opens a new one.
  session_ = false;
  response_ = kContinueResponse;
  return r == kAbortResponse ? kCXErrUserCanceled : 0;
}

void XProgressDLG::progressEnd() {
  if (session_) {
    response_ = kStopResponse;
    // Fills the bar, shows 0 steps left and, through the stop response, clears session_. The
    // result is dropped, so a Cancel click in this last pass has no effect.
    progressUpdate(numToOfData_);
  }
  if (window_ && window_->isVisible()) window_->hide();
}
