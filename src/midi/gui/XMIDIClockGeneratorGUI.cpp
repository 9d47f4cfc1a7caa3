/*
 * Shows a clock generator's tempo on a slider, a stepper and a text field, and sends slider and
 * stepper input back to it. The controls do not update one another: input sets the generator's
 * tempo, its notification reaches bpmChanged, and updateBPMValue redraws all three from the
 * generator's value. The generator is locked from a weak reference at each use, so once it is gone
 * input has no effect.
 */
#include "midi/gui/XMIDIClockGeneratorGUI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>

#include "core/ReportError.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderControl.h"
#include "ui/controls/XSliderTextField.h"

XMIDIClockGeneratorGUI::XMIDIClockGeneratorGUI() = default;

// The observers capture this, so they must go before the object does.
XMIDIClockGeneratorGUI::~XMIDIClockGeneratorGUI() { NotificationCenter::defaultCenter().removeObserversOf(this); }

void XMIDIClockGeneratorGUI::buildControls(QWidget* parent) {
  auto* row = new QHBoxLayout(parent);
  clockBPM_ = new QLabel(tr("BPM"), parent);
  clockBPMSlider_ = new XSlider(Qt::Horizontal, parent);
  clockBPMSlider_->setMinValue(30.0);
  clockBPMSlider_->setMaxValue(300.0);
  clockBPMValue_ = new XSliderTextField(parent);
  clockBPMStepper_ = new QSpinBox(parent);
  clockBPMStepper_->setRange(30, 300);
  clockBPMSlider_->setAccessibleName(tr("BPM"));
  clockBPMStepper_->setAccessibleName(tr("BPM"));
  row->addWidget(clockBPM_);
  row->addWidget(clockBPMSlider_);
  row->addWidget(clockBPMValue_);
  row->addWidget(clockBPMStepper_);
  clockBPMSlider_->setAction([this](XSlider* s) { clockBPMSlider(s); });
  QSpinBox* stepper = clockBPMStepper_;
  connect(stepper, &QSpinBox::valueChanged, this, [this, stepper] { clockBPMStepper(stepper); });
  // Comes last because it needs the slider and the value field to exist.
  awakeFromNib();
}

void XMIDIClockGeneratorGUI::awakeFromNib() {
  try {
    if (!clockBPMValue_ || !clockBPMSlider_) ThrowCX(kCXErrNilP);
    clockBPMValue_->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    clockBPMValue_->setTextControlDelegate(clockBPMSlider_.data());
    clockBPMValue_->setSlider(clockBPMSlider_.data());
    // Guards against a second call registering the observers twice, which would run each handler
    // twice per notification.
    if (!observing_) {
      NotificationCenter& nc = NotificationCenter::defaultCenter();
      nc.addObserver(this, XSliderMouseDown, nullptr, [this](const Notification& n) { clockBPMSliderMouseDown(n); });
      nc.addObserver(this, kXMIDIClockGeneratorCurrentBPM, nullptr, [this](const Notification& n) { bpmChanged(n); });
      observing_ = true;
    }
    updateBPMValue();
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorGUI awakeFromNib]", e.GetCode());
  }
}

void XMIDIClockGeneratorGUI::setMidiClockGenerator(const Ref<XMIDIClockGenerator>& generator) {
  generator_ = generator;
  updateBPMValue();
}

void XMIDIClockGeneratorGUI::updateBPMValue() {
  Ref<XMIDIClockGenerator> g = generator_.lock();
  if (!g) return;
  const double t = g->currentBPM();
  if (clockBPMSlider_) clockBPMSlider_->setDoubleValue(t);
  if (clockBPMStepper_) {
    // Without the blocker, setValue would reach clockBPMStepper and be taken as a user's step.
    const QSignalBlocker block(clockBPMStepper_.data());
    // The stepper holds whole numbers, so 120.7 shows as 120 here while the text field shows
    // 120.70.
    clockBPMStepper_->setValue(static_cast<int>(t));
  }
  if (clockBPMValue_) clockBPMValue_->setStringValue(QString::asprintf("%03.2f", t));
}

void XMIDIClockGeneratorGUI::bpmChanged(const Notification& notification) {
  Ref<XMIDIClockGenerator> g = generator_.lock();
  // The observer was added without naming a sender, so other generators' changes are filtered out
  // here.
  if (g && notification.object.get() == g.get()) updateBPMValue();
}

void XMIDIClockGeneratorGUI::clockBPMSlider(XSlider* sender) {
  Ref<XMIDIClockGenerator> g = generator_.lock();
  if (g && sender) g->setCurrentBPM(sender->doubleValue());
}

void XMIDIClockGeneratorGUI::clockBPMStepper(QSpinBox* sender) {
  Ref<XMIDIClockGenerator> g = generator_.lock();
  if (!g || !sender) return;
  const double s = sender->value();
  const double t = g->currentBPM();
  // Only the direction of the step counts, which keeps the fraction: at 120.7 the stepper goes
  // from 120 to 121, 121.7 is sent to the generator, and the redraw leaves the stepper at 121.
  if (t < s)
    g->setCurrentBPM(t + 1.0);
  else if (t > s)
    g->setCurrentBPM(t - 1.0);
}

QLabel* XMIDIClockGeneratorGUI::clockBPM() const { return clockBPM_; }
QSpinBox* XMIDIClockGeneratorGUI::clockBPMStepper() const { return clockBPMStepper_; }
XSlider* XMIDIClockGeneratorGUI::clockBPMSlider() const { return clockBPMSlider_; }
XSliderTextField* XMIDIClockGeneratorGUI::clockBPMValue() const { return clockBPMValue_; }
void XMIDIClockGeneratorGUI::setClockBPM(QLabel* v) { clockBPM_ = v; }
void XMIDIClockGeneratorGUI::setClockBPMStepper(QSpinBox* v) { clockBPMStepper_ = v; }
void XMIDIClockGeneratorGUI::setClockBPMSlider(XSlider* v) { clockBPMSlider_ = v; }
void XMIDIClockGeneratorGUI::setClockBPMValue(XSliderTextField* v) { clockBPMValue_ = v; }
