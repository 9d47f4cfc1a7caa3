/*
 * Turns the user's edits of crossfade length and curve into calls on the bound effect, and shows
 * the effect's state in the widgets. Slider, stepper and text field each convert their own unit to
 * frames and hand them to setXFadeLength; no length is kept here. syncGUIsToAudioEffect is the way
 * back: it reads the effect and refreshes the widgets. buildOwnControls has to run before the
 * first awakeFromNib, which attaches the text delegate only once and only to a field that exists.
 */
#include "ui/effects/XBREVEffectXFadeLooperGUI.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <cmath>

#include "core/XUtilities.h"

void XBREVEffectXFadeLooperGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  xFadeLengthSlider_ = new XSlider(Qt::Horizontal, parent);
  xFadeLengthSlider_->setObjectName(QStringLiteral("xFadeLengthSlider"));
  xFadeLengthSlider_->setMinimumWidth(220);
  xFadeLengthValueCntrl_ = new XTextControl(parent);
  xFadeLengthValueCntrl_->setObjectName(QStringLiteral("xFadeLengthValueCntrl"));
  xFadeLengthValueCntrl_->setFixedWidth(64);
  xFadeLengthValueText_ = new QLabel(parent);
  xFadeLengthValueText_->setObjectName(QStringLiteral("xFadeLengthValueText"));
  xFadeLengthValueStepper_ = new QSpinBox(parent);
  xFadeLengthValueStepper_->setObjectName(QStringLiteral("xFadeLengthValueStepper"));
  fadeCurveTypeLabel_ = new QLabel(parent);
  fadeCurveTypeLabel_->setObjectName(QStringLiteral("fadeCurveTypeLabel"));
  fadeCurveCntrl_ = new QComboBox(parent);
  fadeCurveCntrl_->setObjectName(QStringLiteral("fadeCurveCntrl"));
  fadeCurveCntrl_->addItems({QStringLiteral("ExpCurve"), QStringLiteral("S-Curve")});
  fadeLinearCurve_ = new XButton(QStringLiteral("Linear"), parent);
  fadeLinearCurve_->setObjectName(QStringLiteral("fadeLinearCurve"));
  grid->addWidget(new QLabel(QStringLiteral("Crossfade (ms)"), parent), 0, 0);
  grid->addWidget(xFadeLengthSlider_, 0, 1, 1, 3);
  grid->addWidget(xFadeLengthValueCntrl_, 1, 1);
  grid->addWidget(xFadeLengthValueText_, 1, 2);
  grid->addWidget(xFadeLengthValueStepper_, 1, 3);
  grid->addWidget(fadeCurveTypeLabel_, 2, 0);
  grid->addWidget(fadeCurveCntrl_, 2, 1, 1, 2);
  grid->addWidget(fadeLinearCurve_, 2, 3);
  // The callbacks hold only a weak reference: the widgets belong to their Qt parent and may
  // outlive this object, in which case a signal finds nothing to lock and is dropped.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  auto me = [self] { return refCast<XBREVEffectXFadeLooperGUI>(self.lock()); };
  xFadeLengthSlider_->setAction([me](XSlider* s) {
    if (auto p = me()) p->xFadeLengthSlider(s);
  });
  QObject::connect(xFadeLengthValueStepper_, &QSpinBox::valueChanged, xFadeLengthValueStepper_, [me](int v) {
    if (auto p = me()) p->xFadeLengthValueStepper(v);
  });
  QObject::connect(fadeCurveCntrl_, &QComboBox::activated, fadeCurveCntrl_, [me](int index) {
    if (auto p = me()) p->fadeCurveType(index);
  });
  fadeLinearCurve_->setAction([me](XButton* b) {
    if (auto p = me()) p->fadeLinearCurve(b);
  });
}

void XBREVEffectXFadeLooperGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  if (ready_) return;
  ready_ = true;
  if (xFadeLengthValueCntrl_) xFadeLengthValueCntrl_->setTextControlDelegate(this);
  if (fadeLinearCurve_) fadeLinearCurve_->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
  syncGUIsToAudioEffect();
}

Ref<XBREVEffectXFadeLooper> XBREVEffectXFadeLooperGUI::dspEffect() const {
  return refCast<XBREVEffectXFadeLooper>(audioGenerator());
}

bool XBREVEffectXFadeLooperGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectXFadeLooper*>(object) != nullptr;
}

double XBREVEffectXFadeLooperGUI::msecsOf(uint64_t frames) const {
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  return effect ? XUtilities::framesToMSecs(double(frames), effect->sampleRate()) : 0.0;
}

