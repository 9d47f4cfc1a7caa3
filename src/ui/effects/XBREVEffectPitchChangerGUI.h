#pragma once
// The panels of the varispeed pitch changer: by ratio (a slider over 0.0625
// to 2, a ratio field and a semitone field with stepper), and, for the
// turntable-speed effect, by source and destination speeds with whole and
// hundredths steppers. They are the panel of their processing dialog; every
// change goes to the effect at once. Entries that are not finite change
// nothing.
//
// Main thread only.

#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "effects/XBREVEffectPitchChanger.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectPitchChangerGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  static constexpr double kRatioTable[3] = {0.0625, 1.0, 2.0};
  static constexpr float kMinRatio = 0.0625f, kMaxRatio = 2.0f;
  static constexpr float kMinSemitones = -48.0f, kMaxSemitones = 12.0f;

  XBREVEffectPitchChangerGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectPitchChanger> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void ratioSlider(XSlider* sender);
  void setRatioValue(float ratio);
  float ratioValue() const noexcept { return ratioValue_; }
  void setSemitonesValue(float semitones);
  float semitonesValue() const;

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  XSlider* ratioSlider() const { return ratioSlider_; }
  XTextControl* ratioSliderValueCntrl() const { return ratioSliderValueCntrl_; }
  XTextControl* semitonesValueCntrl() const { return semitonesValueCntrl_; }
  QSpinBox* semitonesValueStepper() const { return semitonesValueStepper_; }

protected:
  ~XBREVEffectPitchChangerGUI() override = default;
  bool hasMeters() const override { return false; }
  // The number an edited field gives, or nothing when it is not finite.
  static std::optional<double> typedNumber(const QString& text);
  // A field's text: the value shown under it and the control's own title.
  static void show(XTextControl* control, QLabel* text, const QString& s);

private:
  QPointer<XSlider> ratioSlider_;
  QPointer<XTextControl> ratioSliderValueCntrl_, semitonesValueCntrl_;
  QPointer<QLabel> ratioSliderValueText_, semitonesValueText_;
  QPointer<QSpinBox> semitonesValueStepper_;
  float ratioValue_ = 0.0f;
  bool ready_ = false;
};

class XBREVEffectPitchChangerByRPMGUI : public XBREVEffectPitchChangerGUI {
public:
  static constexpr double kMinRPM = 20.0, kMaxRPM = 180.0;

  XBREVEffectPitchChangerByRPMGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectPitchChangerByRPM> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void setSourceRPMValue(double rpm);
  void setDestRPMValue(double rpm);
  void setDestRPMIntValue(int64_t whole);
  void setDestRPMDecValue(int64_t hundredths);
  int64_t destRPMIntValue() const noexcept { return destRPMIntValue_; }
  int64_t destRPMDecValue() const noexcept { return destRPMDecValue_; }

  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;

  XTextControl* sourceRPMValueCntrl() const { return sourceRPMValueCntrl_; }
  XTextControl* destRPMValueCntrl() const { return destRPMValueCntrl_; }
  QSpinBox* destRPMIntValueStepper() const { return destRPMIntValueStepper_; }
  QSpinBox* destRPMDecValueStepper() const { return destRPMDecValueStepper_; }

protected:
  ~XBREVEffectPitchChangerByRPMGUI() override = default;

private:
  // The effective destination in whole hundredths, rounded to the nearest.
  int64_t destHundredths() const;

  QPointer<XTextControl> sourceRPMValueCntrl_, destRPMValueCntrl_;
  QPointer<QLabel> sourceRPMValueText_, destRPMValueText_;
  QPointer<QSpinBox> destRPMIntValueStepper_, destRPMDecValueStepper_;
  int64_t destRPMIntValue_ = 0, destRPMDecValue_ = 0;
  bool rpmReady_ = false;
};
