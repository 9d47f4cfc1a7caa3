/*
 * Lets one effect's ratio be entered by slider, number or semitones, and in the derived panel by
 * two turntable speeds. Each entry is checked for being finite, limited to its range and written
 * to the effect; syncGUIsToAudioEffect carries the effect's values back to the controls. Stepper
 * signals are blocked during that redraw, so that it is not taken for a new edit. The derived
 * panel reuses the base's building, waking and syncing and adds its own fields to them.
 */
#include "ui/effects/XBREVEffectPitchChangerGUI.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <cmath>

#include "core/XNumericalUtilities.h"
#include "ui/controls/XControlNames.h"

namespace {

const QColor kWhite08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);

XTextControl* field(QWidget* parent, const char* name) {
  auto* f = new XTextControl(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setFixedWidth(64);
  f->setTitleTextColor(kWhite08);
  return f;
}

QLabel* text(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QSpinBox* stepper(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  // Setting the range can itself move the value: with 20 to 180 the initial 0 becomes 20. No
  // handler is connected yet at this point, so the effect does not see that change.
  s->setRange(lo, hi);
  return s;
}

}  // namespace

// ---- By ratio ----

void XBREVEffectPitchChangerGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  ratioSlider_ = new XSlider(Qt::Horizontal, parent);
  ratioSlider_->setObjectName(QStringLiteral("ratioSlider"));
  ratioSlider_->setMinimumWidth(240);
  ratioSliderValueCntrl_ = field(parent, "ratioSliderValueCntrl");
  ratioSliderValueText_ = text(parent, "ratioSliderValueText");
  semitonesValueCntrl_ = field(parent, "semitonesValueCntrl");
  semitonesValueText_ = text(parent, "semitonesValueText");
  // These are the ratio limits in semitones: 12 * log2(0.0625) = -48 and 12 * log2(2) = 12.
  semitonesValueStepper_ = stepper(parent, "semitonesValueStepper", -48, 12);
  grid->addWidget(new QLabel(QStringLiteral("Ratio"), parent), 0, 0);
  grid->addWidget(ratioSlider_, 0, 1, 1, 3);
  grid->addWidget(ratioSliderValueCntrl_, 1, 1);
  grid->addWidget(ratioSliderValueText_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Semitones"), parent), 2, 0);
  grid->addWidget(semitonesValueCntrl_, 2, 1);
  grid->addWidget(semitonesValueText_, 2, 2);
  grid->addWidget(semitonesValueStepper_, 2, 3);
  XControlNames::nameAfter(QStringLiteral("Ratio"), {ratioSlider_, ratioSliderValueCntrl_});
  XControlNames::nameAfter(QStringLiteral("Semitones"), {semitonesValueCntrl_, semitonesValueStepper_});
  // The callbacks hold the panel weakly and lock it for each call, so a control neither keeps the
  // panel alive nor calls into one that is gone.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  ratioSlider_->setAction([self](XSlider* sender) {
    if (auto me = refCast<XBREVEffectPitchChangerGUI>(self.lock())) me->ratioSlider(sender);
  });
  QObject::connect(semitonesValueStepper_, &QSpinBox::valueChanged, semitonesValueStepper_, [self](int v) {
    if (auto me = refCast<XBREVEffectPitchChangerGUI>(self.lock())) me->setSemitonesValue(static_cast<float>(v));
  });
}

void XBREVEffectPitchChangerGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  if (ready_) return;
  ready_ = true;
  if (ratioSlider_) {
    // The table comes first, since the two calls below convert through it. Ratio 1, unchanged
    // speed, is its middle entry.
    ratioSlider_->setTable(kRatioTable, 3);
    ratioSlider_->setDefaultValue(ratioSlider_->tableValueToNorm(1.0));
    ratioSlider_->setTableValue(1.0);
  }
  for (XTextControl* f : {ratioSliderValueCntrl_.data(), semitonesValueCntrl_.data()})
    if (f) f->setTextControlDelegate(this);
  // With an effect already bound, this replaces the starting ratio of 1 by the effect's own.
  syncGUIsToAudioEffect();
}

Ref<XBREVEffectPitchChanger> XBREVEffectPitchChangerGUI::dspEffect() const {
  return refCast<XBREVEffectPitchChanger>(audioGenerator());
}

