/*
 * Connects the controls of three step editors to their parameter objects, allowing ratios of 0.5
 * to 2 for pitch and time stretch and the parameter class's own limits for turntable speeds.
 * Dragging a slider just previews the clipped value in the controls; releasing it, finishing a
 * field or using the stepper writes to the parameters inside guarded(). In the other direction
 * syncGUIToBatchProcessor() reads the parameters back into the controls, with defaults such as
 * ratio 1.0 when there are none. Pitch is stored as a ratio, so semitones are converted on the way
 * in and out.
 */
#include "batch/gui/XBatchProcessorPitchGUIControllers.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "ui/controls/XSlider.h"

namespace {

// Both pairs of limits describe the same span, as 2^(-12/12) = 0.5 and 2^(12/12) = 2. If one pair
// changes the other must follow, or the stepper and the slider reach different pitches.
constexpr double kMinRatio = 0.5, kMaxRatio = 2.0;
constexpr double kMinSemitones = -12, kMaxSemitones = 12;
// Shown for both speeds while no parameter object is available.
constexpr double kDefaultRPM = 78;

double clipRatio(double r) { return std::clamp(r, kMinRatio, kMaxRatio); }
// Twelve equal steps to the octave: 7 semitones give 2^(7/12), about 1.498.
double semitonesToRatio(double s) { return std::pow(2.0, s / 12.0); }
double ratioToSemitones(double r) { return 12.0 * std::log2(r); }
// Also formats the turntable speeds. The width of 2 has no effect, because two decimals already
// take four characters: 78 becomes 78.00.
QString ratioText(double r) { return QString::asprintf("%02.2f", r); }

}  // namespace

// ---- Pitch ----

XBatchProcessorChangePitchFuncPrms* XBatchProcessorPitchShifterGUIController::customFuncPrms() const {
  // The base class has to be named because this method hides the base template of the same name.
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorChangePitchFuncPrms>();
}

void XBatchProcessorPitchShifterGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  // The table runs from 2^(-12/12) = 0.5 through the neutral 1.0 to 2.0, the span that clipRatio()
  // allows.
  ratioSlider_ = makeSlider("ratioSlider", {semitonesToRatio(-12), 1.0, 2.0}, 1.0);
  ratioSliderValueText_ = makeLabel("ratioSliderValueText", ratioText(1.0));
  ratioSliderValueCntrl_ = makeField("ratioSliderValueCntrl");
  semitonesValueText_ = makeLabel("semitonesValueText", QStringLiteral("+0.0"));
  semitonesValueCntrl_ = makeField("semitonesValueCntrl");
  semitonesValueStepper_ = makeStepper("semitonesValueStepper", kMinSemitones, kMaxSemitones, 1,
                                       [this](double v) { setSemitonesValue(static_cast<float>(v)); });
  changeSpeed_ = new QCheckBox(QObject::tr("Keep speed"));
  changeSpeed_->setObjectName("changeSpeed");
  addRow(efxContainer(), QObject::tr("Pitch ratio"), {ratioSlider_, ratioSliderValueText_, ratioSliderValueCntrl_});
  addRow(efxContainer(), QObject::tr("Semitones"), {semitonesValueStepper_, semitonesValueText_, semitonesValueCntrl_});
  addRow(efxContainer(), QString(), {changeSpeed_});
  // clicked is emitted for the user's click but not for setChecked(), so a refresh of the box does
  // not write the flag back.
  QObject::connect(changeSpeed_, &QCheckBox::clicked, changeSpeed_, [this] { changeSpeed(); });
  syncGUIToBatchProcessor();
}

void XBatchProcessorPitchShifterGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  if (XBatchProcessorChangePitchFuncPrms* p = customFuncPrms()) {
    const double r = p->pitchChangeRatio();
    ratioSlider_->setTableValue(r);
    ratioSliderValueText_->setText(ratioText(r));
    semitonesValueText_->setText(QString::asprintf("%+02.1f", ratioToSemitones(r)));
    // The member takes the value before it is rounded for display: a ratio of 1.5 shows as +7.0
    // but is kept as about 7.02.
    semitonesValue_ = static_cast<float>(ratioToSemitones(r));
    showQuietly(semitonesValueStepper_.data(), semitonesValue_);
    // The box says that the speed is kept, the parameter that the speed changes too, hence the
    // negation. changeSpeed() applies the same one when storing, and the two must stay in step.
    changeSpeed_->setChecked(!p->pitchChangeAlsoSpeed());
  } else {
    ratioSlider_->setTableValue(1.0);
    ratioSliderValueText_->setText(ratioText(1.0));
    showQuietly(semitonesValueStepper_.data(), 0);
  }
}

