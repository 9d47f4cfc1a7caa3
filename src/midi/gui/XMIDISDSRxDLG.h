#pragma once
// The receive dialog of a sample dump: the shared controls only.

#include "midi/gui/XMIDISDSDLG.h"

class XMIDISDSRxDLG : public XMIDISDSDLG {
public:
  XMIDISDSRxDLG();

  void sendCntrlValuesToSDSSampler() override;
  void rxButton() { goButton(); }

protected:
  void confirm() override;
  void cancelled() override;
};
