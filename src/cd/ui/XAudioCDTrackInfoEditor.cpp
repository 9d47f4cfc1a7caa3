/*
 * Builds the track editor's window on first use and then shows and hides that same window.
 * window() and cdTrackInfoViewContainer() create it when needed, beginSheet() attaches it to an
 * owner, and endSheet() only hides it. The Done button and the dialog's own callback both end in
 * closeCdTrackInfoEditor(), which lets the opening track editor do the closing if it still exists.
 */
#include "cd/ui/XAudioCDTrackInfoEditor.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XAudioCDTrackInfoGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XCancelOnCloseDialog.h"

XAudioCDTrackInfoEditor::XAudioCDTrackInfoEditor() = default;

// A parent window may have deleted the dialog already; window_ is then null, and deleting null
// does nothing.
XAudioCDTrackInfoEditor::~XAudioCDTrackInfoEditor() { delete window_.data(); }

void XAudioCDTrackInfoEditor::windowDidLoad() {
  // Both callbacks capture this weak reference, since a strong one would form a cycle through the
  // window the editor owns.
  WeakRef<XAudioCDTrackInfoEditor> weak(this);
  auto* dialog = new XCancelOnCloseDialog(nullptr, [weak] {
    if (Ref<XAudioCDTrackInfoEditor> me = weak.lock()) me->closeCdTrackInfoEditor();
  });
  window_ = dialog;
  dialog->setObjectName(QStringLiteral("XAudioCDTrackInfoEditor"));
  dialog->setWindowTitle(brevCDLocalized("CD-Track Info"));
  QPalette back = dialog->palette();
  back.setColor(QPalette::Window, QColor::fromRgbF(0.25f, 0.25f, 0.25f));
  back.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  dialog->setPalette(back);
  dialog->setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(8, 8, 8, 8);
  containerView_ = new QWidget;
  containerView_->setObjectName(QStringLiteral("containerView"));
  auto* column = new QVBoxLayout(containerView_);
  cdTrackInfoViewContainer_ = new QWidget;
  cdTrackInfoViewContainer_->setObjectName(QStringLiteral("cdTrackInfoViewContainer"));
  cdTrackInfoViewContainer_->setMinimumWidth(360);
  // An empty layout without margins, so that a track view added to it fills the container.
  auto* holder = new QVBoxLayout(cdTrackInfoViewContainer_);
  holder->setContentsMargins(0, 0, 0, 0);
  column->addWidget(cdTrackInfoViewContainer_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  doneButton_ = new XButton(brevCDLocalized("Done"));
  doneButton_->setObjectName(QStringLiteral("doneButton"));
  doneButton_->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  doneButton_->setAction([weak](XButton*) {
    if (Ref<XAudioCDTrackInfoEditor> me = weak.lock()) me->closeCdTrackInfoEditor();
  });
  buttons->addWidget(doneButton_);
  // Only here does the Done button get its parent: the row had none when the button was added.
  column->addLayout(buttons);
  outer->addWidget(containerView_);
  XBackSquareView::installBackSquareView(containerView_);
}

// Builds the window if necessary, unlike containerView() and doneButton(), which are null until
// then. A window built anew has an empty container, so the track view has to be put in again.
QWidget* XAudioCDTrackInfoEditor::cdTrackInfoViewContainer() {
  if (!window_) windowDidLoad();
  return cdTrackInfoViewContainer_;
}

QDialog* XAudioCDTrackInfoEditor::window() {
  if (!window_) windowDidLoad();
  return window_;
}

Ref<XAudioCDTrackInfoGUI> XAudioCDTrackInfoEditor::audioCDTrackInfoGUI() const { return audioCDTrackInfoGUI_.lock(); }

void XAudioCDTrackInfoEditor::setAudioCDTrackInfoGUI(const Ref<XAudioCDTrackInfoGUI>& gui) {
  audioCDTrackInfoGUI_ = gui;
}

void XAudioCDTrackInfoEditor::beginSheet(QWidget* owner) {
  QDialog* w = window();
  // The sheet belongs to the owner's window for as long as it is shown.
  if (w->parentWidget() != owner) w->setParent(owner, w->windowFlags() | Qt::Dialog);
  // Set before show(), because a change of modality on a visible window has no effect until it is
  // hidden and shown again. Without an owner the whole application is blocked instead of one
  // window.
  w->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  // Also needed after a change of owner, because setParent() hides the widget.
  w->show();
  w->raise();
  w->activateWindow();
}

void XAudioCDTrackInfoEditor::endSheet() {
  // Hidden, not closed or deleted, so the contents are kept for the next beginSheet().
  if (window_) window_->hide();
}

void XAudioCDTrackInfoEditor::closeCdTrackInfoEditor() {
  // The opener is held weakly; once it is gone, the sheet is hidden directly so that Done still
  // works.
  if (Ref<XAudioCDTrackInfoGUI> gui = audioCDTrackInfoGUI())
    gui->closeAudioCDTrackInfoEditor();
  else
    endSheet();
}
