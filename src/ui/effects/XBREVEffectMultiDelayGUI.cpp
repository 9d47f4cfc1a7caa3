/*
 * Runs the panel of a four-tap delay: a balance knob of its own, and four tap controllers whose
 * panels are each bound to one delay line of the same effect. The tap controllers are made in
 * awakeFromNib, which has to come before the binding, because a tap that does not exist yet is
 * passed over there.
 */
#include "ui/effects/XBREVEffectMultiDelayGUI.h"

#include <QGridLayout>

#include "ui/effects/XBREVEffectKnobColumn.h"
#include "ui/effects/XBREVEffectMultiDelayGUIControllers.h"

namespace knobs = XBREVEffectKnobColumn;

// The constructor and destructor are defined here, where the class held by banks_ is complete; the
// header only declares its name.
XBREVEffectMultiDelayGUI::XBREVEffectMultiDelayGUI() = default;

XBREVEffectMultiDelayGUI::~XBREVEffectMultiDelayGUI() = default;

void XBREVEffectMultiDelayGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  XSliderTextField* field = nullptr;
  efxBalanceControl_ = knobs::addKnob(grid, 0, 0, QStringLiteral("Mix"), QStringLiteral("efxBalanceControl"), &field);
  efxBalanceControlValue_ = field;
  // The knob's column fills grid rows 0 to 2, so the stretch in row 3 keeps it at the top.
  grid->setRowStretch(3, 1);
  knobs::connect<XBREVEffectMultiDelayGUI>(efxBalanceControl_, weakSelf(),
                                           &XBREVEffectMultiDelayGUI::efxBalanceControl);
}

void XBREVEffectMultiDelayGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  for (int n = 0; n < kTaps; ++n) {
    // A second call keeps the taps already made, along with their bindings.
    if (banks_[n]) continue;
    banks_[n] = makeRef<XBREVEffectSingleDelayGUIController>();
    // Loading the view is what creates the tap's panel; before it DSPEffectGUI() is null and the
    // delay ID could not be set.
    banks_[n]->view();
    if (XBREVEffectSingleDelayGUI* tap = banks_[n]->DSPEffectGUI()) tap->setDelayID(static_cast<uint32_t>(n));
    if (n == 0) knobs::prepare(efxBalanceControl_, efxBalanceControlValue_, 2);
  }
}

Ref<XBREVEffectMultiDelay> XBREVEffectMultiDelayGUI::dspEffect() const {
  return refCast<XBREVEffectMultiDelay>(audioGenerator());
}

bool XBREVEffectMultiDelayGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectMultiDelay*>(object) != nullptr;
}

void XBREVEffectMultiDelayGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XBREVEffectGUI::setAudioGenerator(source);
  // When the base refuses the source, the bound generator differs from it, and the taps stay on
  // their present lines.
  if (audioGenerator().get() != source.get()) return;
  Ref<XBREVEffectMultiDelay> effect = dspEffect();
  for (int n = 0; n < kTaps; ++n) {
    XBREVEffectSingleDelayGUI* tap = banks_[n] ? banks_[n]->DSPEffectGUI() : nullptr;
    if (!tap) continue;
    XBREVEffectDelay* line = effect ? effect->delayByIndex(static_cast<uint32_t>(n)) : nullptr;
    // With no effect, or no line at this index, the tap is unbound and not left on its former
    // line.
    tap->setAudioGenerator(line ? Ref<XAudioGenerator>::retain(line) : Ref<XAudioGenerator>());
  }
  syncGUIsToAudioEffect();
}

void XBREVEffectMultiDelayGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectMultiDelay> effect = dspEffect();
  if (!effect) return;
  if (efxBalanceControl_) efxBalanceControl_->setNormalizedValue(effect->efxBalance());
  // The field shows the knob's position, so the knob is set first.
  knobs::show(efxBalanceControlValue_, efxBalanceControl_, "%0.2f", knobs::kNormalized);
}

void XBREVEffectMultiDelayGUI::efxBalanceControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectMultiDelay> e = dspEffect(); e && sender)
    e->setEfxBalance(static_cast<float>(sender->normalizedValue()));
}

XBREVEffectSingleDelayGUIController* XBREVEffectMultiDelayGUI::bankGUI(int n) const {
  return n >= 1 && n <= kTaps ? banks_[n - 1].get() : nullptr;
}
