/*
 * Controls a pitch shifter whose pitch is stored in hundredths of a semitone, shown both as
 * semitones and as a frequency ratio. buildOwnControls creates the widgets, and awakeFromNib gives
 * them tables, ranges and the text delegate before the first refresh. Slider, stepper and typed
 * values are converted to that unit on their way into the effect. syncGUIsToAudioEffect reads the
 * pitch back and derives all the displays from it, so they agree with one another.
 */
#include "ui/effects/XBREVEffectAUPitchShifterGUI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "core/XNumericalUtilities.h"
#include "ui/controls/XControlNames.h"

void XBREVEffectAUPitchShifterGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  // Returns a plain QWidget pointer, so each member is assigned first and named in a separate
  // call.
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  ratioSlider_ = new XSlider(Qt::Horizontal, parent);
  named(ratioSlider_, "ratioSlider");
  ratioSlider_->setMinimumWidth(240);
  ratioSliderValueCntrl_ = new XTextControl(parent);
  named(ratioSliderValueCntrl_, "ratioSliderValueCntrl");
  ratioSliderValueText_ = new QLabel(parent);
  named(ratioSliderValueText_, "ratioSliderValueText");
  semitonesValueCntrl_ = new XTextControl(parent);
  named(semitonesValueCntrl_, "semitonesValueCntrl");
  semitonesValueText_ = new QLabel(parent);
  named(semitonesValueText_, "semitonesValueText");
  semitonesValueStepper_ = new QSpinBox(parent);
  named(semitonesValueStepper_, "semitonesValueStepper");
  for (XTextControl* f : {ratioSliderValueCntrl_.data(), semitonesValueCntrl_.data()}) f->setFixedWidth(64);
  grid->addWidget(new QLabel(QStringLiteral("Pitch (semitones)"), parent), 0, 0);
  grid->addWidget(ratioSlider_, 0, 1, 1, 3);
  // Each click-to-edit field lies over the text it edits.
  grid->addWidget(new QLabel(QStringLiteral("Ratio"), parent), 1, 0);
  grid->addWidget(ratioSliderValueText_, 1, 1);
  grid->addWidget(ratioSliderValueCntrl_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Semitones"), parent), 2, 0);
  grid->addWidget(semitonesValueText_, 2, 1);
  grid->addWidget(semitonesValueCntrl_, 2, 1);
  grid->addWidget(semitonesValueStepper_, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Overlap"), parent), 3, 0);
  XControlNames::nameAfter(QStringLiteral("Pitch (semitones)"), {ratioSlider_});
  XControlNames::nameAfter(QStringLiteral("Ratio"), {ratioSliderValueCntrl_});
  XControlNames::nameAfter(QStringLiteral("Semitones"), {semitonesValueCntrl_, semitonesValueStepper_});
  auto* row = new QHBoxLayout();
  grid->addLayout(row, 3, 1, 1, 3);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // Null once the panel has gone; the callbacks below test for that before using it.
  auto me = [self] { return refCast<XBREVEffectAUPitchShifterGUI>(self.lock()); };
  overlapButtons_.build(parent, row, [me](uint32_t overlap) {
    if (auto p = me()) p->setOverlap(overlap);
  });
  ratioSlider_->setAction([me](XSlider* sender) {
    if (auto p = me()) p->ratioSlider(sender);
  });
  // The stepper works in whole semitones, so a step always sets a whole number: from 7.02, shown
  // as 7, one step up gives 8.
  QObject::connect(semitonesValueStepper_, &QSpinBox::valueChanged, semitonesValueStepper_, [me](int v) {
    if (auto p = me()) p->setSemitonesValue(static_cast<float>(v));
  });
}

void XBREVEffectAUPitchShifterGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base class is woken at every call, the controls below only once.
  if (ready_) return;
  ready_ = true;
  if (ratioSlider_) {
    ratioSlider_->setTable(kSemitonesTable, 3);
    // Needs the table from the line above: tableValueToNorm turns 0 semitones, the unshifted
    // pitch, into a slider position.
    ratioSlider_->setDefaultValue(ratioSlider_->tableValueToNorm(0.0));
  }
  for (XTextControl* f : {ratioSliderValueCntrl_.data(), semitonesValueCntrl_.data()})
    if (f) f->setTextControlDelegate(this);
  if (semitonesValueStepper_) {
    // Setting the range can clamp the value and emit valueChanged; blocked, it cannot reach the
    // effect as a pitch change.
    const QSignalBlocker quiet(semitonesValueStepper_);
    semitonesValueStepper_->setRange(-12, 12);
  }
  overlapButtons_.awakeFromNib();
  // Without an effect the refresh below returns early, and the slider then stays at 0 semitones.
  if (ratioSlider_) ratioSlider_->setTableValue(0.0);
  syncGUIsToAudioEffect();
}

Ref<XBREVEffectAUPitchShifter> XBREVEffectAUPitchShifterGUI::dspEffect() const {
  return refCast<XBREVEffectAUPitchShifter>(audioGenerator());
}

bool XBREVEffectAUPitchShifterGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectAUPitchShifter*>(object) != nullptr;
}

void XBREVEffectAUPitchShifterGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectAUPitchShifter> effect = dspEffect();
  if (!effect) return;
  const float s = effect->pitch() / 100.0f;
  // ratioValue_ holds semitones, not the ratio shown in the text: for a pitch of 700 it is 7.
  ratioValue_ = s;
  if (ratioSlider_) ratioSlider_->setTableValue(s);
  // Twelve semitones double the frequency, so the ratio is 2^(s/12): 12 gives "2.00", -12 gives
  // "0.50" and 7 gives "1.50".
  const QString ratio = QString::asprintf("%02.2f", std::exp2(double(s) / 12.0));
  const QString semitones = QString::asprintf("%+02.1f", double(s));
  if (ratioSliderValueCntrl_) ratioSliderValueCntrl_->setStringValue(ratio);
  if (ratioSliderValueText_) ratioSliderValueText_->setText(ratio);
  if (semitonesValueCntrl_) semitonesValueCntrl_->setStringValue(semitones);
  if (semitonesValueText_) semitonesValueText_->setText(semitones);
  if (semitonesValueStepper_) {
    // Without the blocker the rounded value would come back through setSemitonesValue, and a pitch
    // of 702 would turn into 700 just by being displayed.
    const QSignalBlocker quiet(semitonesValueStepper_);
    semitonesValueStepper_->setValue(static_cast<int>(std::lround(s)));
  }
  updateOverlapButtons();
}

void XBREVEffectAUPitchShifterGUI::updateOverlapButtons() {
  if (Ref<XBREVEffectAUPitchShifter> effect = dspEffect()) overlapButtons_.update(effect->overlap());
}

void XBREVEffectAUPitchShifterGUI::ratioSlider(XSlider* sender) {
  Ref<XBREVEffectAUPitchShifter> effect = dspEffect();
  // The table value is in semitones, hence the factor 100: 3.5 becomes a pitch of 350. A value
  // that is not finite leaves the pitch alone.
  if (effect && sender && std::isfinite(sender->tableValue()))
    effect->setPitch(static_cast<float>(sender->tableValue() * 100.0));
}

void XBREVEffectAUPitchShifterGUI::setSemitonesValue(float semitones) {
  if (!std::isfinite(semitones)) return;
  // Limits the value before scaling, so a typed number beyond the range ends at the nearest limit.
  // The finite test above is needed because clipping cannot be relied on to remove a NaN.
  const double s = XNumericalUtilities::clipValue(semitones, kMinSemitones, kMaxSemitones);
  if (Ref<XBREVEffectAUPitchShifter> effect = dspEffect()) effect->setPitch(static_cast<float>(s * 100.0));
}

void XBREVEffectAUPitchShifterGUI::setRatioValue(float ratio) {
  if (!std::isfinite(ratio)) return;
  // A ratio of 0 is minus infinity semitones: the lower limit.
  const double semitones = 12.0 * std::log2(std::max(double(ratio), 0.0));
  // A ratio of 1.5 gives about 7.02 semitones, which is a pitch of about 702. Negative ratios were
  // raised to 0 and so end at the lower limit too, through the logarithm's minus infinity.
  ratioValue_ = static_cast<float>(std::isfinite(semitones)
                                       ? XNumericalUtilities::clipValue(semitones, kMinSemitones, kMaxSemitones)
                                       : kMinSemitones);
  if (Ref<XBREVEffectAUPitchShifter> effect = dspEffect()) effect->setPitch(ratioValue_ * 100.0f);
}

void XBREVEffectAUPitchShifterGUI::setOverlap(uint32_t overlap) {
  // Held between 3 and 32, so 2 becomes 3 and 64 becomes 32. The limited value is kept in overlap_
  // even when there is no effect to receive it.
  overlap_ = std::clamp<uint32_t>(overlap, 3, 32);
  if (Ref<XBREVEffectAUPitchShifter> effect = dspEffect()) effect->setOverlap(static_cast<float>(overlap_));
}

void XBREVEffectAUPitchShifterGUI::textControlDone(XTextControl* f, const QString& stringValue) {
  bool ok = false;
  const double v = stringValue.trimmed().toDouble(&ok);
  // Text from a field other than these two is ignored without a refresh, whether or not it is a
  // number.
  if (!f || (f != ratioSliderValueCntrl_.data() && f != semitonesValueCntrl_.data())) return;
  if (!ok || !std::isfinite(v)) {
    syncGUIsToAudioEffect();
    return;
  }
  if (f == ratioSliderValueCntrl_.data())
    setRatioValue(static_cast<float>(v));
  else
    setSemitonesValue(static_cast<float>(v));
}

std::optional<QString> XBREVEffectAUPitchShifterGUI::textControlStringValue(XTextControl* f) {
  Ref<XBREVEffectAUPitchShifter> effect = dspEffect();
  // Without an effect the pitch counts as 0, so the fields offer "1.00" and "0.0". The semitones
  // come without the plus sign that the refresh puts before them.
  const double s = effect ? double(effect->pitch()) / 100.0 : 0.0;
  if (f && f == ratioSliderValueCntrl_.data()) return QString::asprintf("%02.2f", std::exp2(s / 12.0));
  if (f && f == semitonesValueCntrl_.data()) return QString::asprintf("%02.1f", s);
  return QString();
}
