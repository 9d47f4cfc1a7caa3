#pragma once
// The panel of the "Gainer/Phase Inverter": the common buttons, a phase
// button per channel, and the meter strip whose two gain sliders are the
// effect's channel gains.
//
// Main thread only.

#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectGainerGUI : public XBREVEffectGUI {
public:
  XBREVEffectGainerGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  // The process and link buttons, then each phase button from the effect.
  void syncGUIsToAudioEffect() override;

  // Set the phase without an undo step.
  void invertLChannel(XButton* sender);
  void invertRChannel(XButton* sender);

  XToggleButton* invertLChannel() const { return invertLChannel_; }
  XToggleButton* invertRChannel() const { return invertRChannel_; }

protected:
  ~XBREVEffectGainerGUI() override = default;

private:
  void invert(int32_t channel, XButton* sender);

  QPointer<XToggleButton> invertLChannel_, invertRChannel_;
};