// A null object gives false, as dynamic_cast of a null pointer yields null.
bool XBREVEffectPitchChangerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectPitchChanger*>(object) != nullptr;
}

void XBREVEffectPitchChangerGUI::show(XTextControl* control, QLabel* label, const QString& s) {
  if (control) control->setStringValue(s);
  if (label) label->setText(s);
}

void XBREVEffectPitchChangerGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectPitchChanger> effect = dspEffect();
  if (!effect) return;
  const float r = static_cast<float>(effect->ratio());
  if (ratioSlider_) ratioSlider_->setTableValue(r);
  show(ratioSliderValueCntrl_, ratioSliderValueText_, QString::asprintf("%02.2f", r));
  // An octave is a doubling of the ratio: 0.5 gives -12, 1 gives 0 and 2 gives 12.
  const double s = 12.0 * std::log2(double(r));
  // The plus flag prints the sign of positive numbers too: ratio 1.5 is 7.02 semitones and reads
  // "+7.0".
  show(semitonesValueCntrl_, semitonesValueText_, QString::asprintf("%+02.1f", s));
  if (semitonesValueStepper_) {
    // The stepper holds whole semitones only. Unblocked, setValue would call setSemitonesValue
    // with the rounded number and alter the effect: a ratio of 1.5 would turn into exp2(7 / 12),
    // about 1.498.
    const QSignalBlocker quiet(semitonesValueStepper_);
    semitonesValueStepper_->setValue(static_cast<int>(std::lround(s)));
  }
}

void XBREVEffectPitchChangerGUI::ratioSlider(XSlider* sender) {
  Ref<XBREVEffectPitchChanger> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->tableValue()))
    effect->setRatio(XNumericalUtilities::clipValue(sender->tableValue(), kMinRatio, kMaxRatio));
}

void XBREVEffectPitchChangerGUI::setRatioValue(float ratio) {
  if (!std::isfinite(ratio)) return;
  // A finite ratio outside the range is pulled to the nearer limit, so 3 becomes 2, while NaN and
  // infinity have already been turned away.
  ratioValue_ = static_cast<float>(XNumericalUtilities::clipValue(ratio, kMinRatio, kMaxRatio));
  if (Ref<XBREVEffectPitchChanger> effect = dspEffect()) effect->setRatio(ratioValue_);
}

void XBREVEffectPitchChangerGUI::setSemitonesValue(float semitones) {
  if (!std::isfinite(semitones)) return;
  const double s = XNumericalUtilities::clipValue(semitones, kMinSemitones, kMaxSemitones);
  // Inverse of the log2 in the sync: -48 gives exp2(-4) = 0.0625 and 12 gives 2, so the clipped
  // semitones stay within the ratio limits.
  if (Ref<XBREVEffectPitchChanger> effect = dspEffect()) effect->setRatio(std::exp2(s / 12.0));
}

float XBREVEffectPitchChangerGUI::semitonesValue() const {
  return static_cast<float>(12.0 * std::log2(double(ratioValue_)));
}

int64_t XBREVEffectPitchChangerGUI::textControlType(XTextControl*) { return XTextControl::kFloatType; }

std::optional<double> XBREVEffectPitchChangerGUI::typedNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

void XBREVEffectPitchChangerGUI::textControlDone(XTextControl* f, const QString& stringValue) {
  const std::optional<double> v = typedNumber(stringValue);
  // An unreadable entry in one of the two fields is replaced by the effect's current value. The
  // branches below can therefore dereference v: they are reached for these fields only when it
  // holds a number.
  if (f && (f == ratioSliderValueCntrl_.data() || f == semitonesValueCntrl_.data()) && !v) {
    syncGUIsToAudioEffect();
    return;
  }
  if (f && f == ratioSliderValueCntrl_.data())
    setRatioValue(static_cast<float>(*v));
  else if (f && f == semitonesValueCntrl_.data())
    setSemitonesValue(static_cast<float>(*v));
}

std::optional<QString> XBREVEffectPitchChangerGUI::textControlStringValue(XTextControl* f) {
  Ref<XBREVEffectPitchChanger> effect = dspEffect();
  // Without an effect the fields show ratio 1, that is "1.00" and "0.0".
  const float r = effect ? static_cast<float>(effect->ratio()) : 1.0f;
  if (f && f == ratioSliderValueCntrl_.data()) return QString::asprintf("%02.2f", r);
  if (f && f == semitonesValueCntrl_.data()) return QString::asprintf("%02.1f", 12.0 * std::log2(double(r)));
  return QString();
}

