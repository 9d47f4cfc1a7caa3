/*
 * Turns edits of rate, tempo or length into one playback rate on the bound effect, and writes the
 * effect's state back into the controls. Typed entries reach textControlDone, and the stepper
 * reaches setDestBpmValue; both convert to a rate and pass it to setRateValue, which clips it,
 * while the slider sends its table value directly. syncGUIsToAudioEffect runs the other way and
 * reads only the effect, never the cached rateValue_ or overlap_. Controls must be built before
 * awakeFromNib, which gives the slider its table and the fields their delegate before the first
 * refresh.
 */
#include "ui/effects/XBREVEffectAUTimeStretcherGUI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "ui/controls/XControlNames.h"

// Creates the widgets, lays them out and connects the overlap buttons, slider and stepper. The
// text fields get their delegate later, in awakeFromNib. The members are QPointers, so they turn
// null if Qt deletes a widget with its parent, which is why later code tests them before use.
void XBREVEffectAUTimeStretcherGUI::buildOwnControls(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(8, 8, 8, 8);
  auto named = [](auto* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  auto valueField = [&](const char* name) {
    auto* f = named(new XTextControl(parent), name);
    f->setMinimumWidth(72);
    return f;
  };
  auto label = [&](const char* name) { return named(new QLabel(parent), name); };
  rateSlider_ = named(new XSlider(Qt::Horizontal, parent), "rateSlider");
  rateSlider_->setMinimumWidth(240);
  rateSliderValueCntrl_ = valueField("rateSliderValueCntrl");
  rateSliderValueText_ = label("rateSliderValueText");
  sourceBPMValueCntrl_ = valueField("sourceBPMValueCntrl");
  sourceBPMValueText_ = label("sourceBPMValueText");
  destBPMValueCntrl_ = valueField("destBPMValueCntrl");
  destBPMValueText_ = named(new QLineEdit(parent), "destBPMValueText");
  destBPMValueText_->setReadOnly(true);
  destBPMValueText_->setFixedWidth(64);
  destBPMStepper_ = named(new QSpinBox(parent), "destBPMStepper");
  // The tempo is taken once typed, not at each key: the refresh would rewrite the typing.
  destBPMStepper_->setKeyboardTracking(false);
  sourceFrameLength_ = label("sourceFrameLength");
  sourceTimeLength_ = label("sourceTimeLength");
  destFrameLength_ = valueField("destFrameLength");
  destTimeLength_ = valueField("destTimeLength");
  destFrameLengthText_ = label("destFrameLengthText");
  destTimeLengthText_ = label("destTimeLengthText");

  // Each click-to-edit field lies over the text it edits.
  grid->addWidget(new QLabel(QStringLiteral("Rate"), parent), 0, 0);
  grid->addWidget(rateSlider_, 0, 1, 1, 3);
  grid->addWidget(rateSliderValueText_, 1, 1);
  grid->addWidget(rateSliderValueCntrl_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Overlap"), parent), 2, 0);
  // The row joins the grid empty; overlapButtons_.build fills it below, once the callback that
  // needs the weak reference can be made.
  auto* row = new QHBoxLayout();
  grid->addLayout(row, 2, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Source BPM"), parent), 3, 0);
  grid->addWidget(sourceBPMValueText_, 3, 1);
  grid->addWidget(sourceBPMValueCntrl_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Destination BPM"), parent), 4, 0);
  grid->addWidget(destBPMValueText_, 4, 1);
  grid->addWidget(destBPMValueCntrl_, 4, 1);
  grid->addWidget(destBPMStepper_, 4, 2);
  grid->addWidget(new QLabel(QStringLiteral("Source length"), parent), 5, 0);
  grid->addWidget(sourceFrameLength_, 5, 1);
  grid->addWidget(sourceTimeLength_, 5, 2);
  grid->addWidget(new QLabel(QStringLiteral("Destination length"), parent), 6, 0);
  grid->addWidget(destFrameLengthText_, 6, 1);
  grid->addWidget(destFrameLength_, 6, 1);
  grid->addWidget(destTimeLengthText_, 6, 2);
  grid->addWidget(destTimeLength_, 6, 2);
  XControlNames::nameAfter(QStringLiteral("Rate"), {rateSlider_, rateSliderValueCntrl_});
  XControlNames::nameAfter(QStringLiteral("Source BPM"), {sourceBPMValueCntrl_});
  XControlNames::nameAfter(QStringLiteral("Destination BPM"), {destBPMValueCntrl_, destBPMValueText_, destBPMStepper_});
  XControlNames::nameAfter(QStringLiteral("Destination length (frames)"), {destFrameLength_});
  XControlNames::nameAfter(QStringLiteral("Destination length (time)"), {destTimeLength_});

  // The callbacks hold a weak reference and lock it on each call. A strong one would let the
  // panel's own widgets keep the panel alive; with this one, a signal that arrives after the panel
  // is gone does nothing.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  auto me = [self] { return refCast<XBREVEffectAUTimeStretcherGUI>(self.lock()); };
  overlapButtons_.build(parent, row, [me](uint32_t overlap) {
    if (auto p = me()) p->setOverlap(overlap);
  });
  rateSlider_->setAction([me](XSlider* sender) {
    if (auto p = me()) p->rateSlider(sender);
  });
  QObject::connect(destBPMStepper_, &QSpinBox::valueChanged, destBPMStepper_, [me](int v) {
    if (auto p = me()) p->setDestBpmValue(static_cast<float>(v));
  });
}

// The base class runs on each call, but the setup below it runs once, guarded by ready_. A second
// call therefore neither repeats the setup nor refreshes the controls.
void XBREVEffectAUTimeStretcherGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  if (ready_) return;
  ready_ = true;
  if (rateSlider_) {
    rateSlider_->setTable(kRateTable, 3);
    // The default is given as a slider position, so rate 1.0 is converted through the table. This
    // has to follow setTable, as the position depends on the table in use.
    rateSlider_->setDefaultValue(rateSlider_->tableValueToNorm(1.0));
  }
  overlapButtons_.awakeFromNib();
  const QColor white08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
  for (XTextControl* f : {destFrameLength_.data(), destTimeLength_.data()})
    if (f) f->setTitleTextColor(white08);
  if (destBPMValueCntrl_) destBPMValueCntrl_->setTextControlTextField(destBPMValueText_);
  for (XTextControl* f : {rateSliderValueCntrl_.data(), destBPMValueCntrl_.data(), sourceBPMValueCntrl_.data(),
                          destFrameLength_.data(), destTimeLength_.data()})
    if (f) f->setTextControlDelegate(this);
  // The refresh comes last, when the slider has its table and can place the effect's rate
  // correctly.
  syncGUIsToAudioEffect();
}

// The bound generator as a time stretcher. The result can be empty, and the methods here that use
// it test it first.
Ref<XBREVEffectAUTimeStretcher> XBREVEffectAUTimeStretcherGUI::dspEffect() const {
  return refCast<XBREVEffectAUTimeStretcher>(audioGenerator());
}

// A null object gives false, since dynamic_cast of a null pointer yields null.
bool XBREVEffectAUTimeStretcherGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectAUTimeStretcher*>(object) != nullptr;
}

// Source length divided by rate: 48000 frames at rate 0.5 give 96000. A rate of 0 returns the
// source length instead of dividing. The division is done in float, so lengths above 16777216
// frames (2 to the power 24) can come out rounded. Without an effect the result is 0.
uint64_t XBREVEffectAUTimeStretcherGUI::destinationFrames() const {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (!effect) return 0;
  const uint64_t n = effect->sourceFrameLength();
  const float r = effect->rate();
  return r == 0.0f ? n : static_cast<uint64_t>(static_cast<float>(n) / r);
}

// Rewrites the controls from the effect. Label and click-to-edit field of a pair get the same
// text, so the two agree whichever is showing. textControlDone also calls this to put back the
// current values after an entry it can't use.
void XBREVEffectAUTimeStretcherGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (!effect) return;
  const float r = effect->rate();
  if (rateSlider_) rateSlider_->setTableValue(r);
  const QString rate = QString::asprintf("%02.2f", double(r));
  if (rateSliderValueCntrl_) rateSliderValueCntrl_->setStringValue(rate);
  if (rateSliderValueText_) rateSliderValueText_->setText(rate);
  // Tempos outside 0 to 300 show as a dash, and so does NaN, which fails both comparisons. A
  // source of 200 BPM at rate 2 would be 400, so its destination shows the dash.
  auto tempoText = [](float bpm) {
    return bpm >= 0.0f && bpm <= kMaxShownBpm ? QString::asprintf("%02.1f", double(bpm)) : QStringLiteral("-");
  };
  const float b = effect->bpmTempo();
  if (sourceBPMValueCntrl_) sourceBPMValueCntrl_->setStringValue(tempoText(b));
  if (sourceBPMValueText_) sourceBPMValueText_->setText(tempoText(b));
  const float d = r * b;
  if (destBPMValueCntrl_) destBPMValueCntrl_->setStringValue(tempoText(d));
  if (destBPMValueText_) destBPMValueText_->setText(tempoText(d));
  if (destBPMStepper_) {
    // Signals stay blocked while range and value change, or the stepper would call setDestBpmValue
    // and round the rate to a whole tempo. With a source of 120 and a rate of 1.254 the
    // destination is 150.48 and the stepper shows 150; an unblocked signal would send back 150 /
    // 120 = 1.25.
    const QSignalBlocker quiet(destBPMStepper_);
    // The top of the range is twice the source tempo, matching the highest rate of 2: a source of
    // 120 gives 0 to 240. The cap of 1e6 keeps the conversion to int in range for a huge tempo.
    const double most = std::clamp(2.0 * double(b), 0.0, 1e6);
    destBPMStepper_->setRange(0, static_cast<int>(most));
    destBPMStepper_->setValue(static_cast<int>(std::lround(std::clamp(double(d), 0.0, most))));
  }
  const float rate0 = effect->sourceSampleRate();
  const uint64_t n = effect->sourceFrameLength();
  const QString sourceFrames = QString::asprintf("%llu", static_cast<unsigned long long>(n));
  const QString sourceTime = QString::fromStdString(XUtilities::framesToTime(static_cast<int64_t>(n), rate0));
  if (sourceFrameLength_) sourceFrameLength_->setText(sourceFrames);
  if (sourceTimeLength_) sourceTimeLength_->setText(sourceTime);
  const uint64_t m = destinationFrames();
  const QString destFrames = QString::asprintf("%llu", static_cast<unsigned long long>(m));
  const QString destTime = QString::fromStdString(XUtilities::framesToTime(static_cast<int64_t>(m), rate0));
  if (destFrameLength_) destFrameLength_->setStringValue(destFrames);
  if (destFrameLengthText_) destFrameLengthText_->setText(destFrames);
  if (destTimeLength_) destTimeLength_->setStringValue(destTime);
  if (destTimeLengthText_) destTimeLengthText_->setText(destTime);
  updateOverlapButtons();
}

// Shows the overlap the effect reports, not the overlap_ last requested through this panel.
void XBREVEffectAUTimeStretcherGUI::updateOverlapButtons() {
  if (Ref<XBREVEffectAUTimeStretcher> effect = dspEffect()) overlapButtons_.update(effect->overlap());
}

// Sends the slider's rate without going through setRateValue, so rateValue_ keeps its earlier
// value.
void XBREVEffectAUTimeStretcherGUI::rateSlider(XSlider* sender) {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (effect && sender && std::isfinite(sender->tableValue()))
    effect->setRate(static_cast<float>(sender->tableValue()));
}

// The common end of typed and stepped edits. The finite test comes before clipping, so NaN or
// infinity leaves both rateValue_ and the effect as they were. The clipped rate is stored even
// when no effect is bound.
void XBREVEffectAUTimeStretcherGUI::setRateValue(float rate) {
  if (!std::isfinite(rate)) return;
  rateValue_ = static_cast<float>(
      XNumericalUtilities::clipValue(rate, XBREVEffectAUTimeStretcher::kMinRate, XBREVEffectAUTimeStretcher::kMaxRate));
  if (Ref<XBREVEffectAUTimeStretcher> effect = dspEffect()) effect->setRate(rateValue_);
}

// Divides by the source tempo, so a source of 0 or less is refused. From a source of 120, a tempo
// of 150 gives rate 1.25, while 300 gives 2.5, which setRateValue clips to 2.
void XBREVEffectAUTimeStretcherGUI::setDestBpmValue(float bpm) {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (effect && std::isfinite(bpm) && effect->bpmTempo() > 0.0f) setRateValue(bpm / effect->bpmTempo());
}

// Computed from the effect on each call, so it follows changes of rate or source tempo; 0 without
// an effect.
float XBREVEffectAUTimeStretcherGUI::destBpmValue() const {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  return effect ? effect->rate() * effect->bpmTempo() : 0.0f;
}

// A request of 1 becomes 3 and one of 64 becomes 32. The result is stored even without an effect,
// and is sent as a float.
void XBREVEffectAUTimeStretcherGUI::setOverlap(uint32_t overlap) {
  overlap_ = std::clamp<uint32_t>(overlap, 3, 32);
  if (Ref<XBREVEffectAUTimeStretcher> effect = dspEffect()) effect->setOverlap(static_cast<float>(overlap_));
}

// The null test on f matters: a QPointer whose widget is gone also yields null, and a null f would
// otherwise match it.
int64_t XBREVEffectAUTimeStretcherGUI::textControlType(XTextControl* f) {
  if (f && f == destTimeLength_.data()) return XTextControl::kTimeType;
  if (f && f == destFrameLength_.data()) return XTextControl::kIntegerType;
  return XTextControl::kFloatType;
}

// Turns a finished entry into a rate, or into a source tempo for that one field. Entries that
// can't be used end in a refresh, which replaces the typed text with the effect's current values.
void XBREVEffectAUTimeStretcherGUI::textControlDone(XTextControl* f, const QString& stringValue) {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (!f || !effect) return;
  const uint64_t n = effect->sourceFrameLength();
  // Time is handled before the number parsing below, because a time text need not be a plain
  // number. For 2500 ms at 48000 Hz the result is 120000 frames; a source of 240000 frames then
  // gives rate 2.
  if (f == destTimeLength_.data()) {
    const int64_t ms = XUtilities::timeToMSecs(stringValue.toStdString());
    const int64_t frames = static_cast<int64_t>(double(ms) * double(effect->sourceSampleRate()) / 1000.0);
    // A length of no frames (or less) is no destination.
    if (frames > 0)
      setRateValue(static_cast<float>(double(n) / double(frames)));
    else
      syncGUIsToAudioEffect();
    return;
  }
  bool ok = false;
  const double v = stringValue.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) {
    syncGUIsToAudioEffect();
    return;
  }
  if (f == rateSliderValueCntrl_.data()) {
    setRateValue(static_cast<float>(v));
  } else if (f == destBPMValueCntrl_.data()) {
    if (effect->bpmTempo() > 0.0f)
      setRateValue(static_cast<float>(v / double(effect->bpmTempo())));
    else
      syncGUIsToAudioEffect();
  } else if (f == sourceBPMValueCntrl_.data()) {
    // Changes the source tempo and sends no rate. The destination tempo is the product of both, so
    // it moves with the source.
    effect->setBpmTempo(static_cast<float>(v));
  } else if (f == destFrameLength_.data()) {
    // Source frames over wanted frames: 48000 over 96000 gives rate 0.5. The test keeps zero out
    // of the division and negative lengths out of the rate.
    if (v > 0.0)
      setRateValue(static_cast<float>(double(n) / v));
    else
      syncGUIsToAudioEffect();
  }
}

// Supplies the text of a field from the effect's current state. Tempos come with two decimals and
// no upper limit here, whereas the refresh writes one decimal and a dash above 300. An unknown
// field or an unbound panel gets an empty string, not an absent value.
std::optional<QString> XBREVEffectAUTimeStretcherGUI::textControlStringValue(XTextControl* f) {
  Ref<XBREVEffectAUTimeStretcher> effect = dspEffect();
  if (!f || !effect) return QString();
  const float r = effect->rate();
  if (f == rateSliderValueCntrl_.data()) return QString::asprintf("%02.2f", double(r));
  if (f == destBPMValueCntrl_.data()) return QString::asprintf("%02.2f", double(r * effect->bpmTempo()));
  if (f == sourceBPMValueCntrl_.data()) return QString::asprintf("%02.2f", double(effect->bpmTempo()));
  if (f == destFrameLength_.data())
    return QString::asprintf("%llu", static_cast<unsigned long long>(destinationFrames()));
  if (f == destTimeLength_.data())
    return QString::fromStdString(
        XUtilities::framesToTime(static_cast<int64_t>(destinationFrames()), double(effect->sourceSampleRate())));
  return QString();
}
