#pragma once
// The panel of the "Graphical EQ": a column of seven band sliders (−18 to
// +18 dB) with their dB fields per channel, left and right, and the meters.
// A gain typed into a field moves its slider and sets the band.
//
// Main thread only.

#include <QPointer>

#include "effects/XBREVEffectGraphicEQ.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/effects/XBREVEffectGUI.h"

class QGridLayout;

class XBREVEffectGraphicEQGUI : public XBREVEffectGUI {
public:
  static constexpr int kBands = 7;
  static constexpr double kGainTable[3] = {-18.0, 0.0, 18.0};

  XBREVEffectGraphicEQGUI() = default;

  // The left column, then the right one.
  void buildOwnControls(QWidget* parent) override;
  void awakeFromNib() override;
  Ref<XBREVEffectGraphicEQ> dspEffect() const;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void syncGUIsToAudioEffect() override;
  void setupSliderControl(XSlider* slider, XSliderTextField* value);

  // Band 1 to 7 of channel 0 (left) or 1 (right).
  void bandSlider(uint32_t channel, int band, XSlider* sender);
  XSlider* bandSlider(uint32_t channel, int band) const;
  XSliderTextField* bandSliderValue(uint32_t channel, int band) const;

protected:
  ~XBREVEffectGraphicEQGUI() override = default;

private:
  void buildColumn(QWidget* parent, QGridLayout* grid, uint32_t channel);

  QPointer<XSlider> sliders_[2][kBands];
  QPointer<XSliderTextField> values_[2][kBands];
  bool slidersReady_ = false;
};