// ---- By turntable speeds ----

void XBREVEffectPitchChangerByRPMGUI::buildOwnControls(QWidget* parent) {
  // A widget carries one layout, and the base installs its grid on the widget it is given. The
  // ratio controls therefore get a child widget of their own, which leaves parent free for the
  // grid below.
  auto* column = new QWidget(parent);
  XBREVEffectPitchChangerGUI::buildOwnControls(column);
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(column, 0, 0, 1, 5);
  sourceRPMValueCntrl_ = field(parent, "sourceRPMValueCntrl");
  sourceRPMValueText_ = text(parent, "sourceRPMValueText");
  destRPMValueCntrl_ = field(parent, "destRPMValueCntrl");
  destRPMValueText_ = text(parent, "destRPMValueText");
  // Both ranges match the checks in setDestRPMIntValue and setDestRPMDecValue, which ignore
  // numbers outside them.
  destRPMIntValueStepper_ = stepper(parent, "destRPMIntValueStepper", int(kMinRPM), int(kMaxRPM));
  destRPMDecValueStepper_ = stepper(parent, "destRPMDecValueStepper", 0, 99);
  grid->addWidget(new QLabel(QStringLiteral("Source RPM"), parent), 1, 0);
  grid->addWidget(sourceRPMValueCntrl_, 1, 1);
  grid->addWidget(sourceRPMValueText_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Destination RPM"), parent), 2, 0);
  grid->addWidget(destRPMValueCntrl_, 2, 1);
  grid->addWidget(destRPMValueText_, 2, 2);
  grid->addWidget(destRPMIntValueStepper_, 2, 3);
  grid->addWidget(destRPMDecValueStepper_, 2, 4);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  QObject::connect(destRPMIntValueStepper_, &QSpinBox::valueChanged, destRPMIntValueStepper_, [self](int v) {
    if (auto me = refCast<XBREVEffectPitchChangerByRPMGUI>(self.lock())) me->setDestRPMIntValue(v);
  });
  QObject::connect(destRPMDecValueStepper_, &QSpinBox::valueChanged, destRPMDecValueStepper_, [self](int v) {
    if (auto me = refCast<XBREVEffectPitchChangerByRPMGUI>(self.lock())) me->setDestRPMDecValue(v);
  });
}

void XBREVEffectPitchChangerByRPMGUI::awakeFromNib() {
  XBREVEffectPitchChangerGUI::awakeFromNib();
  // This class needs its own flag, because the base has already set ready_ when control gets here.
  if (rpmReady_) return;
  rpmReady_ = true;
  for (XTextControl* f : {sourceRPMValueCntrl_.data(), destRPMValueCntrl_.data()})
    if (f) f->setTextControlDelegate(this);
  // The sync made by the base ran before these two fields had their delegate, so the panel is
  // drawn once more.
  syncGUIsToAudioEffect();
}

// Hides the base's function of the same name rather than overriding it: base methods go on using
// the ratio effect type, and the methods here get the one with the speeds.
Ref<XBREVEffectPitchChangerByRPM> XBREVEffectPitchChangerByRPMGUI::dspEffect() const {
  return refCast<XBREVEffectPitchChangerByRPM>(audioGenerator());
}

bool XBREVEffectPitchChangerByRPMGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectPitchChangerByRPM*>(object) != nullptr;
}

int64_t XBREVEffectPitchChangerByRPMGUI::destHundredths() const {
  Ref<XBREVEffectPitchChangerByRPM> effect = dspEffect();
  // Rounding instead of cutting keeps a product that lands just below a whole number, so 4499.9999
  // counts as 4500. Without an effect the result is 0.
  return effect ? std::llround(effect->destTotRPM() * 100.0) : 0;
}

