/*
 * Builds the two radio buttons and two check boxes and keeps them in step with three stored
 * values. A click runs an action that reads the control back into its value, while the setters for
 * the replace choice and the row number store a value and then show it. The stored values are what
 * callers read, so the controls are only their display.
 */
#include "batch/gui/XBatchProcessorExportAccessoryViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

XBatchProcessorExportAccessoryViewController::XBatchProcessorExportAccessoryViewController(QWidget* parent)
    : QWidget(parent) {
  setObjectName(kNibName);
  auto* layout = new QVBoxLayout(this);
  replaceButton_ = new QRadioButton(QObject::tr("Replace existing files"));
  replaceButton_->setObjectName("replaceButton");
  keepBothButton_ = new QRadioButton(QObject::tr("Keep both files"));
  keepBothButton_->setObjectName("keepBothButton");
  auto* group = new QButtonGroup(this);
  group->addButton(replaceButton_);
  group->addButton(keepBothButton_);
  addIDRowNumber_ = new QCheckBox(QObject::tr("Add the row number to the file names"));
  addIDRowNumber_->setObjectName("addIDRowNumber");
  loadFileAfterProcessing_ = new QCheckBox(QObject::tr("Load the files after processing"));
  loadFileAfterProcessing_->setObjectName("loadFileAfterProcessing");
  for (QWidget* w :
       std::initializer_list<QWidget*>{replaceButton_, keepBothButton_, addIDRowNumber_, loadFileAfterProcessing_})
    layout->addWidget(w);
  // The clicked signal comes from a click and not from setChecked, so the setters can change the
  // controls without running these actions again.
  for (QRadioButton* b : {replaceButton_.data(), keepBothButton_.data()})
    QObject::connect(b, &QRadioButton::clicked, this, [this] { replaceOrKeep(); });
  QObject::connect(addIDRowNumber_, &QCheckBox::clicked, this, [this] { addIDRowNumber(); });
  QObject::connect(loadFileAfterProcessing_, &QCheckBox::clicked, this, [this] { loadFileAfterProcessing(); });
  // This must come last, because it writes to all of the controls created above.
  viewDidLoad();
}

void XBatchProcessorExportAccessoryViewController::viewDidLoad() {
  showReplaceOrKeep();
  addIDRowNumber_->setChecked(addIDRowNumberToFileNames_);
  loadFileAfterProcessing_->setChecked(loadAudioFiles_);
}

void XBatchProcessorExportAccessoryViewController::showReplaceOrKeep() {
  // Any value other than 0 shows as keeping both. The checked button of an exclusive group ignores
  // setChecked(false), so it is the setChecked(true) on its partner that really switches the pair,
  // whichever line it falls on.
  const bool keep = replaceOrKeepExistingAudioFiles_ != 0;
  keepBothButton_->setChecked(keep);
  replaceButton_->setChecked(!keep);
}

void XBatchProcessorExportAccessoryViewController::setReplaceOrKeepExistingAudioFiles(int64_t v) {
  replaceOrKeepExistingAudioFiles_ = v;
  showReplaceOrKeep();
}

void XBatchProcessorExportAccessoryViewController::setAddIDRowNumberToFileNames(bool v) {
  addIDRowNumberToFileNames_ = v;
  addIDRowNumber_->setChecked(v);
}

void XBatchProcessorExportAccessoryViewController::replaceOrKeep() {
  replaceOrKeepExistingAudioFiles_ = replaceButton_->isChecked() ? kReplace : kKeepBoth;
}

void XBatchProcessorExportAccessoryViewController::addIDRowNumber() {
  setAddIDRowNumberToFileNames(addIDRowNumber_->isChecked());
}

void XBatchProcessorExportAccessoryViewController::loadFileAfterProcessing() {
  setLoadAudioFiles(loadFileAfterProcessing_->isChecked());
}
