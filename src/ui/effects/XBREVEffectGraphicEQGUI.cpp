/*
 * Shows a seven-band equaliser as two blocks of sliders with dB fields. A moved slider is read
 * through its gain table and sent to the effect as one gain of one channel; the synchronisation
 * carries the effect's gains back to the sliders and from them to the fields. Bands count from 1
 * in the object names and public methods, but from 0 in the arrays and in the effect.
 */
#include "ui/effects/XBREVEffectGraphicEQGUI.h"

#include <QGridLayout>
#include <QLabel>
#include <cmath>

namespace {
// The bands' centres at 44.1 kHz, as labels.
const char* const kBandLabels[XBREVEffectGraphicEQGUI::kBands] = {"60", "150", "400", "1k", "2.4k", "6k", "15k"};
}  // namespace

void XBREVEffectGraphicEQGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(4);
  buildColumn(parent, grid, 0);
  // Grid column 7 holds no widget; its minimum width is the gap between the two channels.
  grid->setColumnMinimumWidth(kBands, 12);
  buildColumn(parent, grid, 1);
}

// Channel 0 in grid columns 0 to 6, channel 1 in columns 8 to 14.
void XBREVEffectGraphicEQGUI::buildColumn(QWidget* parent, QGridLayout* grid, uint32_t channel) {
  const QString side = channel == 0 ? QStringLiteral("L") : QStringLiteral("R");
  const int first = channel == 0 ? 0 : kBands + 1;
  auto* title = new QLabel(channel == 0 ? QStringLiteral("Left") : QStringLiteral("Right"), parent);
  grid->addWidget(title, 0, first, 1, kBands, Qt::AlignHCenter);
  // The actions hold the panel weakly: its own sliders do not keep it alive, and a slider that
  // outlives it does nothing.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  for (int b = 0; b < kBands; ++b) {
    auto* slider = new XSlider(Qt::Vertical, parent);
    slider->setObjectName(QStringLiteral("band%1Slider%2").arg(b + 1).arg(side));
    slider->setFixedSize(22, 140);
    auto* value = new XSliderTextField(parent);
    value->setObjectName(QStringLiteral("band%1SliderValue%2").arg(b + 1).arg(side));
    value->setFixedWidth(40);
    auto* label = new QLabel(QString::fromLatin1(kBandLabels[b]), parent);
    // "Left 1k": the channel's title and the band's label.
    slider->setAccessibleName(title->text() + QLatin1Char(' ') + label->text());
    grid->addWidget(slider, 1, first + b, Qt::AlignHCenter);
    grid->addWidget(value, 2, first + b, Qt::AlignHCenter);
    grid->addWidget(label, 3, first + b, Qt::AlignHCenter);
    sliders_[channel][b] = slider;
    values_[channel][b] = value;
    // b + 1 turns the loop index into the band number that bandSlider expects: the last slider, b
    // = 6, calls it with 7, which sets the effect's band 6.
    slider->setAction([self, channel, b](XSlider* sender) {
      if (auto me = refCast<XBREVEffectGraphicEQGUI>(self.lock())) me->bandSlider(channel, b + 1, sender);
    });
  }
}

void XBREVEffectGraphicEQGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base's part runs on every call, the sliders' set-up only on the first.
  if (slidersReady_) return;
  slidersReady_ = true;
  for (uint32_t c = 0; c < 2; ++c)
    for (int b = 0; b < kBands; ++b) setupSliderControl(sliders_[c][b], values_[c][b]);
}

// The field is bound to its slider as well, so a typed gain moves it.
void XBREVEffectGraphicEQGUI::setupSliderControl(XSlider* slider, XSliderTextField* value) {
  if (slider) {
    slider->setTable(kGainTable, 3);
    slider->setTextControlType(2);
  }
  if (!value) return;
  value->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
  if (slider) {
    value->setTextControlDelegate(slider);
    value->setSlider(slider);
  }
}

// Hides the base's dspEffect, which is not virtual, so a call through an XBREVEffectGUI reference
// gets the base type. Null when no equaliser is bound.
Ref<XBREVEffectGraphicEQ> XBREVEffectGraphicEQGUI::dspEffect() const {
  return refCast<XBREVEffectGraphicEQ>(audioGenerator());
}

bool XBREVEffectGraphicEQGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectGraphicEQ*>(object) != nullptr;
}

void XBREVEffectGraphicEQGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectGraphicEQ> effect = dspEffect();
  // With no effect bound, the sliders and fields keep what they last showed.
  if (!effect) return;
  for (uint32_t c = 0; c < 2; ++c) {
    for (int b = 0; b < kBands; ++b)
      if (sliders_[c][b]) sliders_[c][b]->setTableValue(effect->eqGain(c, static_cast<uint32_t>(b)));
    // The fields come after the sliders because their text is read from the slider's table value,
    // not from the effect.
    for (int b = 0; b < kBands; ++b)
      if (values_[c][b] && sliders_[c][b])
        values_[c][b]->setStringValue(QString::asprintf("%0.1f", sliders_[c][b]->tableValue()));
  }
}

void XBREVEffectGraphicEQGUI::bandSlider(uint32_t channel, int band, XSlider* sender) {
  Ref<XBREVEffectGraphicEQ> effect = dspEffect();
  if (!effect || !sender || band < 1 || band > kBands) return;
  const double dB = sender->tableValue();
  // A NaN or infinite reading never reaches the effect; the controls are rewritten from the gains
  // it already has.
  if (std::isfinite(dB))
    effect->setEqGain(channel, static_cast<uint32_t>(band - 1), static_cast<float>(dB));
  else
    syncGUIsToAudioEffect();
}

// The range test comes before the lookup, so a wrong channel or band gives null. Channel 1, band 7
// reads sliders_[1][6].
XSlider* XBREVEffectGraphicEQGUI::bandSlider(uint32_t channel, int band) const {
  return channel < 2 && band >= 1 && band <= kBands ? sliders_[channel][band - 1].data() : nullptr;
}

XSliderTextField* XBREVEffectGraphicEQGUI::bandSliderValue(uint32_t channel, int band) const {
  return channel < 2 && band >= 1 && band <= kBands ? values_[channel][band - 1].data() : nullptr;
}