// The destination's hundredths are rounded, carrying into the whole part,
// so that a step of the hundredths stepper moves one hundredth.
void XBREVEffectPitchChangerByRPMGUI::syncGUIsToAudioEffect() {
  XBREVEffectPitchChangerGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectPitchChangerByRPM> effect = dspEffect();
  if (!effect) return;
  show(sourceRPMValueCntrl_, sourceRPMValueText_, QString::asprintf("%02.2f", effect->sourceRPM()));
  show(destRPMValueCntrl_, destRPMValueText_, QString::asprintf("%02.2f", effect->destTotRPM()));
  // Whole part and hundredths come from one rounded number and so agree with the text: 44.996
  // gives 4500, shown as 45 and 0 beside "45.00".
  const int64_t cents = destHundredths();
  destRPMIntValue_ = cents / 100;
  destRPMDecValue_ = cents % 100;
  for (auto [s, v] : {std::pair{destRPMIntValueStepper_.data(), destRPMIntValue_},
                      std::pair{destRPMDecValueStepper_.data(), destRPMDecValue_}}) {
    if (!s) continue;
    // Unblocked, a change of the whole stepper would call setDestRPMIntValue in the middle of this
    // loop, write to the effect and start another sync before the hundredths are set.
    const QSignalBlocker quiet(s);
    s->setValue(static_cast<int>(v));
  }
}

void XBREVEffectPitchChangerByRPMGUI::setSourceRPMValue(double rpm) {
  Ref<XBREVEffectPitchChangerByRPM> effect = dspEffect();
  if (!effect || !std::isfinite(rpm)) return;
  effect->setSourceRPM(XNumericalUtilities::clipValue(rpm, float(kMinRPM), float(kMaxRPM)));
  // Redraws at once, so an entry of 200 is seen to become 180.
  syncGUIsToAudioEffect();
}

void XBREVEffectPitchChangerByRPMGUI::setDestRPMValue(double rpm) {
  Ref<XBREVEffectPitchChangerByRPM> effect = dspEffect();
  if (!effect || !std::isfinite(rpm)) return;
  effect->setDestRPM(XNumericalUtilities::clipValue(rpm, float(kMinRPM), float(kMaxRPM)));
  // Clears the earlier fine tune so that it does not carry over to the new destination. This
  // precedes the sync, which displays the total.
  effect->resetDestRPMFineTune();
  syncGUIsToAudioEffect();
}

void XBREVEffectPitchChangerByRPMGUI::setDestRPMIntValue(int64_t whole) {
  if (whole < int64_t(kMinRPM) || whole > int64_t(kMaxRPM)) return;
  destRPMIntValue_ = whole;
  // Keeps the current hundredths: 33.33 with a whole part of 45 becomes 45.33. At the top the sum
  // is clipped, so 180 with .33 gives 180. The sync that follows sets destRPMIntValue_ again from
  // the effect.
  setDestRPMValue(double(whole) + double(destHundredths() % 100) / 100.0);
}

void XBREVEffectPitchChangerByRPMGUI::setDestRPMDecValue(int64_t hundredths) {
  if (hundredths < 0 || hundredths > 99) return;
  destRPMDecValue_ = hundredths;
  // Keeps the current whole part: 33.33 with 45 hundredths becomes 33.45. At 180 a step up is
  // clipped back to 180, and the sync returns the stepper to 0.
  setDestRPMValue(double(destHundredths() / 100) + double(hundredths) / 100.0);
}

void XBREVEffectPitchChangerByRPMGUI::textControlDone(XTextControl* f, const QString& stringValue) {
  // The ratio and semitone fields report to this same delegate, so whatever is not a speed field,
  // null included, is left to the base.
  if (!f || (f != sourceRPMValueCntrl_.data() && f != destRPMValueCntrl_.data())) {
    XBREVEffectPitchChangerGUI::textControlDone(f, stringValue);
    return;
  }
  const std::optional<double> v = typedNumber(stringValue);
  if (!v)
    syncGUIsToAudioEffect();
  else if (f == sourceRPMValueCntrl_.data())
    setSourceRPMValue(*v);
  else
    setDestRPMValue(*v);
}

std::optional<QString> XBREVEffectPitchChangerByRPMGUI::textControlStringValue(XTextControl* f) {
  Ref<XBREVEffectPitchChangerByRPM> effect = dspEffect();
  if (effect && f && f == sourceRPMValueCntrl_.data()) return QString::asprintf("%02.2f", effect->sourceRPM());
  if (effect && f && f == destRPMValueCntrl_.data()) return QString::asprintf("%02.2f", effect->destTotRPM());
  // Without an effect the speed fields also end up here, and the base answers them with an empty
  // string.
  return XBREVEffectPitchChangerGUI::textControlStringValue(f);
}
