/*
 * Edits a fade, gain and silence envelope through sliders, steppers, click-to-edit fields and mode
 * buttons. buildOwnControls creates the widgets, then awakeFromNib sets ranges, tables and
 * delegates and does the first refresh. User input runs through setFadeLength, setGaindB,
 * setEnvMode or the curve callbacks into the effect, which holds lengths in frames and gain as an
 * amplitude. syncGUIsToAudioEffect goes the other way and shows milliseconds and dB, silencing the
 * spin boxes so that a refresh is not taken for an edit.
 */
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <cmath>

#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "ui/controls/XControlNames.h"
#include "ui/editor/XStripArtwork.h"

namespace {

const QColor kWhite08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);

// Returns the pointer with its own type, so a widget can be created, named and stored in a typed
// member in one expression.
template <class W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

}  // namespace

// Takes three grid rows starting at row: slider, values, curve. The fade-in uses rows 0 to 2 and
// the fade-out 3 to 5, which leaves 6 onward for the gain and the modes. index chooses the entry
// of fades_ and is captured by the callbacks, so one method serves both fades.
void XBREVEffectAHDEnvelopeGUI::buildFade(QWidget* parent, QGridLayout* grid, int row, int index, const QString& name) {
  Fade& f = fades_[index];
  f.slider = named(new XSlider(Qt::Horizontal, parent), name + "Slider");
  f.slider->setMinimumWidth(220);
  f.valueCntrl = named(new XTextControl(parent), name + "ValueCntrl");
  f.valueCntrl->setFixedWidth(64);
  f.valueText = named(new QLabel(parent), name + "ValueText");
  f.stepper = named(new QSpinBox(parent), name + "Stepper");
  // The length is taken once typed, not at each key: the refresh would rewrite the typing.
  f.stepper->setKeyboardTracking(false);
  f.curveTypeLabel = named(new QLabel(parent), name + "CurveTypeLabel");
  f.curveCntrl = named(new QComboBox(parent), name + "CurveCntrl");
  f.curveCntrl->addItems({QStringLiteral("ExpCurve"), QStringLiteral("S-Curve")});
  f.linearCurve = named(new XButton(QStringLiteral("Linear"), parent), name + "LinearCurve");
  const QString caption = index == 0 ? QStringLiteral("Fade In (ms)") : QStringLiteral("Fade Out (ms)");
  grid->addWidget(new QLabel(caption, parent), row, 0);
  XControlNames::nameAfter(caption, {f.slider, f.valueCntrl, f.stepper});
  grid->addWidget(f.slider, row, 1, 1, 3);
  grid->addWidget(f.valueCntrl, row + 1, 1);
  grid->addWidget(f.valueText, row + 1, 2);
  grid->addWidget(f.stepper, row + 1, 3);
  grid->addWidget(f.curveTypeLabel, row + 2, 0);
  grid->addWidget(f.curveCntrl, row + 2, 1, 1, 2);
  grid->addWidget(f.linearCurve, row + 2, 3);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // Locks the weak reference at each call and casts it to this class. The result is null once the
  // panel has gone, which is why every callback tests it.
  auto me = [self] { return refCast<XBREVEffectAHDEnvelopeGUI>(self.lock()); };
  f.slider->setAction([me, index](XSlider* s) {
    if (auto p = me()) p->setFadeLength(index, s->tableValue());
  });
  QObject::connect(f.stepper, &QSpinBox::valueChanged, f.stepper, [me, index](int v) {
    if (auto p = me()) p->setFadeLength(index, v);
  });
  // activated is emitted only when the user picks an item, not when the refresh sets the index.
  // Item 0 is ExpCurve and item 1 S-Curve, the same numbers the effect uses as curve types.
  QObject::connect(f.curveCntrl, &QComboBox::activated, f.curveCntrl, [me, index](int item) {
    auto p = me();
    Ref<XBREVEffectAHDEnvelope> e = p ? p->dspEffect() : Ref<XBREVEffectAHDEnvelope>();
    if (!e) return;
    if (index == 0)
      e->setFadeInCurveType(item == 0 ? 0 : 1);
    else
      e->setFadeOutCurveType(item == 0 ? 0 : 1);
  });
  // Linear is not a third curve type: it puts the fade's control point in the middle, at (0.5,
  // 0.5), and leaves the type as it is.
  f.linearCurve->setAction([me, index](XButton*) {
    auto p = me();
    Ref<XBREVEffectAHDEnvelope> e = p ? p->dspEffect() : Ref<XBREVEffectAHDEnvelope>();
    if (!e) return;
    if (index == 0)
      e->setFadeInCntrlPoint(0.5f, 0.5f);
    else
      e->setFadeOutCntrlPoint(0.5f, 0.5f);
  });
}

void XBREVEffectAHDEnvelopeGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  buildFade(parent, grid, 0, 0, QStringLiteral("fadeIn"));
  buildFade(parent, grid, 3, 1, QStringLiteral("fadeOut"));
  gainSlider_ = named(new XSlider(Qt::Horizontal, parent), QStringLiteral("gainSlider"));
  gainValueCntrl_ = named(new XTextControl(parent), QStringLiteral("gainValueCntrl"));
  gainValueCntrl_->setFixedWidth(64);
  gainValueText_ = named(new QLabel(parent), QStringLiteral("gainValueText"));
  gainValueStepper_ = named(new QSpinBox(parent), QStringLiteral("gainValueStepper"));
  grid->addWidget(new QLabel(QStringLiteral("Gain (dB)"), parent), 6, 0);
  XControlNames::nameAfter(QStringLiteral("Gain (dB)"), {gainSlider_, gainValueCntrl_, gainValueStepper_});
  grid->addWidget(gainSlider_, 6, 1, 1, 3);
  grid->addWidget(gainValueCntrl_, 7, 1);
  grid->addWidget(gainValueText_, 7, 2);
  grid->addWidget(gainValueStepper_, 7, 3);
  auto* modes = new QHBoxLayout();
  auto mode = [parent, modes](const char* name, const char* title) {
    auto* b = named(new XToggleButton(parent), QString::fromLatin1(name));
    b->setTitle(QString::fromLatin1(title));
    b->setCheckable(true);
    b->setFixedSize(70, 20);
    modes->addWidget(b);
    return b;
  };
  fadeInOutButton_ = mode("fadeInOutButton", "Fade");
  gainButton_ = mode("gainButton", "Gain");
  silenceButton_ = mode("silenceButton", "Silence");
  grid->addLayout(modes, 8, 0, 1, 4);
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  auto me = [self] { return refCast<XBREVEffectAHDEnvelopeGUI>(self.lock()); };
  gainSlider_->setAction([me](XSlider* s) {
    if (auto p = me()) p->setGaindB(s->tableValue());
  });
  QObject::connect(gainValueStepper_, &QSpinBox::valueChanged, gainValueStepper_, [me](int v) {
    if (auto p = me()) p->setGaindB(v);
  });
  // The numbers are envelope modes, not positions in the row: Silence is 3. data() gives plain
  // pointers, so that the three pairs have one type and can form a list.
  for (auto [b, m] :
       {std::pair{fadeInOutButton_.data(), 0}, std::pair{gainButton_.data(), 1}, std::pair{silenceButton_.data(), 3}})
    b->setAction([me, m](XButton*) {
      if (auto p = me()) p->setEnvMode(m);
    });
}

void XBREVEffectAHDEnvelopeGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base class runs at every call, but the setup below happens once. The flag is set before
  // the refresh at the end.
  if (ready_) return;
  ready_ = true;
  if (gainSlider_) {
    // The table has to be in place before tableValueToNorm can turn 0 dB into a slider position
    // for the default.
    gainSlider_->setTable(kGainTable, 7);
    gainSlider_->setDefaultValue(gainSlider_->tableValueToNorm(0.0));
    gainSlider_->setTableValue(0.0);
  }
  // No signal blocker is needed: a new spin box stands at 0, which lies inside the range, so the
  // value does not change.
  if (gainValueStepper_) gainValueStepper_->setRange(-96, 6);
  for (XTextControl* f : {gainValueCntrl_.data(), fades_[0].valueCntrl.data(), fades_[1].valueCntrl.data()})
    if (f) f->setTextControlDelegate(this);
  for (XToggleButton* b : {fadeInOutButton_.data(), gainButton_.data(), silenceButton_.data()}) {
    if (!b) continue;
    b->setTitleTextColor(kWhite08);
    XStripArtwork::setOnOffImages(b, "tastoBluDark01 70x20", "tastoBluDark01 70x20");
  }
  // Comes last because the refresh needs the ranges and the table. With no effect it returns early
  // and the gain slider stays at the 0 dB set above.
  syncGUIsToAudioEffect();
}

Ref<XBREVEffectAHDEnvelope> XBREVEffectAHDEnvelopeGUI::dspEffect() const {
  return refCast<XBREVEffectAHDEnvelope>(audioGenerator());
}

bool XBREVEffectAHDEnvelopeGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectAHDEnvelope*>(object) != nullptr;
}

// Gives 0 without an effect, as there is no sample rate to convert with. At 44100 Hz, 22050 frames
// are 500 ms.
double XBREVEffectAHDEnvelopeGUI::msecsOf(uint64_t frames) const {
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  return effect ? XUtilities::framesToMSecs(double(frames), effect->sampleRate()) : 0.0;
}

void XBREVEffectAHDEnvelopeGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  if (!effect) return;
  const double total = msecsOf(effect->envLength());
  const uint64_t lengths[2] = {effect->fadeInLength(), effect->fadeOutLength()};
  const int32_t curves[2] = {effect->fadeInCurveType(), effect->fadeOutCurveType()};
  for (int i = 0; i < 2; ++i) {
    Fade& f = fades_[i];
    const float ms = static_cast<float>(msecsOf(lengths[i]));
    if (f.slider) {
      f.slider->setMinValue(0.0);
      f.slider->setMaxValue(total);
      f.slider->setDoubleValue(ms);
    }
    if (f.stepper) {
      // Without the blocker setValue would emit valueChanged, and setFadeLength would write the
      // whole number back: a fade of 12.7 ms would be cut to 12 merely by being shown. The range
      // goes first because a spin box clamps its value to the current range.
      const QSignalBlocker quiet(f.stepper);
      f.stepper->setRange(0, static_cast<int>(total));
      f.stepper->setValue(static_cast<int>(ms));
    }
    // The cast drops the fraction, so 12.7 ms reads "12", the same number as in the stepper.
    const QString text = QString::asprintf("%llu", static_cast<unsigned long long>(ms));
    if (f.valueText) f.valueText->setText(text);
    if (f.valueCntrl) f.valueCntrl->setStringValue(text);
    const bool exp = curves[i] == 0;
    if (f.curveTypeLabel) f.curveTypeLabel->setText(exp ? QStringLiteral("ExpCurve") : QStringLiteral("S-Curve"));
    if (f.curveCntrl) {
      const QSignalBlocker quiet(f.curveCntrl);
      f.curveCntrl->setCurrentIndex(exp ? 0 : 1);
    }
  }
  const float g = static_cast<float>(XNumericalUtilities::ampTodB(effect->envGain()));
  if (gainSlider_) gainSlider_->setTableValue(g);
  if (gainValueStepper_) {
    const QSignalBlocker quiet(gainValueStepper_);
    // The stepper holds whole dB, so -3.4 shows as -3; the blocker keeps that rounding out of the
    // effect. Raising g to at least -96 first keeps minus infinity, the level of a zero gain, away
    // from lround.
    gainValueStepper_->setValue(static_cast<int>(std::lround(std::max(g, -96.0f))));
  }
  const QString gainText = g > -96.0f ? QString::asprintf("%02.1f", g) : QStringLiteral("-INF");
  if (gainValueText_) gainValueText_->setText(gainText);
  if (gainValueCntrl_) gainValueCntrl_->setStringValue(gainText);
  updateFadeModeButtons();
}

