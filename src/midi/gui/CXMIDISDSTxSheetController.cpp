/*
 * Adds bit depth, handshaking and loop controls to the shared sheet and carries the first two
 * between their controls and the record.
 */
#include "midi/gui/CXMIDISDSTxSheetController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

void CXMIDISDSTxSheetController::addOwnControls(QVBoxLayout* sheet) {
  QWidget* parent = sheet->parentWidget();
  bitDepth_ = new QComboBox(parent);
  bitDepth_->addItems({tr("8 bit"), tr("12 bit"), tr("14 bit"), tr("16 bit")});
  midiHandshaking_ = new QCheckBox(tr("MIDI handshaking"), parent);
  modifyLoop_ = new QCheckBox(tr("Modify loop"), parent);
  modifyLoopLen_ = new QComboBox(parent);
  modifyLoopLen_->addItems({"-1", "0", "+1"});
  sheet->addWidget(bitDepth_);
  sheet->addWidget(midiHandshaking_);
  sheet->addWidget(modifyLoop_);
  sheet->addWidget(modifyLoopLen_);
}

void CXMIDISDSTxSheetController::populateOwnControls() {
  switch (prms()->bitDepth) {
    case 8: bitDepth_->setCurrentIndex(0); break;
    case 12: bitDepth_->setCurrentIndex(1); break;
    case 14: bitDepth_->setCurrentIndex(2); break;
    case 16: bitDepth_->setCurrentIndex(3); break;
    // Another depth leaves the pop-up where it is; a fresh one stands at its first entry, so OK
    // then stores 8.
    default: break;
  }
  midiHandshaking_->setChecked(prms()->handshaking);
}

void CXMIDISDSTxSheetController::retrieveOwnValues() {
  // The order must match the items in addOwnControls and the cases in populateOwnControls:
  // position 2 is 14 bit in all three.
  static constexpr uint16_t kDepths[] = {8, 12, 14, 16};
  const int i = bitDepth_->currentIndex();
  if (i >= 0 && i <= 3) prms()->bitDepth = kDepths[i];
  prms()->handshaking = midiHandshaking_->checkState() == Qt::Checked;
}

void CXMIDISDSTxSheetController::activateSheet() {
  QWidget* main = QApplication::activeWindow();
  loadSheet(main);
  // Bypasses beginSheet, so the fields are not filled from a record.
  setWindow(main);
  sheet()->setWindowModality(Qt::WindowModal);
  sheet()->show();
}
