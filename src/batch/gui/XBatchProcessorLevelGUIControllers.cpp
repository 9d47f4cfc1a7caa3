/*
 * Edits the normalise level, the dither depth and the loop offsets of a batch step. In each editor
 * the sync method carries stored values to the controls, and small setters carry input back
 * through guarded(). A refresh changes the same controls that report input, so steppers are
 * updated with signals blocked, and the dither buttons react to clicked, which setChecked()
 * doesn't emit. Without parameters of the right class the controls show 0 dB, 16 bits or zero
 * offsets, and input is not written to any parameters.
 */
#include "batch/gui/XBatchProcessorLevelGUIControllers.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "ui/controls/XSlider.h"

namespace {

constexpr double kMinDb = XBatchProcessorNormalizeToFuncPrms::kMinDb;
constexpr double kMaxDb = XBatchProcessorNormalizeToFuncPrms::kMaxDb;

double clipDb(double v) { return std::clamp(v, kMinDb, kMaxDb); }
// The sign is printed for positive levels too: 3 gives "+3.00", -6 gives "-6.00" and 0 gives
// "+0.00".
QString levelText(double dB) { return QString::asprintf("%+02.2f", dB); }
QString offsetText(int64_t frames) { return QString::asprintf("%+lld", static_cast<long long>(frames)); }

}  // namespace

// ---- Normalise ----

XBatchProcessorNormalizeToFuncPrms* XBatchProcessorNormalizeToGUIController::customFuncPrms() const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorNormalizeToFuncPrms>();
}

void XBatchProcessorNormalizeToGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  ratioSlider_ = makeSlider("ratioSlider", {-96, -48, -24, -12, -6, 0, 6}, 0);
  ratioSliderValueText_ = makeLabel("ratioSliderValueText", levelText(0));
  ratioSliderValueCntrl_ = makeField("ratioSliderValueCntrl");
  gainValueStepper_ =
      makeStepper("gainValueStepper", kMinDb, kMaxDb, 2, [this](double v) { setGainDbValue(static_cast<float>(v)); });
  addRow(efxContainer(), QObject::tr("Peak (dB)"),
         {ratioSlider_, ratioSliderValueText_, ratioSliderValueCntrl_, gainValueStepper_});
  syncGUIToBatchProcessor();
}

void XBatchProcessorNormalizeToGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  XBatchProcessorNormalizeToFuncPrms* p = customFuncPrms();
  const double dB = p ? p->normalizeTodBValue() : 0.0;
  // The last set level is kept when there are no parameters, although the controls then show 0.
  if (p) gainDbValue_ = static_cast<float>(dB);
  ratioSlider_->setTableValue(dB);
  ratioSliderValueText_->setText(levelText(dB));
  // With signals on, the stepper would pass its two-decimal value to setGainDbValue(), and a
  // stored -0.126 would be overwritten with -0.13.
  showQuietly(gainValueStepper_.data(), dB);
}

void XBatchProcessorNormalizeToGUIController::sliderMoved(XSlider* slider) {
  if (slider == ratioSlider_) ratioSliderValueText_->setText(levelText(clipDb(slider->tableValue())));
}

void XBatchProcessorNormalizeToGUIController::sliderReleased(XSlider* slider) {
  if (slider != ratioSlider_) return;
  setGainDbValue(static_cast<float>(clipDb(slider->tableValue())));
  // The label is read back from the parameters, so it shows what they hold after the write,
  // including when the write failed.
  if (XBatchProcessorNormalizeToFuncPrms* p = customFuncPrms())
    ratioSliderValueText_->setText(levelText(p->normalizeTodBValue()));
}

void XBatchProcessorNormalizeToGUIController::setGainDbValue(float dB) {
  // Clipped here as well, so the limits hold for every caller. gainDbValue_ changes even when
  // there are no parameters to write.
  gainDbValue_ = static_cast<float>(clipDb(dB));
  if (XBatchProcessorNormalizeToFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorNormalizeToGUIController setGainDbValue", [&] { p->setNormalizeTodBValue(gainDbValue_); });
}

QString XBatchProcessorNormalizeToGUIController::fieldText(XTextControl*) {
  XBatchProcessorNormalizeToFuncPrms* p = customFuncPrms();
  // No plus sign here, unlike the label: 3 is offered for editing as "3.00".
  return QString::asprintf("%02.2f", p ? p->normalizeTodBValue() : 0.0);
}

void XBatchProcessorNormalizeToGUIController::fieldDone(XTextControl*, const QString& text) {
  // The clip works on the double, before narrowing, so a typed 1e300 becomes kMaxDb instead of
  // overflowing the float. Text without a number counts as 0 dB.
  setGainDbValue(static_cast<float>(clipDb(doubleValue(text))));
}

// ---- Dither ----

XBatchProcessorDitherFuncPrms* XBatchProcessorApplyDitherGUIController::customFuncPrms() const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorDitherFuncPrms>();
}

void XBatchProcessorApplyDitherGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  // view() returns the widget under construction, as it is stored before viewDidLoad() runs. The
  // group belongs to it and keeps one button checked at a time.
  group_ = new QButtonGroup(view());
  const auto radio = [this](const char* name, const QString& title, int tag) {
    auto* b = new QRadioButton(title);
    b->setObjectName(name);
    // The id is the bit depth itself, which bitDepth() later writes unchanged.
    group_->addButton(b, tag);
    QObject::connect(b, &QRadioButton::clicked, b, [this, b] { bitDepth(b); });
    return b;
  };
  bitDepth8_ = radio("bitDepth8", QObject::tr("8 bits"), 8);
  bitDepth12_ = radio("bitDepth12", QObject::tr("12 bits"), 12);
  bitDepth16_ = radio("bitDepth16", QObject::tr("16 bits"), 16);
  addRow(efxContainer(), QObject::tr("Dither to"), {bitDepth8_, bitDepth12_, bitDepth16_});
  syncGUIToBatchProcessor();
}