// The parameters and semitonesValue_ keep their old values during the drag; just the labels and
// the stepper follow. At ratio 0.5 the labels read 0.50 and -12.00.
void XBatchProcessorPitchShifterGUIController::sliderMoved(XSlider* slider) {
  if (slider != ratioSlider_) return;
  const double v = clipRatio(slider->tableValue());
  ratioSliderValueText_->setText(ratioText(v));
  semitonesValueText_->setText(QString::asprintf("%02.2f", ratioToSemitones(v)));
  showQuietly(semitonesValueStepper_.data(), ratioToSemitones(v));
}

void XBatchProcessorPitchShifterGUIController::sliderReleased(XSlider* slider) {
  if (slider != ratioSlider_) return;
  XBatchProcessorChangePitchFuncPrms* p = customFuncPrms();
  if (!p) return;
  // The lambda captures slider and p by reference, so guarded() has to run it before returning.
  // Casting after the clip cannot leave the range, since 0.5 and 2.0 are exact as floats.
  guarded("XBatchProcessorPitchShifterGUIController sliderMouseUpNotification",
          [&] { p->setPitchChangeRatio(static_cast<float>(clipRatio(slider->tableValue()))); });
}

void XBatchProcessorPitchShifterGUIController::changeSpeed() {
  XBatchProcessorChangePitchFuncPrms* p = customFuncPrms();
  if (!p || !changeSpeed_) return;
  // clicked arrives after the box has changed, so isChecked() is the new choice: a tick stores
  // false.
  const bool alsoSpeed = !changeSpeed_->isChecked();
  guarded("XBatchProcessorPitchShifterGUIController changeSpeed", [&] { p->setPitchChangeAlsoSpeed(alsoSpeed); });
}

void XBatchProcessorPitchShifterGUIController::setSemitonesValue(float semitones) {
  // clamp<double> is spelled out because a float argument and double limits would not deduce to
  // one type. The member is set even without parameters: 15 is kept as 12 and, if there are
  // parameters, stored as ratio 2.0.
  semitonesValue_ = static_cast<float>(std::clamp<double>(semitones, kMinSemitones, kMaxSemitones));
  XBatchProcessorChangePitchFuncPrms* p = customFuncPrms();
  if (!p) return;
  guarded("XBatchProcessorPitchShifterGUIController setSemitonesValue",
          [&] { p->setPitchChangeRatio(static_cast<float>(semitonesToRatio(semitonesValue_))); });
}

// Leaves semitonesValue_ alone; syncGUIToBatchProcessor() derives it from the stored ratio at the
// next refresh.
void XBatchProcessorPitchShifterGUIController::setRatioValue(double ratio) {
  XBatchProcessorChangePitchFuncPrms* p = customFuncPrms();
  if (!p) return;
  guarded("XBatchProcessorPitchShifterGUIController setRatioValue",
          [&] { p->setPitchChangeRatio(static_cast<float>(clipRatio(ratio))); });
}

// Builds the text from the stored ratio and not from the label, so a preview from an unfinished
// drag does not get into it. Without parameters the result is 1.00 or 0.0. A control other than
// the ratio field counts as the semitone field.
QString XBatchProcessorPitchShifterGUIController::fieldText(XTextControl* field) {
  XBatchProcessorChangePitchFuncPrms* p = customFuncPrms();
  const double r = p ? p->pitchChangeRatio() : 1.0;
  if (field == ratioSliderValueCntrl_) return ratioText(r);
  return QString::asprintf("%02.1f", ratioToSemitones(r));
}

