#pragma once
// The panel of "Reverb 1" and "Reverb 2": pre-delay (0 to 100 ms),
// absorption, time and balance knobs with their fields, and the meters.
//
// Main thread only.

#include <QPointer>

#include "effects/XBREVEffectReverb.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectReverbGUI : public XBREVEffectGUI {
public:
  // Typed milliseconds map to the same position as the fraction of the
  // longest pre-delay.
  static constexpr double kPreDelayTable[2] = {0.0, 100.0};

  XBREVEffectReverbGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectReverb> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void preDelayControl(XCircularSlider* sender);
  void absorptionControl(XCircularSlider* sender);
  void timeControl(XCircularSlider* sender);
  void efxBalanceControl(XCircularSlider* sender);

  XImageCircularSlider* preDelayControl() const { return preDelayControl_; }
  XImageCircularSlider* absorptionControl() const { return absorptionControl_; }
  XImageCircularSlider* timeControl() const { return timeControl_; }
  XImageCircularSlider* efxBalanceControl() const { return efxBalanceControl_; }

protected:
  ~XBREVEffectReverbGUI() override = default;

private:
  // The knob's position as a float parameter, when it is finite.
  void setFraction(XCircularSlider* sender, void (*set)(XBREVEffectReverb&, float));

  QPointer<XImageCircularSlider> preDelayControl_, absorptionControl_, timeControl_, efxBalanceControl_;
  QPointer<XSliderTextField> preDelayControlValue_, absorptionControlValue_, timeControlValue_, efxBalanceControlValue_;
  bool knobsReady_ = false;
};
