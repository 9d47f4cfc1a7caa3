/*
 * Asks whether added audio files go after the last region or in at the current one, and whether to
 * ask again. The choice is written to the base class on every click and once more on OK, so it is
 * readable before the sheet ends. registerSheet installs the factory through which the base gets
 * this Qt sheet.
 */
#include "cd/ui/XAudioCDImportCustomSheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ui/controls/XCancelOnCloseDialog.h"

XAudioCDImportCustomSheet::XAudioCDImportCustomSheet(QWidget* owner)
    : sheet_(std::make_unique<XAudioCDLayoutSheet>(owner, "XAudioCDImportCustomDLG",
                                                   brevCDLocalized("Add Audio Files to the AudioCD Layout"))) {
  QBoxLayout* c = sheet_->content();
  auto* message = new QLabel(brevCDLocalized("Where should the audio files go in the AudioCD Layout?"));
  c->addWidget(message);
  append_ = new QRadioButton(brevCDLocalized("Append after the last region"));
  append_->setObjectName(QStringLiteral("append"));
  insert_ = new QRadioButton(brevCDLocalized("Insert at the current region"));
  insert_->setObjectName(QStringLiteral("insert"));
  // The group makes the two buttons exclusive and belongs to the window, which deletes it.
  auto* group = new QButtonGroup(sheet_->window());
  group->addButton(append_);
  group->addButton(insert_);
  doNotShowAgain_ = new QCheckBox(brevCDLocalized("Do not show this message again"));
  doNotShowAgain_->setObjectName(QStringLiteral("doNotShowAgain"));
  c->addWidget(append_);
  c->addWidget(insert_);
  c->addWidget(doNotShowAgain_);
  // clicked comes from the user's clicks and not from setChecked, so updateButtonState can set the
  // buttons without calling itself again.
  QObject::connect(append_, &QRadioButton::clicked, sheet_->window(), [this] { updateButtonState(0); });
  QObject::connect(insert_, &QRadioButton::clicked, sheet_->window(), [this] { updateButtonState(1); });
  QObject::connect(doNotShowAgain_, &QCheckBox::clicked, sheet_->window(),
                   [this] { setDoNotShowAgain(doNotShowAgain_->isChecked()); });
  sheet_->setOnOK([this] { okButton(); });
  // Comes last because it uses the buttons made above.
  windowDidLoad();
}

XAudioCDImportCustomSheet::~XAudioCDImportCustomSheet() = default;

void XAudioCDImportCustomSheet::registerSheet() {
  // Each call of the factory makes a new sheet, owned by the window active at that moment.
  setFactory(
      [] { return Ref<XAudioCDImportCustomDLG>(makeRef<XAudioCDImportCustomSheet>(QApplication::activeWindow())); });
}

void XAudioCDImportCustomSheet::windowDidLoad() {
  doNotShowAgain_->setChecked(false);
  // Every new sheet starts on append with the check box clear.
  updateButtonState(0);
}

void XAudioCDImportCustomSheet::updateButtonState(int v) {
  append_->setChecked(v == 0);
  // Any value but 0 selects insert, while the choice is stored as the number given.
  insert_->setChecked(v != 0);
  setUserChoice(v);
}

// Reads the button itself, so the result matches what the user sees.
void XAudioCDImportCustomSheet::okButton() { setUserChoice(append_->isChecked() ? kAppend : kInsert); }

void XAudioCDImportCustomSheet::cancelButton() { sheet_->end(XAudioCDLayoutSheet::kCancel); }

// Does nothing: the owner is fixed in the constructor.
void XAudioCDImportCustomSheet::setOwnerWindow(const CfRef&) {}

void XAudioCDImportCustomSheet::beginSheet(std::function<void(int response)> completion) {
  // The sheet lives until its completion has run.
  Ref<XAudioCDImportCustomSheet> self = Ref<XAudioCDImportCustomSheet>::retain(this);
  sheet_->begin([self, completion = std::move(completion)](int response) {
    // An empty completion is allowed and skipped.
    if (completion) completion(response);
  });
}

void XAudioCDImportCustomSheet::orderOut() { sheet_->window()->hide(); }