int XBatchProcessorApplyDitherGUIController::tagOf(QRadioButton* button) const {
  return group_ ? group_->id(button) : -1;
}

void XBatchProcessorApplyDitherGUIController::bitDepth(QObject* sender) {
  auto* b = qobject_cast<QRadioButton*>(sender);
  // A negative id must stop here, since the cast to uint32_t below would turn -1 into 4294967295.
  if (!b || tagOf(b) < 0) return;
  if (XBatchProcessorDitherFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorApplyDitherGUIController bitDepth",
            [&] { p->setBitDepth(static_cast<uint32_t>(tagOf(b))); });
}

void XBatchProcessorApplyDitherGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  XBatchProcessorDitherFuncPrms* p = customFuncPrms();
  // Depths other than 8 and 12 all select the 16 button, e.g. 24; the stored value isn't changed
  // by that.
  const uint32_t bits = p ? p->bitDepth() : 16;
  (bits == 8 ? bitDepth8_ : bits == 12 ? bitDepth12_ : bitDepth16_)->setChecked(true);
}

// ---- Loop offsets ----

XBatchProcessorLoopOffsetFuncPrms* XBatchProcessorLoopOffsetGUIController::customFuncPrms() const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorLoopOffsetFuncPrms>();
}

void XBatchProcessorLoopOffsetGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  const auto stepper = [](const char* name) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(-kStepperLimit, kStepperLimit);
    noTyping(s);
    return s;
  };
  startOffsetValueText_ = makeLabel("startOffsetValueText", offsetText(0));
  startOffsetValueCntrl_ = makeField("startOffsetValueCntrl");
  startOffsetStepper_ = stepper("startOffsetStepper");
  endOffsetValueText_ = makeLabel("endOffsetValueText", offsetText(0));
  endOffsetValueCntrl_ = makeField("endOffsetValueCntrl");
  endOffsetStepper_ = stepper("endOffsetStepper");
  addRow(efxContainer(), QObject::tr("Loop start (frames)"),
         {startOffsetStepper_, startOffsetValueText_, startOffsetValueCntrl_});
  addRow(efxContainer(), QObject::tr("Loop end (frames)"),
         {endOffsetStepper_, endOffsetValueText_, endOffsetValueCntrl_});
  // Connected only now, so creating the steppers and setting their ranges writes nothing.
  QObject::connect(startOffsetStepper_, &QSpinBox::valueChanged, startOffsetStepper_,
                   [this](int v) { setStartOffset(v); });
  QObject::connect(endOffsetStepper_, &QSpinBox::valueChanged, endOffsetStepper_, [this](int v) { setEndOffset(v); });
  syncGUIToBatchProcessor();
}

void XBatchProcessorLoopOffsetGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  XBatchProcessorLoopOffsetFuncPrms* p = customFuncPrms();
  if (p) {
    startOffset_ = p->loopStartOffset();
    endOffset_ = p->loopEndOffset();
  }
  startOffsetValueText_->setText(offsetText(p ? startOffset_ : 0));
  endOffsetValueText_->setText(offsetText(p ? endOffset_ : 0));
  // The stepper holds an int, so the offset is limited to its range before the narrowing cast,
  // while the label above shows the full number. Blocked signals keep the limited value from being
  // written back as the offset.
  showQuietly(startOffsetStepper_.data(),
              static_cast<int>(std::clamp<int64_t>(p ? startOffset_ : 0, -kStepperLimit, kStepperLimit)));
  showQuietly(endOffsetStepper_.data(),
              static_cast<int>(std::clamp<int64_t>(p ? endOffset_ : 0, -kStepperLimit, kStepperLimit)));
}

void XBatchProcessorLoopOffsetGUIController::setStartOffset(int64_t frames) {
  // Takes the offset as given: a typed value isn't held to kStepperLimit, which bounds only the
  // steppers.
  startOffset_ = frames;
  if (XBatchProcessorLoopOffsetFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorLoopOffsetGUIController setStartOffset", [&] { p->setLoopStartOffset(frames); });
}

void XBatchProcessorLoopOffsetGUIController::setEndOffset(int64_t frames) {
  endOffset_ = frames;
  if (XBatchProcessorLoopOffsetFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorLoopOffsetGUIController setEndOffset", [&] { p->setLoopEndOffset(frames); });
}

QString XBatchProcessorLoopOffsetGUIController::fieldText(XTextControl* field) {
  XBatchProcessorLoopOffsetFuncPrms* p = customFuncPrms();
  if (!p) return offsetText(0);
  // The text carries a sign, e.g. "+120", which integerValue() reads back as 120.
  return offsetText(field == startOffsetValueCntrl_ ? p->loopStartOffset() : p->loopEndOffset());
}

void XBatchProcessorLoopOffsetGUIController::fieldDone(XTextControl* field, const QString& text) {
  // textControlDone() passes on owned fields only and this editor makes two, so a field other than
  // the start one is the end one.
  if (field == startOffsetValueCntrl_)
    setStartOffset(integerValue(text));
  else
    setEndOffset(integerValue(text));
}
