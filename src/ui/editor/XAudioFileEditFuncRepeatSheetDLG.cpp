/*
 * Edits how often a selection is repeated and whether the joints are cross-faded. The cycle count
 * and the cross-fade switch live in the base class, and the widgets only mirror them. A step, a
 * typed number or a click stores its value first, and updateGUI then writes the stored state back
 * to the controls. The cross-fader may be set before or after the window loads, so both paths end
 * in bindLooper.
 */
#include "ui/editor/XAudioFileEditFuncRepeatSheetDLG.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "effects/XBREVEffectXFadeLooper.h"
#include "ui/editor/XProcessingSheetWindow.h"

XAudioFileEditFuncRepeatSheetDLG::XAudioFileEditFuncRepeatSheetDLG() = default;

XAudioFileEditFuncRepeatSheetDLG::~XAudioFileEditFuncRepeatSheetDLG() {
  // Null when the window never loaded, since windowDidLoad is what makes this GUI.
  if (xFadeLooperGUI_) xFadeLooperGUI_->setAudioGenerator({});
}

void XAudioFileEditFuncRepeatSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  // One container each for the count, the switch and the cross-fader's editor, used by index
  // below.
  const std::vector<QWidget*> containers = window()->addContainers(3);
  auto* grid = new QGridLayout(containers[0]);
  grid->addWidget(new QLabel(QStringLiteral("Repeat:"), containers[0]), 0, 0);
  numOfCyclesValueText_ = new QLabel(containers[0]);
  numOfCyclesValueText_->setObjectName(QStringLiteral("numOfCyclesValueText"));
  numOfCyclesCntrl_ = new XTextControl(containers[0]);
  numOfCyclesCntrl_->setObjectName(QStringLiteral("numOfCyclesCntrl"));
  numOfCyclesCntrl_->setTextControlDelegate(this);
  numOfCyclesValueStepper_ = new QSpinBox(containers[0]);
  numOfCyclesValueStepper_->setObjectName(QStringLiteral("numOfCyclesValueStepper"));
  numOfCyclesValueStepper_->setRange(1, int(kMaxRepetitions));
  // The field lies over the text it edits.
  grid->addWidget(numOfCyclesValueText_, 0, 1);
  grid->addWidget(numOfCyclesCntrl_, 0, 1);
  grid->addWidget(numOfCyclesValueStepper_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("times"), containers[0]), 0, 3);
  applyXFadeButton_ = new QCheckBox(QStringLiteral("Cross-fade the joints"), containers[1]);
  applyXFadeButton_->setObjectName(QStringLiteral("applyXFadeButton"));
  (new QVBoxLayout(containers[1]))->addWidget(applyXFadeButton_);
  xFadeLooperGUI_ = makeRef<XBREVEffectXFadeLooperGUI>();
  xFadeLooperGUI_->buildInto(containers[2]);

  // The stepper is the connection's context object, so the connection ends with it.
  QObject::connect(numOfCyclesValueStepper_, &QSpinBox::valueChanged, numOfCyclesValueStepper_, [this](int v) {
    if (syncing_) return;
    setRepetitions(std::min<int64_t>(v, kMaxRepetitions));
    updateGUI();
  });
  // clicked comes from the user only, not from setChecked, so this handler needs no syncing_ test.
  QObject::connect(applyXFadeButton_, &QCheckBox::clicked, applyXFadeButton_, [this](bool on) {
    setApplyXFade(on);
    updateGUI();
  });
  bindLooper();
  updateGUI();
}

void XAudioFileEditFuncRepeatSheetDLG::setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper) {
  XAudioFileEditFuncRepeatDLG::setXFadeLooper(looper);
  bindLooper();
  if (isWindowLoaded()) updateGUI();
}

// Does nothing until both the GUI and the looper exist; whichever arrives second makes the
// binding.
void XAudioFileEditFuncRepeatSheetDLG::bindLooper() {
  if (xFadeLooperGUI_ && xFadeLooper()) xFadeLooperGUI_->setAudioGenerator(xFadeLooper());
}

void XAudioFileEditFuncRepeatSheetDLG::setRepetitions(int64_t repetitions) {
  // The stored cycles include the selection itself: 3 repetitions store 4, 0 is raised to 1 and
  // stores 2, 150 is cut to 99 and stores 100. Clamping in 64 bits comes before the narrowing, so
  // a negative or huge number can't wrap.
  setNumOfCycles(uint32_t(std::clamp<int64_t>(repetitions, 1, kMaxRepetitions)) + 1);
}

void XAudioFileEditFuncRepeatSheetDLG::updateGUI() {
  if (!isWindowLoaded()) return;
  // setValue emits valueChanged when the number differs; without the flag the handler would store
  // the count and enter updateGUI again.
  syncing_ = true;
  Ref<XBREVEffectXFadeLooper> looper = xFadeLooper();
  // A longest cross-fade of 0 greys the box out, but its tick still shows the stored choice.
  applyXFadeButton_->setEnabled(looper && looper->maxXFadeLength() != 0);
  applyXFadeButton_->setChecked(applyXFade());
  numOfCyclesValueStepper_->setValue(int(repetitions()));
  const QString shown = QString::asprintf("%llu", static_cast<unsigned long long>(repetitions()));
  numOfCyclesValueText_->setText(shown);
  syncing_ = false;
}

std::optional<QString> XAudioFileEditFuncRepeatSheetDLG::textControlStringValue(XTextControl* field) {
  if (field && field == numOfCyclesCntrl_.data())
    return QString::asprintf("%llu", static_cast<unsigned long long>(repetitions()));
  return QString();
}

void XAudioFileEditFuncRepeatSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  if (!field || field != numOfCyclesCntrl_.data()) return;
  // Below 2 counts as 1, above 99 as 99; a text that is no number as 1.
  setRepetitions(stringValue.trimmed().toLongLong());
  // Shows the count that was really stored: a typed 150 comes back as 99 in both the text and the
  // stepper.
  updateGUI();
}
