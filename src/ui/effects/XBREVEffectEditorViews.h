#pragma once
// Registers the editors of the built-in effects by effect ID: each editor
// controller is made, its view loaded and its panel bound to the slot's
// effect (a panel refuses an effect of another class).

class XBREVEffectEditorViews {
public:
  XBREVEffectEditorViews() = delete;

  // Gainer/Phase Inverter (4), Stereoizer (6), External Audio Send&Return (12).
  static void install();
};
