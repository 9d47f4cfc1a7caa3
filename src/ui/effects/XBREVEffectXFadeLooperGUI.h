#pragma once
// The panel of the loop cross-fader: the crossfade length by slider (a
// fraction of the longest crossfade the loop leaves room for), typed
// milliseconds or stepper, the curve shape and a button for a straight
// curve. The length controls are disabled while the loop leaves no room.
//
// Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "effects/XBREVEffectXFadeLooper.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectXFadeLooperGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  XBREVEffectXFadeLooperGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectXFadeLooper> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void xFadeLengthSlider(XSlider* sender);
  void xFadeLengthValueStepper(int msecs);
  void fadeCurveType(int32_t type);
  void fadeLinearCurve(XButton* sender);

  int64_t textControlType(XTextControl*) override { return XTextControl::kIntegerType; }
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  XSlider* xFadeLengthSlider() const { return xFadeLengthSlider_; }
  XTextControl* xFadeLengthValueCntrl() const { return xFadeLengthValueCntrl_; }
  QLabel* xFadeLengthValueText() const { return xFadeLengthValueText_; }
  QSpinBox* xFadeLengthValueStepper() const { return xFadeLengthValueStepper_; }
  QComboBox* fadeCurveCntrl() const { return fadeCurveCntrl_; }
  QLabel* fadeCurveTypeLabel() const { return fadeCurveTypeLabel_; }
  XButton* fadeLinearCurve() const { return fadeLinearCurve_; }

protected:
  ~XBREVEffectXFadeLooperGUI() override = default;
  bool hasMeters() const override { return false; }

private:
  // Milliseconds, negative ones as 0, in whole frames at the effect's rate.
  uint64_t framesOf(double msecs) const;
  double msecsOf(uint64_t frames) const;

  QPointer<XSlider> xFadeLengthSlider_;
  QPointer<XTextControl> xFadeLengthValueCntrl_;
  QPointer<QLabel> xFadeLengthValueText_, fadeCurveTypeLabel_;
  QPointer<QSpinBox> xFadeLengthValueStepper_;
  QPointer<QComboBox> fadeCurveCntrl_;
  QPointer<XButton> fadeLinearCurve_;
  bool ready_ = false;
};
