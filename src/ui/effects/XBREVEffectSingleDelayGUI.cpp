/*
 * Builds the panel of one delay tap by adding a title, a gain knob and a pan knob to the line
 * controls of the delay panel it derives from. The pan widgets are handed to the base class
 * through its setters, while gain is wired, styled and refreshed here. A refresh runs the base
 * part first, then sets pan and gain from the same tap.
 */
#include "ui/effects/XBREVEffectSingleDelayGUI.h"

#include <QGridLayout>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectSingleDelayGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(2);
  delayLabel_ = new QLabel(parent);
  delayLabel_->setObjectName(QStringLiteral("delayLabel"));
  auto* holder = new QWidget(parent);
  auto* knobGrid = new QGridLayout(holder);
  knobGrid->setContentsMargins(0, 0, 0, 0);
  knobGrid->setVerticalSpacing(2);
  grid->addWidget(delayLabel_, 0, 0, Qt::AlignHCenter);
  grid->addWidget(holder, 1, 0);
  line_.build(knobGrid, 0, QString());
  XSliderTextField* field = nullptr;
  gainKnob_ = knobs::addKnob(knobGrid, 0, 1, QStringLiteral("Gain"), QStringLiteral("gainKnob"), &field);
  gainKnobValue_ = field;
  gainKnob_->setMaxValue(kMaxGain);
  XImageCircularSlider* pan =
      knobs::addKnob(knobGrid, 1, 1, QStringLiteral("Pan"), QStringLiteral("panpotKnob"), &field);
  setPanpotKnob(pan);
  setPanpotKnobValue(field);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  connectLineKnobs();
  knobs::connect<XBREVEffectSingleDelayGUI>(gainKnob_, self, &XBREVEffectSingleDelayGUI::gainKnob);
}

void XBREVEffectSingleDelayGUI::awakeFromNib() {
  XBREVEffectDelayGUI::awakeFromNib();
  if (gainReady_) return;
  gainReady_ = true;
  knobs::prepare(gainKnob_, gainKnobValue_, 2);
}

// The index counts from zero and the title from one, so index 0 reads "DELAY 1". Before the label
// is built only the number is stored, and building does not write the title.
void XBREVEffectSingleDelayGUI::setDelayID(uint32_t index) {
  delayID_ = index;
  if (delayLabel_) delayLabel_->setText(QString::asprintf("DELAY %d", static_cast<int>(index) + 1));
}

void XBREVEffectSingleDelayGUI::syncGUIsToAudioEffect(const Ref<XBREVEffectDelay>& tap) {
  XBREVEffectDelayGUI::syncGUIsToAudioEffect(tap);
  // A null tap still reaches the base refresh, but leaves pan, gain and the refresh count
  // untouched.
  if (!tap) return;
  ++refreshCount_;
  if (XCircularSlider* pan = panpotKnob()) pan->setTableValue(tap->panpot());
  if (XSliderTextField* f = panpotKnobValue()) f->setStringValue(QString::asprintf("%0.2f", tap->panpot()));
  // Gain is shown as a table value, the same scale gainKnob() reads back, so a refresh and a turn
  // of the knob agree.
  if (gainKnob_) gainKnob_->setTableValue(tap->gain());
  knobs::show(gainKnobValue_, gainKnob_, "%0.2f", knobs::kTable);
}

void XBREVEffectSingleDelayGUI::gainKnob(XCircularSlider* sender) {
  if (Ref<XBREVEffectDelay> tap = dspEffect(); tap && sender) tap->setGain(static_cast<float>(sender->tableValue()));
}
