#pragma once
// The panel of the whole "Parametric EQ": the common buttons and meters,
// and six band panels bound to the same effect (Band 1 to Band 6).
//
// Main thread only.

#include "effects/XBREVEffectParametricFilterBank.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectParametricFilterGUIController;

class XBREVEffectParametricFilterBankGUI : public XBREVEffectGUI {
public:
  static constexpr int kBands = 6;

  XBREVEffectParametricFilterBankGUI();

  // Makes the meters and the six band controllers with their views.
  void awakeFromNib() override;
  Ref<XBREVEffectParametricFilterBank> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The base's binding, then the six bands in order.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

  // Band n, 1 to 6.
  XBREVEffectParametricFilterGUIController* bankGUI(int n) const;

protected:
  ~XBREVEffectParametricFilterBankGUI() override;

private:
  Ref<XBREVEffectParametricFilterGUIController> banks_[kBands];
};
