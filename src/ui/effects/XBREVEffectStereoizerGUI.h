#pragma once
// The panel of the "Stereoizer": the common buttons, the depth knob (0 to 1)
// with its two-decimal field, and the meters.
//
// Main thread only.

#include "effects/XBREVEffectStereoizer.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectStereoizerGUI : public XBREVEffectGUI {
public:
  XBREVEffectStereoizerGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectStereoizer> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The process and link buttons, then the knob and its field from the depth.
  void syncGUIsToAudioEffect() override;

  void depthControl(XCircularSlider* sender);

  XImageCircularSlider* depthControl() const { return depthControl_; }
  XSliderTextField* depthControlValue() const { return depthControlValue_; }

protected:
  ~XBREVEffectStereoizerGUI() override = default;

private:
  QPointer<XImageCircularSlider> depthControl_;
  QPointer<XSliderTextField> depthControlValue_;
  bool knobReady_ = false;
};
