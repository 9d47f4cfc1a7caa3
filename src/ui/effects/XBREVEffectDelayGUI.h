#pragma once
// The panel of the "Delay": one set of delay-time, feedback and damping
// knobs with a tempo field for all delay lines (showing line 1), the
// balance knob and the meters. The multi-delay's tap panel extends it.
//
// Main thread only.

#include "effects/XBREVEffectDelay.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectDelayLineControls.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectDelayGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  XBREVEffectDelayGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectDelay> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;
  // The common buttons, then the controls from line 1 of `effect`.
  virtual void syncGUIsToAudioEffect(const Ref<XBREVEffectDelay>& effect);

  void delayTimeControl(XCircularSlider* sender);
  void feedbackLevelControl(XCircularSlider* sender);
  void feedbackHFDumpControl(XCircularSlider* sender);
  void efxBalanceControl(XCircularSlider* sender);

  // The tempo field: a decimal editor; a tempo above 0 and below 300 sets
  // every line, anything else restores the field.
  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  const XBREVEffectDelayLineControls& line() const { return line_; }
  XImageCircularSlider* efxBalanceControl() const { return efxBalanceControl_; }

protected:
  ~XBREVEffectDelayGUI() override = default;
  // The line's knobs to the actions above.
  void connectLineKnobs();

  XBREVEffectDelayLineControls line_;
  QPointer<XImageCircularSlider> efxBalanceControl_;
  QPointer<XSliderTextField> efxBalanceControlValue_;

private:
  bool knobsReady_ = false;
};
