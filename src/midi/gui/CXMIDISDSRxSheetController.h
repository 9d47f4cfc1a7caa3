#pragma once
// The receive sheet of a sample dump: the shared fields only.

#include "midi/gui/CXMIDISDSSheetController.h"

class CXMIDISDSRxSheetController : public CXMIDISDSSheetController {
public:
  CXMIDISDSRxSheetController() : CXMIDISDSSheetController("MIDI Sample Dump: Receive") {}

  void showMIDIRxSheet(QWidget* window, DidEnd didEnd, CXMidiSDSRxTxPrms* contextInfo) {
    beginSheet(window, std::move(didEnd), contextInfo);
  }
};
