#pragma once
// The panel of one band of the "Parametric EQ": gain, frequency and Q knobs
// with their value fields and the band title. The bank panel binds six of
// them to the same effect; each redraws itself on the effect's messages.
//
// Main thread only.

#include <QLabel>
#include <QPointer>

#include "effects/XBREVEffectParametricFilterBank.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class XBREVEffectParametricFilterGUI : public XBREVEffectGUI {
public:
  // Knob positions 0, 1/6 ... 1 of the frequency knob, in Hz.
  static constexpr double kFreqTable[7] = {20.0, 200.0, 1000.0, 2000.0, 4000.0, 10000.0, 16000.0};
  static constexpr double kGainRangeDB = 18.0;
  static constexpr double kQMin = 0.5, kQMax = 15.0;

  XBREVEffectParametricFilterGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectParametricFilterBank> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;

  void setBankID(uint32_t index);
  uint32_t bankID() const noexcept { return bankID_; }

  void gainControl(XCircularSlider* sender);
  void freqControl(XCircularSlider* sender);
  void qControl(XCircularSlider* sender);

  XImageCircularSlider* gainControl() const { return gainControl_; }
  XImageCircularSlider* freqControl() const { return freqControl_; }
  XImageCircularSlider* qControl() const { return qControl_; }
  XSliderTextField* gainControlValue() const { return gainControlValue_; }
  XSliderTextField* freqControlValue() const { return freqControlValue_; }
  XSliderTextField* qControlValue() const { return qControlValue_; }
  QLabel* bandIDText() const { return bandIDText_; }

protected:
  ~XBREVEffectParametricFilterGUI() override = default;
  bool hasMeters() const override { return false; }

private:
  void setBand(double value, void (XBREVEffectParametricFilterBank::*setter)(uint32_t, double));

  uint32_t bankID_ = 0;
  QPointer<XImageCircularSlider> gainControl_, freqControl_, qControl_;
  QPointer<XSliderTextField> gainControlValue_, freqControlValue_, qControlValue_;
  QPointer<QLabel> bandIDText_;
  bool knobsReady_ = false;
};
