/*
 * Builds the Qt dialogs for a project's save and folder choices and asks the save and revert
 * questions, each run modally over owner_. The two make functions only configure a panel and hand
 * it to the caller; the matching run functions execute it and turn the result into a path, with
 * nullopt for a cancelled panel or an empty selection. The questions compare the clicked button
 * with the ones they added, so leaving a box without a choice means cancel or no.
 */
#include "project/gui/XAudioProjectDocumentPanels.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

// The caller gets a panel that is not yet shown; if there is an owner, the panel is its child and
// is destroyed with it at the latest.
QFileDialog* XAudioProjectDocumentPanels::makeSavePanel(const SavePanelRequest& request, QWidget* owner) {
  auto* panel = new QFileDialog(owner);
  panel->setObjectName("XAudioProjectSavePanel");
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setWindowTitle(QString::fromStdString(request.title));
  const QString ext = QString::fromStdString(request.allowedExtension);
  panel->setNameFilter(QObject::tr("Brevane project (*.%1)").arg(ext));
  // The suffix is added when the typed name has none: with the extension "abc", the name Song
  // comes back as Song.abc.
  panel->setDefaultSuffix(ext);
  // An empty directory leaves the dialog's own starting folder in place.
  if (!request.directory.empty()) panel->setDirectory(QString::fromStdString(request.directory));
  panel->selectFile(QString::fromStdString(request.proposedName));
  return panel;
}

std::optional<std::string> XAudioProjectDocumentPanels::runSavePanel(const SavePanelRequest& request) {
  // Deleting the panel here also takes it out of owner_'s children, so repeated saves leave no
  // hidden dialogs behind.
  std::unique_ptr<QFileDialog> panel(makeSavePanel(request, owner_));
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return std::nullopt;
  return panel->selectedFiles().front().toStdString();
}

DocumentPanels::SaveChangesAnswer XAudioProjectDocumentPanels::askSaveChanges(const std::string& displayName) {
  QMessageBox box(QMessageBox::Warning, QObject::tr("Save"),
                  QObject::tr("Do you want to save the changes made to the document “%1”?")
                      .arg(QString::fromStdString(displayName)),
                  QMessageBox::NoButton, owner_);
  box.setObjectName("XAudioProjectSaveChangesAlert");
  box.setInformativeText(QObject::tr("Your changes will be lost if you don't save them."));
  QPushButton* save = box.addButton(QMessageBox::Save);
  QPushButton* dontSave = box.addButton(QObject::tr("Don't Save"), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(save);
  box.exec();
  // Only the two explicit choices are matched by button; Cancel, Escape or closing the box falls
  // through to cancel.
  if (box.clickedButton() == save) return SaveChangesAnswer::save;
  if (box.clickedButton() == dontSave) return SaveChangesAnswer::dontSave;
  return SaveChangesAnswer::cancel;
}

bool XAudioProjectDocumentPanels::askRevert(const std::string& displayName) {
  QMessageBox box(QMessageBox::Warning, QObject::tr("Revert"),
                  QObject::tr("Do you want to revert to the most recently saved version of the document “%1”?")
                      .arg(QString::fromStdString(displayName)),
                  QMessageBox::NoButton, owner_);
  box.setObjectName("XAudioProjectRevertAlert");
  box.setInformativeText(QObject::tr("Your current changes will be lost."));
  QPushButton* revert = box.addButton(QObject::tr("Revert"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == revert;
}

QFileDialog* XAudioProjectDocumentPanels::makeFolderPanel(const FolderPanelRequest& request, QWidget* owner) {
  auto* panel = new QFileDialog(owner);
  panel->setObjectName("XAudioProjectFolderPanel");
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setOption(QFileDialog::ShowDirsOnly, true);
  // In Qt's own dialog ReadOnly is what blocks making folders, so the flag is the inverse of
  // canCreateDirectories.
  panel->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  panel->setFileMode(QFileDialog::Directory);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setWindowTitle(QString::fromStdString(request.message));
  panel->setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
  return panel;
}

std::optional<std::string> XAudioProjectDocumentPanels::runFolderPanel(const FolderPanelRequest& request) {
  std::unique_ptr<QFileDialog> panel(makeFolderPanel(request, owner_));
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return std::nullopt;
  return panel->selectedFiles().front().toStdString();
}
