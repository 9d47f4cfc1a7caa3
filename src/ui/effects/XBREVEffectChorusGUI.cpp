/*
 * Connects four knobs to the chorus effect in both directions. A turned knob calls its handler,
 * which sends the new value to the effect, and syncGUIsToAudioEffect sets knobs and value fields
 * from the effect. Delay and rate travel as table values in their own units, depth and mix as
 * normalized knob positions; setter, getter and handler of a knob must use the same form.
 * buildOwnControls has to run before awakeFromNib, which installs the two tables.
 */
#include "ui/effects/XBREVEffectChorusGUI.h"

#include <QGridLayout>
#include <cmath>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectChorusGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  // One variable receives the value field of each addKnob call in turn, so it has to be copied to
  // its member before the next call overwrites it.
  XSliderTextField* field = nullptr;
  delayControl_ = knobs::addKnob(grid, 0, 0, QStringLiteral("Delay"), QStringLiteral("delayControl"), &field);
  delayControlValue_ = field;
  lfoDepthControl_ = knobs::addKnob(grid, 0, 1, QStringLiteral("Depth"), QStringLiteral("lfoDepthControl"), &field);
  lfoDepthControlValue_ = field;
  lfoRateControl_ = knobs::addKnob(grid, 0, 2, QStringLiteral("Rate"), QStringLiteral("lfoRateControl"), &field);
  lfoRateControlValue_ = field;
  efxBalanceControl_ = knobs::addKnob(grid, 0, 3, QStringLiteral("Mix"), QStringLiteral("efxBalanceControl"), &field);
  efxBalanceControlValue_ = field;
  grid->setRowStretch(3, 1);
  // The knobs get a weak reference to the panel, so that the connections do not keep it alive.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  knobs::connect<XBREVEffectChorusGUI>(delayControl_, self, &XBREVEffectChorusGUI::delayControl);
  knobs::connect<XBREVEffectChorusGUI>(lfoDepthControl_, self, &XBREVEffectChorusGUI::lfoDepthControl);
  knobs::connect<XBREVEffectChorusGUI>(lfoRateControl_, self, &XBREVEffectChorusGUI::lfoRateControl);
  knobs::connect<XBREVEffectChorusGUI>(efxBalanceControl_, self, &XBREVEffectChorusGUI::efxBalanceControl);
}

// The base class runs on each call, the knob setup only once. Unlike a refresh, this sets no
// values from the effect.
void XBREVEffectChorusGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  if (knobsReady_) return;
  knobsReady_ = true;
  knobs::prepare(delayControl_, delayControlValue_, 1);
  knobs::prepare(lfoDepthControl_, lfoDepthControlValue_, 2);
  knobs::prepare(lfoRateControl_, lfoRateControlValue_, 2);
  knobs::prepare(efxBalanceControl_, efxBalanceControlValue_, 2);
  // Only delay and rate get a table. It has to be in place before a refresh calls setTableValue on
  // these knobs, or a handler reads tableValue from them.
  if (delayControl_) delayControl_->setTable(kDelayTable, 2);
  if (lfoRateControl_) lfoRateControl_->setTable(kRateTable, 2);
}

// Can be empty; the refresh and the four handlers test it before use.
Ref<XBREVEffectChorus> XBREVEffectChorusGUI::dspEffect() const { return refCast<XBREVEffectChorus>(audioGenerator()); }

// False for a null object as well as for another class of effect.
bool XBREVEffectChorusGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectChorus*>(object) != nullptr;
}

// Does nothing beyond the base refresh while no chorus is bound, so the knobs then keep their last
// positions.
void XBREVEffectChorusGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectChorus> effect = dspEffect();
  if (!effect) return;
  if (delayControl_) delayControl_->setTableValue(effect->delayTimeAsMSecs());
  if (lfoRateControl_) lfoRateControl_->setTableValue(effect->lfoRate());
  if (lfoDepthControl_) lfoDepthControl_->setNormalizedValue(effect->lfoDepth());
  if (efxBalanceControl_) efxBalanceControl_->setNormalizedValue(effect->efxBalance());
  // The fields are written after the knobs, because show is handed the knob and not the effect's
  // value. Delay is formatted as a whole number and the others with two decimals, so a depth of
  // 0.256 reads 0.26.
  knobs::show(delayControlValue_, delayControl_, "%d", knobs::kTruncatedTable);
  knobs::show(lfoRateControlValue_, lfoRateControl_, "%0.2f", knobs::kTable);
  knobs::show(lfoDepthControlValue_, lfoDepthControl_, "%0.2f", knobs::kNormalized);
  knobs::show(efxBalanceControlValue_, efxBalanceControl_, "%0.2f", knobs::kNormalized);
}

// Sends the table value, in milliseconds, not the knob position. A value that is not finite is
// dropped here, before it can reach the effect; the other three handlers apply the same test.
void XBREVEffectChorusGUI::delayControl(XCircularSlider* sender) {
  Ref<XBREVEffectChorus> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->tableValue())) effect->setDelayTimeAsMSecs(sender->tableValue());
}

// Depth has no table, so the knob position itself is the value sent.
void XBREVEffectChorusGUI::lfoDepthControl(XCircularSlider* sender) {
  Ref<XBREVEffectChorus> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->normalizedValue())) effect->setLfoDepth(sender->normalizedValue());
}

// Reads through the rate table, the counterpart of setTableValue in the refresh.
void XBREVEffectChorusGUI::lfoRateControl(XCircularSlider* sender) {
  Ref<XBREVEffectChorus> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->tableValue())) effect->setLfoRate(sender->tableValue());
}

// The mix is the normalized position, narrowed to float for the setter. No clipping is done here.
void XBREVEffectChorusGUI::efxBalanceControl(XCircularSlider* sender) {
  Ref<XBREVEffectChorus> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->normalizedValue()))
    effect->setEfxBalance(static_cast<float>(sender->normalizedValue()));
}
