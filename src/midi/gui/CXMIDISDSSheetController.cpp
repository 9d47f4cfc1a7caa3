/*
 * Runs a window-modal sheet that edits a caller's sample-dump record. beginSheet builds the dialog
 * if needed, stores the record and end handler, fills the fields and shows it. OK writes the
 * fields back before ending; both buttons end through endSheet, which discards the dialog and
 * calls the handler with the record. Device choices take another path: the port controllers send
 * them to the ports as soon as the user picks, so Cancel does not undo them.
 */
#include "midi/gui/CXMIDISDSSheetController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "midi/gui/CXMIDIPortController.h"

CXMIDISDSSheetController::CXMIDISDSSheetController(const char* sheetTitle) : title_(sheetTitle) {
  try {
    inController_ = std::make_unique<CXMIDIPortController>();
    outController_ = std::make_unique<CXMIDIPortController>();
  } catch (const std::bad_alloc&) {
    ReportError("[CXMIDISDSTxSheetController init]", kCXErrNilP);
  }
}

CXMIDISDSSheetController::~CXMIDISDSSheetController() {
  if (sheet_) delete sheet_.data();
}

bool CXMIDISDSSheetController::loadSheet(QWidget* parent) {
  if (sheet_) return true;
  auto* s = new QDialog(parent);
  s->setWindowTitle(tr(title_));
  auto* root = new QVBoxLayout(s);
  auto* form = new QFormLayout;
  sampleNumber_ = new QLineEdit(s);
  deviceID_ = new QLineEdit(s);
  midiInDevice_ = new QComboBox(s);
  midiOutDevice_ = new QComboBox(s);
  form->addRow(tr("Sample number:"), sampleNumber_);
  form->addRow(tr("Device ID:"), deviceID_);
  form->addRow(tr("MIDI In:"), midiInDevice_);
  form->addRow(tr("MIDI Out:"), midiOutDevice_);
  root->addLayout(form);
  // Subclass controls land between the form and the buttons; root already belongs to the dialog,
  // so the subclass can get its parent from the layout.
  addOwnControls(root);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(tr("Cancel"), s);
  auto* ok = new QPushButton(tr("OK"), s);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  root->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { closeSheet(); });
  connect(cancel, &QPushButton::clicked, this, [this] { cancelSheet(); });
  sheet_ = s;
  return true;
}

void CXMIDISDSSheetController::beginSheet(QWidget* window, DidEnd didEnd, CXMidiSDSRxTxPrms* prms) {
  loadSheet(window);
  window_ = window;
  prms_ = prms;
  didEnd_ = std::move(didEnd);
  populateSheet();
  // Passing the flags keeps the sheet a separate window; setParent without them would clear the
  // window flags and embed it.
  if (window && sheet_->parentWidget() != window) sheet_->setParent(window, sheet_->windowFlags());
  sheet_->setWindowModality(Qt::WindowModal);
  sheet_->show();
}

void CXMIDISDSSheetController::endSheet(int code) {
  if (sheet_) {
    sheet_->hide();
    // endSheet can run inside a button's clicked signal, so the dialog must outlive this call.
    sheet_->deleteLater();
    sheet_ = nullptr;
  }
  // The handler is taken out before it runs, so it may begin a new sheet whose own handler is not
  // then cleared.
  DidEnd done = std::move(didEnd_);
  didEnd_ = nullptr;
  if (done) done(code, prms_);
}

void CXMIDISDSSheetController::closeSheet() {
  retrieveValues();
  endSheet(1000);
}

void CXMIDISDSSheetController::cancelSheet() { endSheet(1001); }

OSStatus CXMIDISDSSheetController::populateSheet() {
  try {
    if (!prms_) ThrowCX(kCXErrNilP);
    sampleNumber_->setText(QString::number(prms_->sampleNumber));
    deviceID_->setText(QString::number(prms_->deviceID + 1));
    populateOwnControls();
    OSStatus st = inController_->assignMidiPortMenu(midiInDevice_);
    if (st == 0) st = inController_->assignMidiPort(prms_->inPort);
    if (st == 0) st = outController_->assignMidiPortMenu(midiOutDevice_);
    if (st == 0) st = outController_->assignMidiPort(prms_->outPort);
    if (st != 0) ThrowCX(st);
    return 0;
  } catch (const CXException& e) {
    ReportError("populateSheet", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXMIDISDSSheetController::retrieveValues() {
  if (!prms_) {
    ReportError("populateSheet", kCXErrNilP);
    return kCXErrNilP;
  }
  prms_->sampleNumber = static_cast<uint32_t>(sampleNumber_->text().toInt());
  // Undoes the plus one of populateSheet: "1" stores 0. The mask keeps 16 bits, so "0" or text
  // that is no number stores 65535.
  prms_->deviceID = static_cast<uint16_t>((deviceID_->text().toInt() - 1) & 0xFFFF);
  retrieveOwnValues();
  return 0;
}
