/*
 * Runs the modal dialogs for exporting a CD layout and for picking a folder or file. Each export
 * takes a choice structure as preset, builds a dialog from it and writes the answers back into the
 * same structure after acceptance. The audio export splits this into building, running and reading
 * a panel, with the format view found again by its object name. A method returns true only when
 * the user accepted and a location resulted; cancelling leaves the caller's values untouched.
 */
#include "cd/ui/XAudioCDLayoutPanelsHost.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"
#include "cd/ui/XAudioCDExportAsAudioFileCustomGUI.h"
#include "export/gui/XExportSavePanel.h"
#include "ui/controls/XScreenFit.h"

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QFileDialog* basePanel(QWidget* owner, const char* name) {
  auto* panel = new QFileDialog(owner);
  panel->setObjectName(name);
  // The accessory view is placed in the dialog's own grid, which a native dialog does not have.
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  return panel;
}

}  // namespace

// The caller owns the returned panel. For a folder it is a plain dialog that picks an existing
// directory, otherwise a save panel with the suggested name filled in.
QFileDialog* XAudioCDLayoutPanelsHost::makeExportPanel(std::string_view suggestedFileName, bool folder,
                                                       const ExportChoice& choice, QWidget* owner) {
  XExportSavePanel* savePanel = folder ? nullptr : new XExportSavePanel(owner, "XAudioCDExportSavePanel");
  QFileDialog* panel = savePanel ? savePanel : basePanel(owner, "XAudioCDExportFolderPanel");
  if (folder) {
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setFileMode(QFileDialog::Directory);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
  } else {
    panel->selectFile(qs(suggestedFileName));
  }
  auto* view = new XAudioCDExportAsAudioFileCustomGUI(int64_t(choice.sampleRate), choice.audioFileTypeID,
                                                      choice.sampleRate, false, panel);
  // formatView() looks the view up by this exact name, so the two strings must stay the same.
  view->setObjectName("XAudioCDExportAsAudioFileCustomGUI");
  // Only the file variant has a save panel to connect; for a folder savePanel is null.
  if (savePanel) view->setSavePanel(savePanel);
  // The format view goes as a last row of the dialog's own grid.
  XScreenFit::addAccessory(panel, view);
  return panel;
}

XAudioCDExportAsAudioFileCustomGUI* XAudioCDLayoutPanelsHost::formatView(QFileDialog* panel) {
  return panel ? dynamic_cast<XAudioCDExportAsAudioFileCustomGUI*>(
                     panel->findChild<QWidget*>("XAudioCDExportAsAudioFileCustomGUI"))
               : nullptr;
}

// Overwrites only what the panel supplies: with no selection the URL stays, and a type, sample
// rate or bit depth of 0 keeps the preset. If choice holds 44100 and the view reports 0, it
// remains 44100. Dither is always taken over when the view is found.
void XAudioCDLayoutPanelsHost::readExportPanel(QFileDialog* panel, ExportChoice* choice) {
  // The file mode set in makeExportPanel tells the two variants apart, so no separate flag is
  // passed.
  const bool folder = panel->fileMode() == QFileDialog::Directory;
  if (!panel->selectedFiles().isEmpty())
    choice->url = CfURL::fromFilePath(panel->selectedFiles().front().toStdString(), folder);
  if (XAudioCDExportAsAudioFileCustomGUI* view = formatView(panel)) {
    // Has to come before the getters below are read.
    view->saveCurrentValues();
    if (view->destAudioFileTypeID()) choice->audioFileTypeID = view->destAudioFileTypeID();
    if (view->sampleRate() > 0) choice->sampleRate = uint32_t(view->sampleRate());
    if (view->bitDepth() != 0) choice->bitDepth = int32_t(view->bitDepth());
    choice->applyDither = view->mustApplyDither();
  }
}