uint64_t XBREVEffectXFadeLooperGUI::framesOf(double msecs) const {
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  // Written as a negated test so that NaN also gives 0 frames.
  if (!effect || !(msecs > 0.0)) return 0;
  // At 44100 Hz, 12.5 ms is 551.25 frames and becomes 551. Rounding to float first lifts a product
  // just under a whole number, such as 440.99999999, to 441 before the fraction is cut.
  return static_cast<uint64_t>(static_cast<float>(msecs * effect->sampleRate() / 1000.0));
}

void XBREVEffectXFadeLooperGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  if (!effect) return;
  const uint64_t length = effect->xFadeLength(), most = effect->maxXFadeLength();
  const double m = msecsOf(length);
  const QString text = QString::asprintf("%d", static_cast<int>(m));
  if (xFadeLengthValueText_) xFadeLengthValueText_->setText(text);
  if (xFadeLengthValueCntrl_) xFadeLengthValueCntrl_->setStringValue(text);
  if (xFadeLengthValueStepper_) {
    // setRange and setValue can emit valueChanged, which would write the truncated milliseconds
    // back as a new length: 551 frames at 44100 Hz show as 12 ms, and 12 ms would return as 529
    // frames.
    const QSignalBlocker quiet(xFadeLengthValueStepper_);
    xFadeLengthValueStepper_->setRange(0, static_cast<int>(msecsOf(most)));
    xFadeLengthValueStepper_->setValue(static_cast<int>(m));
  }
  const bool room = most != 0;
  if (xFadeLengthSlider_) xFadeLengthSlider_->setNormalizedValue(room ? double(length) / double(most) : 0.0);
  for (QWidget* w :
       {static_cast<QWidget*>(xFadeLengthSlider_.data()), static_cast<QWidget*>(xFadeLengthValueCntrl_.data()),
        static_cast<QWidget*>(xFadeLengthValueStepper_.data())})
    if (w) w->setEnabled(room);
  // Type 0 is the first entry; any other value shows as the second, the same split that
  // fadeCurveType makes.
  const bool exp = effect->xFadeCurveType() == 0;
  if (fadeCurveTypeLabel_) fadeCurveTypeLabel_->setText(exp ? QStringLiteral("ExpCurve") : QStringLiteral("S-Curve"));
  if (fadeCurveCntrl_) {
    const QSignalBlocker quiet(fadeCurveCntrl_);
    fadeCurveCntrl_->setCurrentIndex(exp ? 0 : 1);
  }
}

void XBREVEffectXFadeLooperGUI::xFadeLengthSlider(XSlider* sender) {
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  if (!effect || !sender) return;
  const double pos = sender->normalizedValue();
  // Converting a negative or NaN position to an unsigned count is undefined, so such values are
  // ignored. Position 0.25 of a 44100-frame maximum sets 11025 frames.
  if (std::isfinite(pos) && pos >= 0.0)
    effect->setXFadeLength(static_cast<uint64_t>(pos * double(effect->maxXFadeLength())));
}

void XBREVEffectXFadeLooperGUI::xFadeLengthValueStepper(int msecs) {
  if (Ref<XBREVEffectXFadeLooper> effect = dspEffect()) effect->setXFadeLength(framesOf(msecs));
}

void XBREVEffectXFadeLooperGUI::fadeCurveType(int32_t type) {
  if (Ref<XBREVEffectXFadeLooper> effect = dspEffect()) effect->setXFadeCurveType(type == 0 ? 0 : 1);
}

void XBREVEffectXFadeLooperGUI::fadeLinearCurve(XButton*) {
  // (0.5, 0.5) is the middle of the straight line from (0, 0) to (1, 1); the curve type is not set
  // here.
  if (Ref<XBREVEffectXFadeLooper> effect = dspEffect()) effect->setXFadeCntrlPoint(0.5f, 0.5f);
}

void XBREVEffectXFadeLooperGUI::textControlDone(XTextControl* field, const QString& stringValue) {
  if (!field || field != xFadeLengthValueCntrl_.data()) return;
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  if (!effect) return;
  bool ok = false;
  const double ms = stringValue.trimmed().toDouble(&ok);
  if (ok && std::isfinite(ms))
    effect->setXFadeLength(framesOf(ms));
  else
    syncGUIsToAudioEffect();
}

std::optional<QString> XBREVEffectXFadeLooperGUI::textControlStringValue(XTextControl* field) {
  Ref<XBREVEffectXFadeLooper> effect = dspEffect();
  // A foreign field or a missing effect yields a null string inside a filled optional, not an
  // empty optional.
  if (!effect || !field || field != xFadeLengthValueCntrl_.data()) return QString();
  return QString::asprintf("%llu", static_cast<unsigned long long>(static_cast<float>(msecsOf(effect->xFadeLength()))));
}