// Typed semitones are clipped not here but as a ratio in setRatioValue(): 24 becomes 4.0 and is
// stored as 2.0, which is 12 semitones.
void XBatchProcessorPitchShifterGUIController::fieldDone(XTextControl* field, const QString& text) {
  const double v = doubleValue(text);
  if (field == ratioSliderValueCntrl_)
    setRatioValue(v);
  else
    setRatioValue(semitonesToRatio(v));
}

// ---- Time stretch ----

XBatchProcessorTimeStretchingFuncPrms* XBatchProcessorTimeStretchingGUIController::customFuncPrms() const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorTimeStretchingFuncPrms>();
}

void XBatchProcessorTimeStretchingGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  // The outer values repeat kMinRatio and kMaxRatio. A wider table would let the slider stand at
  // values that store() then clips.
  ratioSlider_ = makeSlider("ratioSlider", {0.5, 1.0, 2.0}, 1.0);
  ratioSliderValueText_ = makeLabel("ratioSliderValueText", ratioText(1.0));
  ratioSliderValueCntrl_ = makeField("ratioSliderValueCntrl");
  addRow(efxContainer(), QObject::tr("Time ratio"), {ratioSlider_, ratioSliderValueText_, ratioSliderValueCntrl_});
  syncGUIToBatchProcessor();
}

void XBatchProcessorTimeStretchingGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  XBatchProcessorTimeStretchingFuncPrms* p = customFuncPrms();
  // Both cases share one path: without parameters the ratio counts as 1.0, so slider and label go
  // back to neutral.
  const double r = p ? p->timeStretchingRatio() : 1.0;
  ratioSlider_->setTableValue(r);
  ratioSliderValueText_->setText(ratioText(r));
}

void XBatchProcessorTimeStretchingGUIController::sliderMoved(XSlider* slider) {
  // Clipped in the same way as in store(), so the label already shows, to two decimals, what the
  // release will write.
  if (slider == ratioSlider_) ratioSliderValueText_->setText(ratioText(clipRatio(slider->tableValue())));
}

// Slider release and typed field both end here, which keeps the clip and the float cast in one
// place: 3.0 is stored as 2.0. Without parameters the value is dropped.
void XBatchProcessorTimeStretchingGUIController::store(double ratio) {
  XBatchProcessorTimeStretchingFuncPrms* p = customFuncPrms();
  if (!p) return;
  guarded("XBatchProcessorTimeStretchingGUIController setTimeStretchingRatio",
          [&] { p->setTimeStretchingRatio(static_cast<float>(clipRatio(ratio))); });
}

void XBatchProcessorTimeStretchingGUIController::sliderReleased(XSlider* slider) {
  if (slider == ratioSlider_) store(slider->tableValue());
}

// The argument is unused because this editor creates a single field.
QString XBatchProcessorTimeStretchingGUIController::fieldText(XTextControl*) {
  XBatchProcessorTimeStretchingFuncPrms* p = customFuncPrms();
  return ratioText(p ? p->timeStretchingRatio() : 1.0);
}

void XBatchProcessorTimeStretchingGUIController::fieldDone(XTextControl*, const QString& text) {
  store(doubleValue(text));
}

// ---- Turntable speeds ----

XBatchProcessorPitchAndSpeedByRPMFuncPrms* XBatchProcessorChangePitchAndSpeedByRPMGUIController::customFuncPrms()
    const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorPitchAndSpeedByRPMFuncPrms>();
}

void XBatchProcessorChangePitchAndSpeedByRPMGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  sourceRPMValueText_ = makeLabel("sourceRPMValueText", ratioText(kDefaultRPM));
  sourceRPMValueCntrl_ = makeField("sourceRPMValueCntrl");
  destRPMValueText_ = makeLabel("destRPMValueText", ratioText(kDefaultRPM));
  destRPMValueCntrl_ = makeField("destRPMValueCntrl");
  useHDEngine_ = new QCheckBox(QObject::tr("High-quality engine"));
  useHDEngine_->setObjectName("useHDEngineForRendering");
  addRow(efxContainer(), QObject::tr("Source RPM"), {sourceRPMValueText_, sourceRPMValueCntrl_});
  addRow(efxContainer(), QObject::tr("Destination RPM"), {destRPMValueText_, destRPMValueCntrl_});
  addRow(efxContainer(), QString(), {useHDEngine_});
  // The lambda gets the new checked state from clicked. Naming the box as context ends the
  // connection when the box is destroyed.
  QObject::connect(useHDEngine_, &QCheckBox::clicked, useHDEngine_,
                   [this](bool on) { setUseHDEngineForRendering(on); });
  syncGUIToBatchProcessor();
}

