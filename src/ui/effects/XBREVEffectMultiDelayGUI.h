#pragma once
// The panel of the whole "MultiTap Delay": the common buttons, the
// effect's balance knob, the meters, and four tap panels each bound to
// its own tap (DELAY 1 to DELAY 4).
//
// Main thread only.

#include <QPointer>

#include "effects/XBREVEffectMultiDelay.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectSingleDelayGUIController;

class XBREVEffectMultiDelayGUI : public XBREVEffectGUI {
public:
  static constexpr int kTaps = 4;

  XBREVEffectMultiDelayGUI();

  void buildOwnControls(QWidget* parent) override;
  // Makes the meters, the balance knob's set-up and the four tap controllers.
  void awakeFromNib() override;
  Ref<XBREVEffectMultiDelay> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The base's binding, then tap panel n to tap n − 1.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  void syncGUIsToAudioEffect() override;

  void efxBalanceControl(XCircularSlider* sender);

  // Tap n, 1 to 4.
  XBREVEffectSingleDelayGUIController* bankGUI(int n) const;
  XImageCircularSlider* efxBalanceControl() const { return efxBalanceControl_; }

protected:
  ~XBREVEffectMultiDelayGUI() override;

private:
  Ref<XBREVEffectSingleDelayGUIController> banks_[kTaps];
  QPointer<XImageCircularSlider> efxBalanceControl_;
  QPointer<XSliderTextField> efxBalanceControlValue_;
};