bool XAudioCDLayoutPanelsHost::runExportPanel(std::string_view suggestedFileName, bool folder, ExportChoice* choice) {
  // Freed on every return path, together with the format view, which is its child.
  std::unique_ptr<QFileDialog> panel(makeExportPanel(suggestedFileName, folder, *choice, owner_));
  if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return false;
  readExportPanel(panel.get(), choice);
  // The format values may already have been written to choice even when this is false.
  return bool(choice->url);
}

XAudioCDDDPExportPanel::XAudioCDDDPExportPanel(const XAudioCDLayoutPanels::DDPChoice& preset, QWidget* parent)
    : QDialog(parent) {
  setObjectName("XAudioCDDDPExportPanel");
  setWindowTitle(tr("Export as DDP"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* caption = new QLabel(tr("Destination folder:"), this);
  row->addWidget(caption);
  folder_ = new QLineEdit(this);
  folder_->setObjectName("folder");
  caption->setBuddy(folder_);
  // Set before textChanged is connected, hence the separate setting of the OK button further down.
  if (preset.folder) folder_->setText(QString::fromStdString(preset.folder->path()));
  row->addWidget(folder_, 1);
  auto* choose = new QPushButton(tr("Choose..."), this);
  choose->setObjectName("choose");
  row->addWidget(choose);
  layout->addLayout(row);
  settings_ = new XAudioCD_DDPExportCustomSettings(this);
  settings_->setFolderTitleString(preset.folderTitle);
  layout->addWidget(settings_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Choose the destination folder"), folder_->text(),
                                                          QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    // Cancelling gives an empty string and keeps the typed path. A chosen one fires textChanged,
    // which updates the OK button.
    if (!dir.isEmpty()) folder_->setText(dir);
  });
  // No folder, no export.
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(!folder_->text().isEmpty());
  // Using the button as context ends the connection when the button is destroyed, so the captured
  // pointer is not used afterwards.
  connect(folder_, &QLineEdit::textChanged, ok, [ok](const QString& t) { ok->setEnabled(!t.trimmed().isEmpty()); });
}

// Surrounding spaces are dropped. A blank path gives a null folder, which runDDPExportPanel
// reports as false.
void XAudioCDDDPExportPanel::read(XAudioCDLayoutPanels::DDPChoice* choice) const {
  const QString path = folder_->text().trimmed();
  choice->folder = path.isEmpty() ? Ref<CfURL>() : CfURL::fromFilePath(path.toStdString(), true);
  choice->folderTitle = settings_->folderTitleString();
  choice->createFolder = settings_->createFolder();
  choice->writeCDTexts = settings_->writeCDTexts();
  choice->applyDither = settings_->applyDither();
  choice->stringEncoderID = settings_->stringEncoderID();
}

bool XAudioCDLayoutPanelsHost::runDDPExportPanel(DDPChoice* choice) {
  // Preset and result are the same object: the constructor reads it, and read() writes to it only
  // after acceptance.
  XAudioCDDDPExportPanel panel(*choice, owner_);
  if (panel.exec() != QDialog::Accepted) return false;
  panel.read(choice);
  return bool(choice->folder);
}

bool XAudioCDLayoutPanelsHost::chooseFolder(std::string_view message, Ref<CfURL>* folder) {
  const QString dir = QFileDialog::getExistingDirectory(owner_, qs(message), {},
                                                        QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
  // An empty string means the user cancelled; the caller's folder is then left as it was.
  if (dir.isEmpty()) return false;
  *folder = CfURL::fromFilePath(dir.toStdString(), true);
  return true;
}

bool XAudioCDLayoutPanelsHost::chooseFile(std::string_view message, Ref<CfURL>* file) {
  const QString path =
      QFileDialog::getOpenFileName(owner_, qs(message), {}, {}, nullptr, QFileDialog::DontUseNativeDialog);
  // Same contract as chooseFolder, but the URL is made without the directory argument.
  if (path.isEmpty()) return false;
  *file = CfURL::fromFilePath(path.toStdString());
  return true;
}