void XBREVEffectAHDEnvelopeGUI::updateFadeModeButtons() {
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  const int32_t m = effect ? effect->envMode() : 0;
  // Modes 1, 2 and 4 light Gain and 3 lights Silence. Everything else, including a panel without
  // an effect, falls to Fade, so one button of the three is always chosen.
  const bool gain = m == 1 || m == 2 || m == 4, silence = m == 3;
  setState(gainButton_, gain);
  setState(silenceButton_, silence);
  setState(fadeInOutButton_, !gain && !silence);
}

// Negative milliseconds count as 0; what is not a number changes nothing.
void XBREVEffectAHDEnvelopeGUI::setFadeLength(int fade, double msecs) {
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  if (!effect || std::isnan(msecs)) return;
  // Infinity cannot be converted to a frame count, so the controls are put back to the effect's
  // present length instead.
  if (!std::isfinite(msecs)) {
    syncGUIsToAudioEffect();
    return;
  }
  const uint64_t frames =
      msecs > 0.0 ? static_cast<uint64_t>(XUtilities::msecToFrames(msecs, effect->sampleRate())) : 0;
  if (fade == 0)
    effect->setFadeInLength(frames);
  else
    effect->setFadeOutLength(frames);
}

void XBREVEffectAHDEnvelopeGUI::setGaindB(double dB) {
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  // The NaN test has to come before std::min, which would hand a NaN on. Values above 6 dB are
  // cut, so a typed 12 is set as 6; no lower limit is applied here.
  if (effect && !std::isnan(dB))
    effect->setEnvGain(static_cast<float>(XNumericalUtilities::gainSliderDBToAmp(std::min(dB, 6.0))));
}

void XBREVEffectAHDEnvelopeGUI::setEnvMode(int32_t mode) {
  if (Ref<XBREVEffectAHDEnvelope> effect = dspEffect()) effect->setEnvMode(mode);
  // Refreshes even if the effect already had this mode, so the button that was just clicked is set
  // from the effect's mode again.
  syncGUIsToAudioEffect();
}

int64_t XBREVEffectAHDEnvelopeGUI::textControlType(XTextControl* field) {
  // The null test comes first because an outlet that has gone is null too and would otherwise
  // match a null field. Gain accepts decimals, the fade lengths whole numbers.
  return field && field == gainValueCntrl_.data() ? XTextControl::kFloatType : XTextControl::kIntegerType;
}

void XBREVEffectAHDEnvelopeGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  if (!field) return;
  bool ok = false;
  const double v = stringValue.trimmed().toDouble(&ok);
  const bool known =
      field == gainValueCntrl_.data() || field == fades_[0].valueCntrl.data() || field == fades_[1].valueCntrl.data();
  if (!known) return;
  if (!ok || !std::isfinite(v)) {
    syncGUIsToAudioEffect();
    return;
  }
  if (field == gainValueCntrl_.data())
    setGaindB(v);
  else
    setFadeLength(field == fades_[0].valueCntrl.data() ? 0 : 1, v);
}

std::optional<QString> XBREVEffectAHDEnvelopeGUI::textControlStringValue(XTextControl* field) {
  Ref<XBREVEffectAHDEnvelope> effect = dspEffect();
  if (!effect || !field) return QString();
  if (field == gainValueCntrl_.data())
    return QString::asprintf("%02.1f", static_cast<float>(XNumericalUtilities::ampTodB(effect->envGain())));
  // Reads the effect afresh and drops the fraction, as the refresh does, so the field offers the
  // same number that is displayed.
  for (int i = 0; i < 2; ++i)
    if (field == fades_[i].valueCntrl.data())
      return QString::asprintf(
          "%llu", static_cast<unsigned long long>(msecsOf(i == 0 ? effect->fadeInLength() : effect->fadeOutLength())));
  return QString();
}

XToggleButton* XBREVEffectAHDEnvelopeGUI::modeButton(int32_t mode) const {
  return mode == 1 ? gainButton_.data() : mode == 3 ? silenceButton_.data() : fadeInOutButton_.data();
}
