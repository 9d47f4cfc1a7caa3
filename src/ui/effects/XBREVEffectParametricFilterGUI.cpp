/*
 * Edits one equalizer band: knob moves become setter calls on the shared effect, and a sync writes
 * the effect's values back to knobs and fields. bankID_ selects the band in both directions, so it
 * has to be set before either is meaningful for a band other than the first. Gain and Q travel as
 * normalized knob positions, while frequency travels in Hz through the knob's table. The controls
 * are built first and awakened second.
 */
#include "ui/effects/XBREVEffectParametricFilterGUI.h"

#include <QGridLayout>
#include <cmath>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectParametricFilterGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(2);
  bandIDText_ = new QLabel(parent);
  bandIDText_->setObjectName(QStringLiteral("bandIDText"));
  grid->addWidget(bandIDText_, 0, 0, Qt::AlignHCenter);
  XSliderTextField* field = nullptr;
  auto* holder = new QWidget(parent);
  auto* holderGrid = new QGridLayout(holder);
  holderGrid->setContentsMargins(0, 0, 0, 0);
  holderGrid->setVerticalSpacing(2);
  grid->addWidget(holder, 1, 0);
  gainControl_ = knobs::addKnob(holderGrid, 0, 0, QStringLiteral("Gain"), QStringLiteral("gainControl"), &field);
  // addKnob hands the value field back through its last argument, so the shared local is stored
  // before the next call overwrites it.
  gainControlValue_ = field;
  freqControl_ = knobs::addKnob(holderGrid, 1, 0, QStringLiteral("Freq"), QStringLiteral("freqControl"), &field);
  freqControlValue_ = field;
  qControl_ = knobs::addKnob(holderGrid, 2, 0, QStringLiteral("Q"), QStringLiteral("qControl"), &field);
  qControlValue_ = field;
  gainControl_->setMinValue(-kGainRangeDB);
  gainControl_->setMaxValue(kGainRangeDB);
  qControl_->setMinValue(kQMin);
  qControl_->setMaxValue(kQMax);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // gainControl names both this action and a getter without arguments; the member pointer passed
  // here is the action. The panel goes in as a weak reference, so a knob does not keep it alive.
  knobs::connect<XBREVEffectParametricFilterGUI>(gainControl_, self, &XBREVEffectParametricFilterGUI::gainControl);
  knobs::connect<XBREVEffectParametricFilterGUI>(freqControl_, self, &XBREVEffectParametricFilterGUI::freqControl);
  knobs::connect<XBREVEffectParametricFilterGUI>(qControl_, self, &XBREVEffectParametricFilterGUI::qControl);
}

void XBREVEffectParametricFilterGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base runs on each call, the knob setup below only on the first.
  if (knobsReady_) return;
  knobsReady_ = true;
  knobs::prepare(gainControl_, gainControlValue_, 1);
  knobs::prepare(freqControl_, freqControlValue_, 2);
  knobs::prepare(qControl_, qControlValue_, 2);
  // Seven evenly spaced entries give each step a sixth of the travel: position 0.5 is the fourth
  // entry, 2000 Hz.
  if (freqControl_) freqControl_->setTable(kFreqTable, 7);
}

Ref<XBREVEffectParametricFilterBank> XBREVEffectParametricFilterGUI::dspEffect() const {
  return refCast<XBREVEffectParametricFilterBank>(audioGenerator());
}

bool XBREVEffectParametricFilterGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectParametricFilterBank*>(object) != nullptr;
}

// The index counts from 0 and the title from 1, so index 0 reads "Band 1". The knobs are not
// redrawn here and show the new band's values at the next sync.
void XBREVEffectParametricFilterGUI::setBankID(uint32_t index) {
  bankID_ = index;
  if (bandIDText_) bandIDText_->setText(QString::asprintf("Band %d", static_cast<int>(index) + 1));
}

void XBREVEffectParametricFilterGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectParametricFilterBank> effect = dspEffect();
  if (!effect) return;
  const uint32_t b = bankID_;
  if (gainControl_) gainControl_->setNormalizedValue(effect->eqFilterGainNormalizedValue(b));
  if (freqControl_) freqControl_->setTableValue(effect->eqFilterFreqHzValue(b));
  if (qControl_) qControl_->setNormalizedValue(effect->eqFilterQNormalizedValue(b));
  if (gainControlValue_) gainControlValue_->setStringValue(QString::asprintf("%0.1f", effect->eqFilterGaindBValue(b)));
  if (qControlValue_) qControlValue_->setStringValue(QString::asprintf("%0.2f", effect->eqFilterQValue(b)));
  // The text is read back from the knob, so the knob must already hold the new frequency. The cast
  // cuts the fraction: 999.9 is shown as 999.
  if (freqControlValue_ && freqControl_)
    freqControlValue_->setStringValue(QString::asprintf("%d", static_cast<int>(freqControl_->tableValue())));
}

// A value that is not finite never reaches the filters: the panel redraws
// from the effect instead.
void XBREVEffectParametricFilterGUI::setBand(double value,
                                             void (XBREVEffectParametricFilterBank::*setter)(uint32_t, double)) {
  // The three knobs share this path; the member pointer chooses the setting and bankID_ the band.
  // Without an effect the move has no result.
  Ref<XBREVEffectParametricFilterBank> effect = dspEffect();
  if (!effect) return;
  if (std::isfinite(value))
    ((*effect).*setter)(bankID_, value);
  else
    syncGUIsToAudioEffect();
}

void XBREVEffectParametricFilterGUI::gainControl(XCircularSlider* sender) {
  if (sender) setBand(sender->normalizedValue(), &XBREVEffectParametricFilterBank::setEqFilterGainNormalizedValue);
}

void XBREVEffectParametricFilterGUI::freqControl(XCircularSlider* sender) {
  // Sends Hz, not the knob position, to match setTableValue in the sync.
  if (sender) setBand(sender->tableValue(), &XBREVEffectParametricFilterBank::setEqFilterFreqValue);
}

void XBREVEffectParametricFilterGUI::qControl(XCircularSlider* sender) {
  if (sender) setBand(sender->normalizedValue(), &XBREVEffectParametricFilterBank::setEqFilterQNormalizedValue);
}
