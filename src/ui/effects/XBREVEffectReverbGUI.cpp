/*
 * Connects four knobs to a reverb effect's pre-delay, absorption, decay time and mix. Each knob
 * action goes through setFraction, which checks the position and hands it to the matching setter.
 * The sync runs the other way: it sets the knobs from the effect and then derives the texts from
 * the knobs. Values cross between panel and effect as normalized positions, and only the pre-delay
 * text is scaled to a time.
 */
#include "ui/effects/XBREVEffectReverbGUI.h"

#include <QGridLayout>
#include <cmath>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectReverbGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  XSliderTextField* field = nullptr;
  preDelayControl_ = knobs::addKnob(grid, 0, 0, QStringLiteral("Pre-Delay"), QStringLiteral("preDelayControl"), &field);
  // The same local receives the field of each knob in turn, so it is saved before the next addKnob
  // call replaces it.
  preDelayControlValue_ = field;
  absorptionControl_ =
      knobs::addKnob(grid, 0, 1, QStringLiteral("Absorption"), QStringLiteral("absorptionControl"), &field);
  absorptionControlValue_ = field;
  timeControl_ = knobs::addKnob(grid, 0, 2, QStringLiteral("Time"), QStringLiteral("timeControl"), &field);
  timeControlValue_ = field;
  efxBalanceControl_ = knobs::addKnob(grid, 0, 3, QStringLiteral("Mix"), QStringLiteral("efxBalanceControl"), &field);
  efxBalanceControlValue_ = field;
  // The knobs get a weak reference to the panel and so do not prolong its life.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  knobs::connect<XBREVEffectReverbGUI>(preDelayControl_, self, &XBREVEffectReverbGUI::preDelayControl);
  knobs::connect<XBREVEffectReverbGUI>(absorptionControl_, self, &XBREVEffectReverbGUI::absorptionControl);
  knobs::connect<XBREVEffectReverbGUI>(timeControl_, self, &XBREVEffectReverbGUI::timeControl);
  knobs::connect<XBREVEffectReverbGUI>(efxBalanceControl_, self, &XBREVEffectReverbGUI::efxBalanceControl);
}

void XBREVEffectReverbGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // Later calls still reach the base but leave the prepared knobs alone.
  if (knobsReady_) return;
  knobsReady_ = true;
  knobs::prepare(preDelayControl_, preDelayControlValue_, 1);
  knobs::prepare(absorptionControl_, absorptionControlValue_, 2);
  knobs::prepare(timeControl_, timeControlValue_, 2);
  knobs::prepare(efxBalanceControl_, efxBalanceControlValue_, 2);
  if (preDelayControl_) preDelayControl_->setTable(kPreDelayTable, 2);
}

Ref<XBREVEffectReverb> XBREVEffectReverbGUI::dspEffect() const { return refCast<XBREVEffectReverb>(audioGenerator()); }

// False for null as well as for other effect types.
bool XBREVEffectReverbGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectReverb*>(object) != nullptr;
}

void XBREVEffectReverbGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectReverb> effect = dspEffect();
  // With no reverb bound, knobs and texts stay as they are.
  if (!effect) return;
  if (timeControl_) timeControl_->setNormalizedValue(effect->decayTime());
  if (absorptionControl_) absorptionControl_->setNormalizedValue(effect->hfDump());
  if (efxBalanceControl_) efxBalanceControl_->setNormalizedValue(effect->efxBalance());
  if (preDelayControl_) preDelayControl_->setNormalizedValue(effect->preDelayTime());
  // These texts are read from the knobs, so they come after the four setNormalizedValue calls; in
  // the reverse order they would show the previous setting.
  knobs::show(timeControlValue_, timeControl_, "%0.2f", knobs::kNormalized);
  knobs::show(absorptionControlValue_, absorptionControl_, "%0.2f", knobs::kNormalized);
  knobs::show(efxBalanceControlValue_, efxBalanceControl_, "%0.2f", knobs::kNormalized);
  // The position is scaled by the effect's maximum, cut to a whole number and padded to two
  // digits: at 0.5 with a maximum of 15, 7.5 is shown as "07".
  if (preDelayControlValue_ && preDelayControl_)
    preDelayControlValue_->setStringValue(
        QString::asprintf("%02d", static_cast<int>(preDelayControl_->normalizedValue() * effect->maxPreDelayTime())));
}

// The setter is a plain function pointer, which the lambdas below convert to only because they
// capture nothing. A position that is not finite is dropped and the effect keeps its setting.
void XBREVEffectReverbGUI::setFraction(XCircularSlider* sender, void (*set)(XBREVEffectReverb&, float)) {
  Ref<XBREVEffectReverb> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->normalizedValue()))
    set(*effect, static_cast<float>(sender->normalizedValue()));
}

void XBREVEffectReverbGUI::preDelayControl(XCircularSlider* sender) {
  // The cast discards the setter's result, which this panel does not use.
  setFraction(sender, [](XBREVEffectReverb& e, float v) { (void)e.setPreDelayTime(v); });
}

void XBREVEffectReverbGUI::absorptionControl(XCircularSlider* sender) {
  // Absorption is the effect's hfDump, the same value the sync reads for this knob; the two places
  // have to stay paired.
  setFraction(sender, [](XBREVEffectReverb& e, float v) { e.setHfDump(v); });
}

void XBREVEffectReverbGUI::timeControl(XCircularSlider* sender) {
  setFraction(sender, [](XBREVEffectReverb& e, float v) { e.setDecayTime(v); });
}

void XBREVEffectReverbGUI::efxBalanceControl(XCircularSlider* sender) {
  setFraction(sender, [](XBREVEffectReverb& e, float v) { e.setEfxBalance(v); });
}
