/*
 * Shows the rename dialog and holds the caller until it is answered. Both buttons end it through
 * done(), whose code reaches runRenameSheet() by the finished signal and stops a local event loop.
 * The dialog is kept afterwards, so its text can still be read, and the next call replaces it.
 */
#include "project/gui/XAudioProjectRenameDocumentItemDLG.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

XAudioProjectRenameDocumentItemDLG::XAudioProjectRenameDocumentItemDLG(QWidget* ownerWindow)
    : QDialog(ownerWindow),
      ownerWindow_(ownerWindow),
      itemNewTitle_(new QLineEdit(this)),
      text_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("XAudioProjectRenameDocumentItemDLG"));
  setWindowModality(Qt::WindowModal);
  itemNewTitle_->setObjectName(QStringLiteral("itemNewTitle"));
  text_->setObjectName(QStringLiteral("text"));
  // Return in the title field presses OK.
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(itemNewTitle_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { okButton(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelButton(); });
}

void XAudioProjectRenameDocumentItemDLG::okButton() { done(kOKResponse); }
void XAudioProjectRenameDocumentItemDLG::cancelButton() { done(kCancelResponse); }

int64_t XAudioProjectRenameSheet::runRenameSheet(const std::string& prompt, std::string* newTitle) {
  if (dialog_) dialog_->deleteLater();
  dialog_ = new XAudioProjectRenameDocumentItemDLG(projectWindow_);
  dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog_->text()->setText(QString::fromStdString(prompt));
  dialog_->itemNewTitle()->setText(newTitle ? QString::fromStdString(*newTitle) : QString());
  dialog_->itemNewTitle()->selectAll();
  // A sheet: window-modal over the project window, answered through the loop.
  QEventLoop loop;
  // Stands if the loop ends without an answer. Escape finishes a QDialog with 0, which is returned
  // as it is and, not being kOKResponse, leaves the title alone.
  int response = XAudioProjectRenameDocumentItemDLG::kCancelResponse;
  QObject::connect(dialog_, &QDialog::finished, &loop, [&](int r) {
    response = r;
    loop.quit();
  });
  // Returns at once, unlike exec(), so the loop below does the waiting.
  dialog_->open();
  loop.exec();
  if (dialog_) dialog_->hide();
  // The QPointer is null if the dialog was destroyed during the loop, for instance along with its
  // parent window.
  if (response == XAudioProjectRenameDocumentItemDLG::kOKResponse && newTitle && dialog_)
    *newTitle = dialog_->itemNewTitle()->text().toStdString();
  return response;
}
