#pragma once
// The panel of the attack-hold-decay envelope of the fade, gain-change and
// silence editors: fade-in and fade-out lengths in milliseconds by slider,
// typed value or stepper (never past the envelope; negative ones as 0), the
// hold gain in dB ("-INF" at the bottom), the curve of each fade and the
// three mode buttons.
//
// Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "effects/XBREVEffectAHDEnvelope.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectAHDEnvelopeGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  static constexpr double kGainTable[7] = {-96.0, -48.0, -24.0, -12.0, -6.0, 0.0, 6.0};

  // One fade's controls.
  struct Fade {
    QPointer<XSlider> slider;
    QPointer<XTextControl> valueCntrl;
    QPointer<QLabel> valueText, curveTypeLabel;
    QPointer<QSpinBox> stepper;
    QPointer<QComboBox> curveCntrl;
    QPointer<XButton> linearCurve;
  };

  XBREVEffectAHDEnvelopeGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectAHDEnvelope> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;
  void updateFadeModeButtons();

  // Fade 0 is the fade-in, 1 the fade-out.
  void setFadeLength(int fade, double msecs);
  void setGaindB(double dB);
  void setEnvMode(int32_t mode);

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  const Fade& fade(int index) const { return fades_[index & 1]; }
  XSlider* gainSlider() const { return gainSlider_; }
  XTextControl* gainValueCntrl() const { return gainValueCntrl_; }
  QLabel* gainValueText() const { return gainValueText_; }
  QSpinBox* gainValueStepper() const { return gainValueStepper_; }
  XToggleButton* modeButton(int32_t mode) const;

protected:
  ~XBREVEffectAHDEnvelopeGUI() override = default;
  bool hasMeters() const override { return false; }

private:
  void buildFade(QWidget* parent, class QGridLayout* grid, int row, int index, const QString& name);
  double msecsOf(uint64_t frames) const;

  Fade fades_[2];
  QPointer<XSlider> gainSlider_;
  QPointer<XTextControl> gainValueCntrl_;
  QPointer<QLabel> gainValueText_;
  QPointer<QSpinBox> gainValueStepper_;
  QPointer<XToggleButton> fadeInOutButton_, gainButton_, silenceButton_;
  bool ready_ = false;
};
