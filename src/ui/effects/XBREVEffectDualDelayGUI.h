#pragma once
// The panel of the "Dual Delay": the first two delay lines edited apart
// (line 1 left, line 2 right), each with its knobs and tempo field, one
// balance knob and the meters.
//
// Main thread only.

#include "effects/XBREVEffectDelay.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectDelayLineControls.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectDualDelayGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  XBREVEffectDualDelayGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectDelay> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void efxBalanceControl(XCircularSlider* sender);

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  // Line 0 or 1.
  const XBREVEffectDelayLineControls& line(uint32_t index) const { return lines_[index & 1]; }

protected:
  ~XBREVEffectDualDelayGUI() override = default;

private:
  void connectLine(uint32_t index);

  XBREVEffectDelayLineControls lines_[2];
  QPointer<XImageCircularSlider> efxBalanceControl_;
  QPointer<XSliderTextField> efxBalanceControlValue_;
  bool knobsReady_ = false;
};
