#pragma once
// The transmit dialog of a sample dump: the shared controls plus the bit
// depth (8, 12, 14, 16) and the handshake.

#include "midi/gui/XMIDISDSDLG.h"

class XMIDISDSTxDLG : public XMIDISDSDLG {
public:
  XMIDISDSTxDLG();

  void sendCntrlValuesToSDSSampler() override;
  void txButton() { goButton(); }

  QComboBox* bitDepthCntrl() const { return bitDepthCntrl_; }
  QCheckBox* midiHandshakingCntrl() const { return midiHandshakingCntrl_; }
  QPushButton* txButtonControl() const { return actionButton(); }

protected:
  void addOwnControls(QVBoxLayout* panel) override;
  void fillOwnControls() override;
  void confirm() override;
  void cancelled() override;

private:
  QComboBox* bitDepthCntrl_ = nullptr;
  QCheckBox* midiHandshakingCntrl_ = nullptr;
};
