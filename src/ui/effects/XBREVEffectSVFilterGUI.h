#pragma once
// The panel of the "Resonant Filter": cutoff and resonance knobs shown on a
// scale of 000 to 255, the 12 and 24 dB slope buttons and the five mode
// buttons, of which the refresh keeps exactly one of each on.
//
// Main thread only.

#include <QPointer>

#include "effects/XBREVEffectSVFilter.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectSVFilterGUI : public XBREVEffectGUI {
public:
  // The knobs' scale: typed numbers are steps of it.
  static constexpr double kScaleTable[2] = {0.0, 255.0};
  // Filter type codes of the mode buttons, in the order LP, BP1, BP2, HP, notch.
  static constexpr int32_t kModeCodes[5] = {0, 2, 4, 1, 3};

  XBREVEffectSVFilterGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectSVFilter> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void cutoffControl(XCircularSlider* sender);
  void feedbackControl(XCircularSlider* sender);
  void filterSlope(int32_t code);
  void filterType(int32_t code);

  XImageCircularSlider* cutoffControl() const { return cutoffControl_; }
  XImageCircularSlider* feedbackControl() const { return feedbackControl_; }

protected:
  ~XBREVEffectSVFilterGUI() override = default;

private:
  QPointer<XImageCircularSlider> cutoffControl_, feedbackControl_;
  QPointer<XSliderTextField> cutoffValue_, feedbackValue_;
  QPointer<XToggleButton> filterSlope12_, filterSlope24_;
  // LP, BP1, BP2, HP, notch.
  QPointer<XToggleButton> modes_[5];
  bool knobsReady_ = false;
};