// Can be reached before the view exists, because setUseHDEngineForRendering() does not check for
// it; the pointer is still null then.
void XBatchProcessorChangePitchAndSpeedByRPMGUIController::showHDEngine() {
  if (useHDEngine_) useHDEngine_->setChecked(useHDEngineForRendering_);
}

void XBatchProcessorChangePitchAndSpeedByRPMGUIController::syncGUIToBatchProcessor() {
  if (!isViewLoaded()) return;
  XBatchProcessorPitchAndSpeedByRPMFuncPrms* p = customFuncPrms();
  sourceRPMValueText_->setText(ratioText(p ? p->sourceRPM() : kDefaultRPM));
  destRPMValueText_->setText(ratioText(p ? p->destRPM() : kDefaultRPM));
  // The mirror follows the parameters; writing the same flag back would
  // record an empty undo step on every refresh.
  if (p) useHDEngineForRendering_ = p->useHDEngineToRender();
  // Runs without parameters too, and the box then shows the last remembered flag.
  showHDEngine();
}

// Clips to the limits of the parameter class and then reads the result back, so a typed speed
// above the maximum is replaced on screen by the maximum.
void XBatchProcessorChangePitchAndSpeedByRPMGUIController::setSourceRPMValue(double rpm) {
  if (XBatchProcessorPitchAndSpeedByRPMFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorChangePitchAndSpeedByRPMGUIController setSourceRPMValue", [&] {
      p->setSourceRPM(std::clamp(rpm, XBatchProcessorPitchAndSpeedByRPMFuncPrms::kMinRPM,
                                 XBatchProcessorPitchAndSpeedByRPMFuncPrms::kMaxRPM));
    });
  // Stands outside the condition, so that without parameters the labels return to 78.00. With
  // parameters, leaving it out would keep the old speed on screen after a change.
  syncGUIToBatchProcessor();
}

void XBatchProcessorChangePitchAndSpeedByRPMGUIController::setDestRPMValue(double rpm) {
  if (XBatchProcessorPitchAndSpeedByRPMFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorChangePitchAndSpeedByRPMGUIController setDestRPMValue", [&] {
      p->setDestRPM(std::clamp(rpm, XBatchProcessorPitchAndSpeedByRPMFuncPrms::kMinRPM,
                               XBatchProcessorPitchAndSpeedByRPMFuncPrms::kMaxRPM));
    });
  syncGUIToBatchProcessor();
}

// The member and the box change first, so the choice is remembered even without parameters. A
// later refresh that finds parameters overwrites it with their flag.
void XBatchProcessorChangePitchAndSpeedByRPMGUIController::setUseHDEngineForRendering(bool on) {
  useHDEngineForRendering_ = on;
  showHDEngine();
  if (XBatchProcessorPitchAndSpeedByRPMFuncPrms* p = customFuncPrms())
    guarded("XBatchProcessorChangePitchAndSpeedByRPMGUIController setUseHDEngineForRendering",
            [&] { p->setUseHDEngineToRender(on); });
}

QString XBatchProcessorChangePitchAndSpeedByRPMGUIController::fieldText(XTextControl* field) {
  XBatchProcessorPitchAndSpeedByRPMFuncPrms* p = customFuncPrms();
  if (!p) return ratioText(kDefaultRPM);
  return ratioText(field == sourceRPMValueCntrl_ ? p->sourceRPM() : p->destRPM());
}

// Anything but the source field goes to the destination, the same test as in fieldText(); a third
// field would need its own branch in both.
void XBatchProcessorChangePitchAndSpeedByRPMGUIController::fieldDone(XTextControl* field, const QString& text) {
  if (field == sourceRPMValueCntrl_)
    setSourceRPMValue(doubleValue(text));
  else
    setDestRPMValue(doubleValue(text));
}
