#pragma once
// The panel of the pitch shifter: a pitch slider in semitones (-12 to +12),
// a ratio field, a semitone field with stepper and the six overlap buttons.
// It is the panel of the pitch-shift dialog; every change goes to the
// effect at once. Entries that are not finite change nothing.
//
// Main thread only.

#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "effects/XBREVEffectAUPitchShifter.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectGUI.h"
#include "ui/effects/XBREVEffectOverlapButtons.h"

class XBREVEffectAUPitchShifterGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  static constexpr double kSemitonesTable[3] = {-12.0, 0.0, 12.0};
  static constexpr float kMinSemitones = -12.0f, kMaxSemitones = 12.0f;

  XBREVEffectAUPitchShifterGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectAUPitchShifter> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;
  void updateOverlapButtons();

  void ratioSlider(XSlider* sender);
  // Semitones, clipped to -12...12; the stored value stays.
  void setSemitonesValue(float semitones);
  float semitonesValue() const noexcept { return ratioValue_; }
  // A frequency ratio (0 or above), stored and sent as semitones.
  void setRatioValue(float ratio);
  // The current shift in semitones.
  float ratioValue() const noexcept { return ratioValue_; }
  // Clipped to 3...32 and sent to the effect.
  void setOverlap(uint32_t overlap);
  uint32_t overlap() const noexcept { return overlap_; }

  int64_t textControlType(XTextControl*) override { return XTextControl::kFloatType; }
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  XSlider* ratioSlider() const { return ratioSlider_; }
  XTextControl* ratioSliderValueCntrl() const { return ratioSliderValueCntrl_; }
  XTextControl* semitonesValueCntrl() const { return semitonesValueCntrl_; }
  QSpinBox* semitonesValueStepper() const { return semitonesValueStepper_; }
  XToggleButton* overlapButton(uint32_t overlap) const { return overlapButtons_.button(overlap); }

protected:
  ~XBREVEffectAUPitchShifterGUI() override = default;
  bool hasMeters() const override { return false; }

private:
  QPointer<XSlider> ratioSlider_;
  QPointer<XTextControl> ratioSliderValueCntrl_, semitonesValueCntrl_;
  QPointer<QLabel> ratioSliderValueText_, semitonesValueText_;
  QPointer<QSpinBox> semitonesValueStepper_;
  XBREVEffectOverlapButtons overlapButtons_;
  float ratioValue_ = 0.0f;
  uint32_t overlap_ = 32;
  bool ready_ = false;
};
