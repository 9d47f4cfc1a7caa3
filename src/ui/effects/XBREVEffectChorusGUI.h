#pragma once
// The panel of the "Chorus": delay (0 to 30 ms), LFO depth, LFO rate (0 to
// 5 Hz) and balance knobs with their fields, and the meters.
//
// Main thread only.

#include <QPointer>

#include "effects/XBREVEffectChorus.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectChorusGUI : public XBREVEffectGUI {
public:
  static constexpr double kDelayTable[2] = {0.0, 30.0};
  static constexpr double kRateTable[2] = {0.0, 5.0};

  XBREVEffectChorusGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectChorus> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The common buttons, then the knobs from the effect and the texts from the knobs.
  void syncGUIsToAudioEffect() override;

  void delayControl(XCircularSlider* sender);
  void lfoDepthControl(XCircularSlider* sender);
  void lfoRateControl(XCircularSlider* sender);
  void efxBalanceControl(XCircularSlider* sender);

  XImageCircularSlider* delayControl() const { return delayControl_; }
  XImageCircularSlider* lfoDepthControl() const { return lfoDepthControl_; }
  XImageCircularSlider* lfoRateControl() const { return lfoRateControl_; }
  XImageCircularSlider* efxBalanceControl() const { return efxBalanceControl_; }

protected:
  ~XBREVEffectChorusGUI() override = default;

private:
  QPointer<XImageCircularSlider> delayControl_, lfoDepthControl_, lfoRateControl_, efxBalanceControl_;
  QPointer<XSliderTextField> delayControlValue_, lfoDepthControlValue_, lfoRateControlValue_, efxBalanceControlValue_;
  bool knobsReady_ = false;
};
