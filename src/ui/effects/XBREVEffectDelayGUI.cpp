/*
 * Connects the knobs and tempo field of one panel to a delay effect, in both directions. Building
 * creates and connects the controls, awakening gives them their ranges, and a sync copies the
 * effect's values into the knobs and then derives the texts from the knobs. Going the other way, a
 * knob action looks up the bound effect afresh and writes one parameter, or does nothing when
 * there is no effect.
 */
#include "ui/effects/XBREVEffectDelayGUI.h"

#include <QGridLayout>
#include <cmath>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectDelayGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  line_.build(grid, 0, QString());
  XSliderTextField* field = nullptr;
  efxBalanceControl_ = knobs::addKnob(grid, 0, 1, QStringLiteral("Mix"), QStringLiteral("efxBalanceControl"), &field);
  efxBalanceControlValue_ = field;
  connectLineKnobs();
  knobs::connect<XBREVEffectDelayGUI>(efxBalanceControl_, weakSelf(), &XBREVEffectDelayGUI::efxBalanceControl);
}

// Needs the knobs that line_.build() creates, so it runs after it. The actions get a weak
// reference to the panel, so a knob does not keep its own panel alive.
void XBREVEffectDelayGUI::connectLineKnobs() {
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  knobs::connect<XBREVEffectDelayGUI>(line_.delayTimeControl, self, &XBREVEffectDelayGUI::delayTimeControl);
  knobs::connect<XBREVEffectDelayGUI>(line_.feedbackLevelControl, self, &XBREVEffectDelayGUI::feedbackLevelControl);
  knobs::connect<XBREVEffectDelayGUI>(line_.feedbackHFDumpControl, self, &XBREVEffectDelayGUI::feedbackHFDumpControl);
}

void XBREVEffectDelayGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base method may run again, but the knobs are prepared once. This class needs its own flag
  // because the early return in the base method does not stop this one.
  if (knobsReady_) return;
  knobsReady_ = true;
  // This step gives the time knob its table of 10 to 2000 ms. setKnobs() and delayTimeControl()
  // count on it, as both treat the knob's table value as milliseconds.
  line_.prepare(this);
  knobs::prepare(efxBalanceControl_, efxBalanceControlValue_, 2);
}

Ref<XBREVEffectDelay> XBREVEffectDelayGUI::dspEffect() const { return refCast<XBREVEffectDelay>(audioGenerator()); }

bool XBREVEffectDelayGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectDelay*>(object) != nullptr;
}

void XBREVEffectDelayGUI::syncGUIsToAudioEffect() { syncGUIsToAudioEffect(dspEffect()); }

void XBREVEffectDelayGUI::syncGUIsToAudioEffect(const Ref<XBREVEffectDelay>& effect) {
  // The qualified name with no argument reaches the base version. An unqualified call would go to
  // the override above, which calls this overload again without end.
  XBREVEffectGUI::syncGUIsToAudioEffect();
  if (!effect) return;
  line_.setKnobs(*effect, 0);
  if (efxBalanceControl_) efxBalanceControl_->setNormalizedValue(effect->efxBalance());
  // The texts are read back from the knobs, so they follow both knob updates.
  line_.showTexts();
  knobs::show(efxBalanceControlValue_, efxBalanceControl_, "%0.2f", knobs::kNormalized);
}

void XBREVEffectDelayGUI::delayTimeControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> e = dspEffect(); e && sender) e->setDelayTimeAsMSecs(sender->tableValue());
}

void XBREVEffectDelayGUI::feedbackLevelControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> e = dspEffect(); e && sender) e->setDelayFeedbackGain(sender->normalizedValue());
}

void XBREVEffectDelayGUI::feedbackHFDumpControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> e = dspEffect(); e && sender) e->setDelayFeedbackHFDump(sender->normalizedValue());
}

void XBREVEffectDelayGUI::efxBalanceControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> e = dspEffect(); e && sender)
    e->setEfxBalance(static_cast<float>(sender->normalizedValue()));
}

int64_t XBREVEffectDelayGUI::textControlType(XTextControl*) { return XTextControl::kFloatType; }

void XBREVEffectDelayGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  // Text from a field other than the tempo field is ignored.
  if (!field || field != line_.bpmValue.data()) return;
  Ref<XBREVEffectDelay> effect = dspEffect();
  double bpm = 0.0;
  // "120" goes to the effect, while "0", "300" or "abc" changes nothing there and a sync rewrites
  // the field from the time knob.
  if (effect && XBREVEffectDelayLineControls::acceptsTempo(stringValue, bpm))
    effect->setDelayTimeAsBPM(bpm);
  else
    syncGUIsToAudioEffect();
}
