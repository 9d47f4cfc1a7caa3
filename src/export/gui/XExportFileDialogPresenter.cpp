/*
 * Builds file dialogs that carry the export settings view and runs them modally. The make
 * functions create a dialog and add the view when settings are given; the run functions show it,
 * and after acceptance have the view write its settings before they hand out the chosen path. The
 * view is looked up again by object name, so the dialog is all that needs passing around.
 */
#include "export/gui/XExportFileDialogPresenter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportAudioFileCustomView.h"
#include "export/gui/XExportSavePanel.h"
#include "ui/controls/XScreenFit.h"

namespace {

// The accessory goes as a last row of the dialog's own grid.
XExportAudioFileCustomView* addAccessory(QFileDialog* panel, XExportAudioFileCustomViewController* accessory) {
  // The accessory must not be null, since its source file is read next; both callers check. The
  // dialog is the view's parent and deletes it.
  auto* view = new XExportAudioFileCustomView(accessory, panel);
  view->setSourceAudioFile(accessory->sourceAudioFile());
  XScreenFit::addAccessory(panel, view);
  return view;
}

QFileDialog* basePanel(QWidget* owner, const char* name) {
  auto* panel = new QFileDialog(owner);
  panel->setObjectName(name);
  // The settings view is placed inside the dialog's own layout, which exists just for Qt's
  // widget-based dialog, not for a native one.
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  return panel;
}

// Confirming the panel confirms its accessory.
void confirm(QFileDialog* panel) {
  // A dialog made without settings has no view, and confirming it then does nothing.
  if (XExportAudioFileCustomView* view = XExportFileDialogPresenter::customView(panel)) view->okButton();
}

}  // namespace

XExportAudioFileCustomView* XExportFileDialogPresenter::customView(QFileDialog* panel) {
  // The view has no meta-object of its own: found by name, then checked.
  return panel ? dynamic_cast<XExportAudioFileCustomView*>(panel->findChild<QWidget*>("XExportAudioFileCustomView"))
               : nullptr;
}

QComboBox* XExportFileDialogPresenter::typePopup(QFileDialog* panel) {
  XExportAudioFileCustomView* view = customView(panel);
  return view ? view->audioFileFormatCntrl() : nullptr;
}

// The caller owns the returned panel unless an owner widget is given, which then deletes it as a
// child. The save panel is linked after the source file is set, so the name first follows a type
// that is already settled.
QFileDialog* XExportFileDialogPresenter::makeSavePanel(std::string_view suggestedFileName,
                                                       XExportAudioFileCustomViewController* accessory,
                                                       QWidget* owner) {
  auto* panel = new XExportSavePanel(owner, "XExportAudioFileSavePanel");
  panel->selectFile(QString::fromUtf8(suggestedFileName.data(), qsizetype(suggestedFileName.size())));
  // The panel is a save panel's accessory: the name and the type agree.
  if (accessory) addAccessory(panel, accessory)->setUsedInSavePanel(panel);
  return panel;
}

QFileDialog* XExportFileDialogPresenter::makeFolderPanel(XExportAudioFileCustomViewController* accessory,
                                                         QWidget* owner, std::string_view message) {
  QFileDialog* panel = basePanel(owner, "XExportAudioFileFolderPanel");
  // An empty message keeps the dialog's default title.
  if (!message.empty()) panel->setWindowTitle(QString::fromUtf8(message.data(), qsizetype(message.size())));
  panel->setOption(QFileDialog::ShowDirsOnly, true);
  panel->setFileMode(QFileDialog::Directory);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  if (accessory) addAccessory(panel, accessory);
  return panel;
}

bool XExportFileDialogPresenter::runSavePanel(std::string_view suggestedFileName,
                                              XExportAudioFileCustomViewController* accessory, Ref<CfURL>* url) {
  // The unique_ptr deletes the dialog on return even though it may have a parent; a destroyed
  // QObject removes itself from its parent, so it is not deleted twice.
  std::unique_ptr<QFileDialog> panel(makeSavePanel(suggestedFileName, accessory, owner_));
  // On cancel the view is not confirmed and url keeps its value.
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return false;
  confirm(panel.get());
  // The url is optional; the settings are confirmed whether or not the caller wants the path.
  if (url) *url = CfURL::fromFilePath(panel->selectedFiles().front().toStdString());
  return true;
}

bool XExportFileDialogPresenter::runFolderPanel(XExportAudioFileCustomViewController* accessory, Ref<CfURL>* folder) {
  return runFolderPanelWithMessage({}, accessory, folder);
}

bool XExportFileDialogPresenter::runFolderPanelWithMessage(std::string_view message,
                                                           XExportAudioFileCustomViewController* accessory,
                                                           Ref<CfURL>* folder) {
  std::unique_ptr<QFileDialog> panel(makeFolderPanel(accessory, owner_, message));
  // As with saving, a cancelled panel leaves folder untouched and the view unconfirmed.
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return false;
  confirm(panel.get());
  if (folder) *folder = CfURL::fromFilePath(panel->selectedFiles().front().toStdString(), true);
  return true;
}
