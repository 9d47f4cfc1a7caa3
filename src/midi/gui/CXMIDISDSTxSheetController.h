#pragma once
// The transmit sheet of a sample dump: the shared fields plus bit depth
// (8, 12, 14, 16) and handshake; the loop check box and pop-up are shown
// but not read.

#include "midi/gui/CXMIDISDSSheetController.h"

#include <QCheckBox>

class CXMIDISDSTxSheetController : public CXMIDISDSSheetController {
public:
  CXMIDISDSTxSheetController() : CXMIDISDSSheetController("MIDI Sample Dump: Transmit") {}

  void showMIDITxSheet(QWidget* window, DidEnd didEnd, CXMidiSDSRxTxPrms* contextInfo) {
    beginSheet(window, std::move(didEnd), contextInfo);
  }
  // On the application's main window, with no end handler and no record.
  void activateSheet();

  QComboBox* bitDepth() const { return bitDepth_; }
  QCheckBox* midiHandshaking() const { return midiHandshaking_; }
  QCheckBox* modifyLoop() const { return modifyLoop_; }
  QComboBox* modifyLoopLen() const { return modifyLoopLen_; }

protected:
  void addOwnControls(QVBoxLayout* sheet) override;
  void populateOwnControls() override;
  void retrieveOwnValues() override;

private:
  QPointer<QComboBox> bitDepth_, modifyLoopLen_;
  QPointer<QCheckBox> midiHandshaking_, modifyLoop_;
};
