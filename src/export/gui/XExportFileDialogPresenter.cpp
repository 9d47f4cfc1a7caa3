#include "export/gui/XExportFileDialogPresenter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "audiofile/XAudioFileFactory.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"

namespace {

constexpr const char kTypePopupName[] = "exportFileTypePopup";

// The pop-up goes as a last row of the dialog's own grid.
QComboBox* addTypePopup(QFileDialog* panel, uint32_t type) {
  auto* popup = new QComboBox(panel);
  popup->setObjectName(kTypePopupName);
  // Every writable type: the export's own pop-up (the GUI's format menu
  // shares the model's class name, so it cannot be named beside it here).
  for (uint32_t t : AudioFileTypeTable::writableTypes())
    popup->addItem(QString::fromStdString(AudioFileTypeTable::typeName(t)), t);
  if (const int at = popup->findData(type); at >= 0) popup->setCurrentIndex(at);
  if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QObject::tr("Format:"), panel), row, 0);
    grid->addWidget(popup, row, 1);
  }
  return popup;
}

QFileDialog* basePanel(QWidget* owner, const char* name) {
  auto* panel = new QFileDialog(owner);
  panel->setObjectName(name);
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  return panel;
}

void takeType(QFileDialog* panel, XExportAudioFileCustomViewController* accessory) {
  QComboBox* popup = XExportFileDialogPresenter::typePopup(panel);
  if (accessory && popup && popup->currentIndex() >= 0)
    accessory->setAudioFileTypeID(popup->currentData().toUInt());
}

}  // namespace

QComboBox* XExportFileDialogPresenter::typePopup(QFileDialog* panel) {
  return panel ? panel->findChild<QComboBox*>(kTypePopupName) : nullptr;
}

QFileDialog* XExportFileDialogPresenter::makeSavePanel(std::string_view suggestedFileName,
                                                       const XExportAudioFileCustomViewController* accessory,
                                                       QWidget* owner) {
  QFileDialog* panel = basePanel(owner, "XExportAudioFileSavePanel");
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->selectFile(QString::fromUtf8(suggestedFileName.data(), qsizetype(suggestedFileName.size())));
  if (accessory) {
    QComboBox* popup = addTypePopup(panel, accessory->audioFileTypeID());
    QObject::connect(popup, &QComboBox::currentIndexChanged, panel, [panel, popup] {
      const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(popup->currentData().toUInt());
      auto* nameEdit = panel->findChild<QLineEdit*>("fileNameEdit");
      if (!nameEdit || ext.empty()) return;
      const QString base = QFileInfo(nameEdit->text()).completeBaseName();
      nameEdit->setText(base + "." + QString::fromStdString(ext));
    });
  }
  return panel;
}

QFileDialog* XExportFileDialogPresenter::makeFolderPanel(const XExportAudioFileCustomViewController* accessory,
                                                         QWidget* owner, std::string_view message) {
  QFileDialog* panel = basePanel(owner, "XExportAudioFileFolderPanel");
  if (!message.empty()) panel->setWindowTitle(QString::fromUtf8(message.data(), qsizetype(message.size())));
  panel->setOption(QFileDialog::ShowDirsOnly, true);
  panel->setFileMode(QFileDialog::Directory);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  if (accessory) addTypePopup(panel, accessory->audioFileTypeID());
  return panel;
}

bool XExportFileDialogPresenter::runSavePanel(std::string_view suggestedFileName,
                                              XExportAudioFileCustomViewController* accessory, Ref<CfURL>* url) {
  std::unique_ptr<QFileDialog> panel(makeSavePanel(suggestedFileName, accessory, owner_));
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return false;
  takeType(panel.get(), accessory);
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
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return false;
  takeType(panel.get(), accessory);
  if (folder) *folder = CfURL::fromFilePath(panel->selectedFiles().front().toStdString(), true);
  return true;
}
