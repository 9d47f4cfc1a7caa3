/*
 * Builds the options view of a DDP export and answers what the user chose. The constructor makes
 * the controls and viewDidLoad gives them their first states, partly from the shared settings.
 * Afterwards the check boxes and radio buttons are themselves the state and are read on demand;
 * only the folder title is kept apart, in folderTitle_.
 */
#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/XFrameworkManager.h"

XAudioCD_DDPExportCustomSettings::XAudioCD_DDPExportCustomSettings(QWidget* parent) : QWidget(parent) {
  setObjectName("XAudioCD_DDPExportCustomSettings");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  folderTitleField_ = new QLineEdit(this);
  folderTitleField_->setObjectName("folderTitle");
  form->addRow(tr("DDP folder title:"), folderTitleField_);
  layout->addLayout(form);

  createFolder_ = new QCheckBox(tr("Create a folder with this title"), this);
  createFolder_->setObjectName("createFolder");
  // This box starts checked here, since viewDidLoad does not set it from the settings.
  createFolder_->setChecked(true);
  writeCDTexts_ = new QCheckBox(tr("Write CD-Text"), this);
  writeCDTexts_->setObjectName("writeCDTexts");
  applyDither_ = new QCheckBox(tr("Apply dither when rendering to 16 bits"), this);
  applyDither_->setObjectName("applyDither");
  layout->addWidget(createFolder_);
  layout->addWidget(writeCDTexts_);
  layout->addWidget(applyDither_);

  auto* encoding = new QGroupBox(tr("Text encoding"), this);
  auto* row = new QHBoxLayout(encoding);
  isoLatin_ = new QRadioButton(tr("ISO Latin 1"), encoding);
  isoLatin_->setObjectName("ISOLatinEncoder");
  macRoman_ = new QRadioButton(tr("Mac Roman"), encoding);
  macRoman_->setObjectName("MacRomanEncoder");
  auto* pair = new QButtonGroup(this);
  pair->setExclusive(true);
  pair->addButton(isoLatin_);
  pair->addButton(macRoman_);
  row->addWidget(isoLatin_);
  row->addWidget(macRoman_);
  layout->addWidget(encoding);
  layout->addStretch(1);

  // editingFinished comes on Return or when the field loses focus, not on each keystroke, so
  // folderTitleString() returns the former title while the user is still typing.
  connect(folderTitleField_, &QLineEdit::editingFinished, this, [this] { folderTitle(); });
  // Has to come last, because viewDidLoad uses the controls without null checks.
  viewDidLoad();
}

void XAudioCD_DDPExportCustomSettings::viewDidLoad() {
  isoLatin_->setChecked(true);
  macRoman_->setChecked(false);
  const Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // Without a settings manager both options default to on; with one, its values decide.
  applyDither_->setChecked(!settings || settings->audioCDApplyDither());
  writeCDTexts_->setChecked(!settings || settings->audioCDWriteCDTexts());
  folderTitleField_->setText(QString::fromStdString(folderTitle_));
}

void XAudioCD_DDPExportCustomSettings::setFolderTitleString(const std::string& title) {
  // The title is stored first and kept even when the field no longer exists. setText does not emit
  // editingFinished, so folderTitle() is not triggered from here.
  folderTitle_ = title;
  if (folderTitleField_) folderTitleField_->setText(QString::fromStdString(title));
}

void XAudioCD_DDPExportCustomSettings::folderTitle() {
  if (folderTitleField_) folderTitle_ = folderTitleField_->text().toStdString();
}

// This and the next two getters answer false once their check box has been destroyed, as the
// QPointer is then null.
bool XAudioCD_DDPExportCustomSettings::createFolder() const { return createFolder_ && createFolder_->isChecked(); }

bool XAudioCD_DDPExportCustomSettings::writeCDTexts() const { return writeCDTexts_ && writeCDTexts_->isChecked(); }

bool XAudioCD_DDPExportCustomSettings::applyDither() const { return applyDither_ && applyDither_->isChecked(); }

int64_t XAudioCD_DDPExportCustomSettings::stringEncoderID() const {
  // A destroyed ISO Latin 1 button also gives the Mac Roman ID.
  return isoLatin_ && isoLatin_->isChecked() ? kISOLatin1EncoderID : kMacRomanEncoderID;
}
