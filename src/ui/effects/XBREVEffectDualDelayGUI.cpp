/*
 * Edits two lines of one delay effect separately, with a shared balance knob. The index 0 or 1
 * ties everything together: it selects the control set in lines_, is captured by that set's knob
 * actions, and is passed to the effect as the line number. A sync goes the other way and refreshes
 * both lines, whichever one changed.
 */
#include "ui/effects/XBREVEffectDualDelayGUI.h"

#include <QGridLayout>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectDualDelayGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  // The object names end in 1 and 2, while the code counts the lines from 0.
  lines_[0].build(grid, 0, QStringLiteral("1"));
  lines_[1].build(grid, 1, QStringLiteral("2"));
  XSliderTextField* field = nullptr;
  efxBalanceControl_ = knobs::addKnob(grid, 0, 2, QStringLiteral("Mix"), QStringLiteral("efxBalanceControl"), &field);
  efxBalanceControlValue_ = field;
  connectLine(0);
  connectLine(1);
  knobs::connect<XBREVEffectDualDelayGUI>(efxBalanceControl_, weakSelf(), &XBREVEffectDualDelayGUI::efxBalanceControl);
}

// Each knob of a line writes that line alone.
void XBREVEffectDualDelayGUI::connectLine(uint32_t index) {
  // The actions outlive this call, so they capture the index and the weak panel reference by
  // value. Capturing by reference would leave them with dangling locals.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // The setter is a plain function pointer, so the lambdas passed below must not capture anything;
  // the effect, line and knob reach them as arguments.
  auto bind = [self, index](XCircularSlider* knob, void (*set)(XBREVEffectDelay&, uint32_t, const XCircularSlider&)) {
    if (!knob) return;
    knob->setAction([self, index, set](XCircularSlider* sender) {
      auto me = refCast<XBREVEffectDualDelayGUI>(self.lock());
      // If the panel is gone or has no effect, e is null and the knob movement is dropped.
      if (Ref<XBREVEffectDelay> e = me ? me->dspEffect() : Ref<XBREVEffectDelay>(); e && sender)
        set(*e, index, *sender);
    });
  };
  XBREVEffectDelayLineControls& l = lines_[index];
  bind(l.delayTimeControl,
       [](XBREVEffectDelay& e, uint32_t i, const XCircularSlider& k) { e.setDelayTimeAsMSecs(i, k.tableValue()); });
  bind(l.feedbackLevelControl, [](XBREVEffectDelay& e, uint32_t i, const XCircularSlider& k) {
    e.setDelayFeedbackGain(i, k.normalizedValue());
  });
  bind(l.feedbackHFDumpControl, [](XBREVEffectDelay& e, uint32_t i, const XCircularSlider& k) {
    e.setDelayFeedbackHFDump(i, k.normalizedValue());
  });
}

void XBREVEffectDualDelayGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The tables, formats and tempo delegates are set up once, even if awakening is repeated.
  if (knobsReady_) return;
  knobsReady_ = true;
  lines_[0].prepare(this);
  lines_[1].prepare(this);
  knobs::prepare(efxBalanceControl_, efxBalanceControlValue_, 2);
}

Ref<XBREVEffectDelay> XBREVEffectDualDelayGUI::dspEffect() const { return refCast<XBREVEffectDelay>(audioGenerator()); }

bool XBREVEffectDualDelayGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectDelay*>(object) != nullptr;
}

void XBREVEffectDualDelayGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectDelay> effect = dspEffect();
  // Without an effect the knobs and texts keep what they last showed; the common buttons were
  // already refreshed above.
  if (!effect) return;
  if (efxBalanceControl_) efxBalanceControl_->setNormalizedValue(effect->efxBalance());
  lines_[0].setKnobs(*effect, 0);
  lines_[1].setKnobs(*effect, 1);
  // Both lines' knobs are set by now, which matters because showTexts() reads the knobs.
  lines_[0].showTexts();
  lines_[1].showTexts();
  knobs::show(efxBalanceControlValue_, efxBalanceControl_, "%0.2f", knobs::kNormalized);
}

void XBREVEffectDualDelayGUI::efxBalanceControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> e = dspEffect(); e && sender)
    e->setEfxBalance(static_cast<float>(sender->normalizedValue()));
}

int64_t XBREVEffectDualDelayGUI::textControlType(XTextControl*) { return XTextControl::kFloatType; }

void XBREVEffectDualDelayGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  if (!field) return;
  for (uint32_t i = 0; i < 2; ++i) {
    // The field's identity tells which line was typed into: "90" in the right field gives i = 1
    // and leaves the first line's delay alone.
    if (field != lines_[i].bpmValue.data()) continue;
    Ref<XBREVEffectDelay> effect = dspEffect();
    double bpm = 0.0;
    if (effect && XBREVEffectDelayLineControls::acceptsTempo(stringValue, bpm))
      effect->setDelayTimeAsBPM(i, bpm);
    else
      syncGUIsToAudioEffect();
    // A field belongs to one line, so the search ends here after either outcome.
    return;
  }
}
