#pragma once
// The panel of one tap of the "MultiTap Delay": the delay panel's delay,
// feedback, damping and tempo controls for every line of the tap, its
// title, and the tap's output gain and pan knobs.
//
// Main thread only.

#include <QLabel>
#include <QPointer>

#include "ui/effects/XBREVEffectDelayGUI.h"

class XBREVEffectSingleDelayGUI : public XBREVEffectDelayGUI {
public:
  static constexpr double kMaxGain = 2.0;

  XBREVEffectSingleDelayGUI() = default;

  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  // The delay panel's refresh from the tap, then its pan and gain.
  void syncGUIsToAudioEffect(const Ref<XBREVEffectDelay>& tap) override;
  using XBREVEffectDelayGUI::syncGUIsToAudioEffect;

  void setDelayID(uint32_t index);
  uint32_t delayID() const noexcept { return delayID_; }

  void gainKnob(XCircularSlider* sender);

  XImageCircularSlider* gainKnob() const { return gainKnob_; }
  XSliderTextField* gainKnobValue() const { return gainKnobValue_; }
  QLabel* delayLabel() const { return delayLabel_; }
  // How often the panel has redrawn itself from its tap.
  uint64_t refreshCount() const noexcept { return refreshCount_; }

protected:
  ~XBREVEffectSingleDelayGUI() override = default;

private:
  uint32_t delayID_ = 0;
  QPointer<XImageCircularSlider> gainKnob_;
  QPointer<XSliderTextField> gainKnobValue_;
  QPointer<QLabel> delayLabel_;
  uint64_t refreshCount_ = 0;
  bool gainReady_ = false;
};
