/*
 * Wraps the settings view in a dialog and reports the outcome through a callback. beginSheet
 * stores the callback and returns without waiting; OK, Cancel and closing all finish in end, which
 * hides the dialog and calls it. The view is borrowed and handed back without a parent.
 */
#include "export/gui/XExportAudioFilePrmsDLG.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "export/gui/XExportAudioFileCustomView.h"

namespace {
// The create-folder choice of the run.
bool gCreateFolder = true;
}  // namespace

XExportAudioFilePrmsDLG::XExportAudioFilePrmsDLG(QWidget* ownerWindow)
    : dialog_(std::make_unique<QDialog>(ownerWindow)) {
  dialog_->setObjectName("XExportAudioFilePrmsDLG");
  dialog_->setWindowTitle(QObject::tr("Export Settings"));
  dialog_->setWindowModality(ownerWindow ? Qt::WindowModal : Qt::ApplicationModal);
  auto* all = new QVBoxLayout(dialog_.get());
  prmsViewContainer_ = new QVBoxLayout;
  all->addLayout(prmsViewContainer_);
  createFolder_ = new QCheckBox(QObject::tr("Create a new folder for the exported files"));
  createFolder_->setObjectName("createFolder");
  createFolder_->setChecked(gCreateFolder);
  createFolder_->setVisible(false);
  all->addWidget(createFolder_);
  ok_ = new QPushButton(QObject::tr("OK"));
  ok_->setObjectName("okButton");
  ok_->setDefault(true);
  cancel_ = new QPushButton(QObject::tr("Cancel"));
  cancel_->setObjectName("cancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  all->addLayout(buttons);
  QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] { okButton(); });
  QObject::connect(cancel_, &QPushButton::clicked, dialog_.get(), [this] { cancelButton(); });
  // Covers Escape and the window's close button. The test keeps a sheet that has already answered
  // from answering again.
  QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] {
    if (completion_) end(kCancel);
  });
}

XExportAudioFilePrmsDLG::~XExportAudioFilePrmsDLG() {
  // The panel belongs to its owner, not to the sheet.
  if (panel_) panel_->setParent(nullptr);
}

void XExportAudioFilePrmsDLG::setExportAudioFileCustomViewController(XExportAudioFileCustomView* panel) {
  // Detaching returns the old view to its owner; otherwise the dialog, as its parent, would delete
  // it. A null argument just empties the sheet.
  if (panel_) panel_->setParent(nullptr);
  panel_ = panel;
  if (panel) prmsViewContainer_->addWidget(panel, 0, Qt::AlignHCenter);
}

void XExportAudioFilePrmsDLG::setShowCreateNewFolder(bool show) { createFolder_->setVisible(show); }

bool XExportAudioFilePrmsDLG::createNewFolder() {
  gCreateFolder = createFolder_->isChecked();
  return gCreateFolder;
}

void XExportAudioFilePrmsDLG::beginSheet(std::function<void(int64_t)> completion) {
  response_ = kCancel;
  completion_ = std::move(completion);
  dialog_->open();
}

// The view writes its settings first, so the completion already sees them.
void XExportAudioFilePrmsDLG::okButton() {
  if (panel_) panel_->okButton();
  end(kOK);
}

void XExportAudioFilePrmsDLG::cancelButton() { end(kCancel); }

void XExportAudioFilePrmsDLG::end(int64_t response) {
  response_ = response;
  // The callback is moved out before it runs, so it can call beginSheet again without its new
  // completion being cleared afterwards.
  std::function<void(int64_t)> completion = std::move(completion_);
  completion_ = nullptr;
  dialog_->hide();
  if (completion) completion(response);
}
