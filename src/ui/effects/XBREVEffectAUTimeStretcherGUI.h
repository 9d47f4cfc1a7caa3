#pragma once
// The panel of the time stretcher: a rate slider (0.03125 to 2) with its
// field, the six overlap buttons, the source tempo, the destination tempo
// with its stepper, and the source and destination lengths in frames and as
// time, where the destination length can be typed either way. Every edit
// ends in a rate, so a length or tempo out of the rate's range gives the
// nearest limit. It is the panel of the time-stretch dialog; every change
// goes to the effect at once. Entries that are not finite change nothing.
//
// Main thread only.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include "effects/XBREVEffectAUTimeStretcher.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/effects/XBREVEffectGUI.h"
#include "ui/effects/XBREVEffectOverlapButtons.h"

class XBREVEffectAUTimeStretcherGUI : public XBREVEffectGUI, public XTextControlDelegate {
public:
  static constexpr double kRateTable[3] = {0.03125, 1.0, 2.0};
  static constexpr float kMaxShownBpm = 300.0f;

  XBREVEffectAUTimeStretcherGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectAUTimeStretcher> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;
  void updateOverlapButtons();

  void rateSlider(XSlider* sender);
  // Clipped to 0.03125...2, stored and sent to the effect.
  void setRateValue(float rate);
  float rateValue() const noexcept { return rateValue_; }
  // The rate that gives this tempo from the source tempo; nothing while no
  // source tempo is set.
  void setDestBpmValue(float bpm);
  float destBpmValue() const;
  // Clipped to 3...32 and sent to the effect.
  void setOverlap(uint32_t overlap);
  uint32_t overlap() const noexcept { return overlap_; }
  // The destination length in frames the rate gives, in single precision.
  uint64_t destinationFrames() const;

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  XSlider* rateSlider() const { return rateSlider_; }
  XTextControl* rateSliderValueCntrl() const { return rateSliderValueCntrl_; }
  XTextControl* sourceBPMValueCntrl() const { return sourceBPMValueCntrl_; }
  XTextControl* destBPMValueCntrl() const { return destBPMValueCntrl_; }
  XTextControl* destFrameLength() const { return destFrameLength_; }
  XTextControl* destTimeLength() const { return destTimeLength_; }
  QSpinBox* destBPMStepper() const { return destBPMStepper_; }
  XToggleButton* overlapButton(uint32_t overlap) const { return overlapButtons_.button(overlap); }

protected:
  ~XBREVEffectAUTimeStretcherGUI() override = default;
  bool hasMeters() const override { return false; }

private:
  QPointer<XSlider> rateSlider_;
  QPointer<XTextControl> rateSliderValueCntrl_, sourceBPMValueCntrl_, destBPMValueCntrl_;
  QPointer<XTextControl> destFrameLength_, destTimeLength_;
  QPointer<QLabel> rateSliderValueText_, sourceBPMValueText_, sourceFrameLength_, sourceTimeLength_;
  QPointer<QLabel> destFrameLengthText_, destTimeLengthText_;
  QPointer<QLineEdit> destBPMValueText_;
  QPointer<QSpinBox> destBPMStepper_;
  XBREVEffectOverlapButtons overlapButtons_;
  float rateValue_ = 1.0f;
  uint32_t overlap_ = 32;
  bool ready_ = false;
};
