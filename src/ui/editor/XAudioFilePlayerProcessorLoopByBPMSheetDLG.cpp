/*
 * Keeps four number rows and three position buttons in step with the values held by the base
 * class. A step, a typed text or a click ends in one of the overridden setters; a number setter
 * lets the base class take the value and then redraws the four rows from the getters through
 * showValues(). That redraw writes to the steppers, which signal again, so syncing_ marks it and
 * their handlers ignore signals while it is set. Typed text is parsed in textControlDone() before
 * it reaches the same setters.
 */
#include "ui/editor/XAudioFilePlayerProcessorLoopByBPMSheetDLG.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/controls/XControlNames.h"
#include "ui/editor/XAudioFilePlayerProcessorDetectBPMSheetDLG.h"
#include "ui/editor/XAudioFilePlayerProcessorNormalizeToSheetDLG.h"
#include "ui/editor/XProcessingSheetWindow.h"

namespace {

QString countText(int64_t v) { return QString::asprintf("%ld", long(v)); }

// A typed count for a setter that limits it: its leading whole number, with
// its sign, saturated to 64 bits.
int64_t signedCountValue(const QString& text) {
  // The size of a negative number is dropped, because a setter that limits its value needs just
  // the sign: "-12" gives -1, "-0" gives 0, and "12" gives 12.
  const QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('-'))) {
    return XAudioFilePlayerProcessorDetectBPMSheetDLG::countValue(t.mid(1)) > 0 ? -1 : 0;
  }
  const uint64_t v = XAudioFilePlayerProcessorDetectBPMSheetDLG::countValue(t);
  // A count above INT64_MAX would turn negative in the cast and be limited at the wrong end of the
  // range, so it stops at INT64_MAX.
  return v > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(v);
}

}  // namespace

XAudioFilePlayerProcessorLoopByBPMSheetDLG::XAudioFilePlayerProcessorLoopByBPMSheetDLG() = default;

XAudioFilePlayerProcessorLoopByBPMSheetDLG::~XAudioFilePlayerProcessorLoopByBPMSheetDLG() = default;

// The steppers get their ranges before their signals are connected, because setRange() can itself
// move the value: a new spin box holds 0, and the range from 10 to 300 moves it to 10, which would
// otherwise reach the setter as if it had been stepped. The remembered values go in last, when the
// controls that show them exist.
void XAudioFilePlayerProcessorLoopByBPMSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  const std::vector<QWidget*> containers = window()->addContainers(3);
  auto* grid = new QGridLayout(containers[0]);
  // Fills in the two members through their addresses and derives the object names from one stem:
  // "bpmValue" names the label bpmValueText and the field bpmValueCntrl. The stepper is passed as
  // it is, so it has to be created before its row.
  auto row = [&](int r, const char* title, const char* name, XTextControl** cntrl, QLabel** text, QWidget* stepper) {
    grid->addWidget(new QLabel(QString::fromLatin1(title), containers[0]), r, 0);
    *text = new QLabel(containers[0]);
    (*text)->setObjectName(QString::fromLatin1(name) + "Text");
    *cntrl = new XTextControl(containers[0]);
    (*cntrl)->setObjectName(QString::fromLatin1(name) + "Cntrl");
    (*cntrl)->setTextControlDelegate(this);
    grid->addWidget(*text, r, 1);
    grid->addWidget(*cntrl, r, 2);
    grid->addWidget(stepper, r, 3);
    XControlNames::nameAfter(QString::fromLatin1(title), {*cntrl, stepper});
  };
  bmpStepper_ = new QDoubleSpinBox(containers[0]);
  bmpStepper_->setObjectName(QStringLiteral("bmpStepper"));
  bmpStepper_->setRange(10.0, 300.0);
  bmpStepper_->setDecimals(2);
  // The tempo is taken once typed, not at each key: the refresh would rewrite the typing.
  bmpStepper_->setKeyboardTracking(false);
  beatsMeasureStepper_ = new QSpinBox(containers[0]);
  beatsMeasureStepper_->setObjectName(QStringLiteral("beatsMeasureStepper"));
  beatsMeasureStepper_->setRange(1, 99);
  addBeatsStepper_ = new QSpinBox(containers[0]);
  addBeatsStepper_->setObjectName(QStringLiteral("addBeatsStepper"));
  addBeatsStepper_->setRange(0, 99);
  measuresStepper_ = new QSpinBox(containers[0]);
  measuresStepper_->setObjectName(QStringLiteral("measuresStepper"));
  measuresStepper_->setRange(1, 999);
  row(0, "BPM:", "bpmValue", &bpmValueCntrl_, &bpmValueText_, bmpStepper_);
  row(1, "Beats per measure:", "beatsMeasureValue", &beatsMeasureValueCntrl_, &beatsMeasureValueText_,
      beatsMeasureStepper_);
  row(2, "Added beats:", "addBeatsValue", &addBeatsValueCntrl_, &addBeatsValueText_, addBeatsStepper_);
  row(3, "Measures:", "measuresValue", &measuresValueCntrl_, &measuresValueText_, measuresStepper_);

  auto* where = new QVBoxLayout(containers[1]);
  loopAtPlayback_ = new QRadioButton(QStringLiteral("At the playback position"), containers[1]);
  loopAtPlayback_->setObjectName(QStringLiteral("loopAtPlayback"));
  loopAtStart_ = new QRadioButton(QStringLiteral("At the start of the file"), containers[1]);
  loopAtStart_->setObjectName(QStringLiteral("loopAtStart"));
  loopBeforeEnd_ = new QRadioButton(QStringLiteral("Before the end of the file"), containers[1]);
  loopBeforeEnd_->setObjectName(QStringLiteral("loopBeforeEnd"));
  // The sheet sets the buttons itself, as the loop position says.
  for (QRadioButton* b : {loopAtPlayback_, loopAtStart_, loopBeforeEnd_}) {
    // With auto-exclusion on, Qt would not let setChecked(false) clear the checked button. With it
    // off, a click on the checked button clears it, and the setLoopAtID() call in its click
    // handler checks it again.
    b->setAutoExclusive(false);
    where->addWidget(b);
  }
  // The clicked signal is not sent by setChecked(), so setLoopAtID() can set the buttons without
  // calling itself.
  QObject::connect(loopAtPlayback_, &QRadioButton::clicked, loopAtPlayback_, [this] { setLoopAtID(0); });
  QObject::connect(loopAtStart_, &QRadioButton::clicked, loopAtStart_, [this] { setLoopAtID(1); });
  QObject::connect(loopBeforeEnd_, &QRadioButton::clicked, loopBeforeEnd_, [this] { setLoopAtID(2); });

  // Without the check on syncing_, the redraw would feed the stepper's own version of the value
  // back: a held tempo of 120.456 would return as 120.46, as the stepper has two decimals.
  QObject::connect(bmpStepper_, &QDoubleSpinBox::valueChanged, bmpStepper_, [this](double v) {
    if (!syncing_) setBpmValue(float(v));
  });
  QObject::connect(beatsMeasureStepper_, &QSpinBox::valueChanged, beatsMeasureStepper_, [this](int v) {
    if (!syncing_) setBeatsValue(v);
  });
  QObject::connect(addBeatsStepper_, &QSpinBox::valueChanged, addBeatsStepper_, [this](int v) {
    if (!syncing_) setAddBeatsValue(v);
  });
  QObject::connect(measuresStepper_, &QSpinBox::valueChanged, measuresStepper_, [this](int v) {
    if (!syncing_) setMeasuresValue(v);
  });

  const Remembered r = remembered();
  setLoopAtID(r.loopAtID);
  setBpmValue(r.bpmValue);
  setBeatsValue(r.beatsValue);
  setAddBeatsValue(r.addBeatsValue);
  setMeasuresValue(r.measuresValue);
}

void XAudioFilePlayerProcessorLoopByBPMSheetDLG::showValues() {
  // A setter can be called before the window is built, and then there is nothing to redraw. The
  // label stands for all the controls, which windowDidLoad() creates together.
  if (!isWindowLoaded() || !bpmValueText_) return;
  syncing_ = true;
  const QString bpm = QString::asprintf("%02.2f", double(bpmValue()));
  bpmValueText_->setText(bpm);
  bpmValueCntrl_->setTitle(bpm);
  bmpStepper_->setValue(double(bpmValue()));
  beatsMeasureValueText_->setText(countText(beatsValue()));
  beatsMeasureValueCntrl_->setTitle(countText(beatsValue()));
  beatsMeasureStepper_->setValue(int(beatsValue()));
  addBeatsValueText_->setText(countText(addBeatsValue()));
  addBeatsValueCntrl_->setTitle(countText(addBeatsValue()));
  addBeatsStepper_->setValue(int(addBeatsValue()));
  measuresValueText_->setText(countText(measuresValue()));
  measuresValueCntrl_->setTitle(countText(measuresValue()));
  measuresStepper_->setValue(int(measuresValue()));
  syncing_ = false;
}

// The base class decides what it keeps, so the rows are redrawn from the getters and not from the
// argument.
void XAudioFilePlayerProcessorLoopByBPMSheetDLG::setBpmValue(float bpm) {
  XAudioFilePlayerProcessorLoopByBPMDLG::setBpmValue(bpm);
  showValues();
}

void XAudioFilePlayerProcessorLoopByBPMSheetDLG::setBeatsValue(int64_t v) {
  XAudioFilePlayerProcessorLoopByBPMDLG::setBeatsValue(v);
  showValues();
}

void XAudioFilePlayerProcessorLoopByBPMSheetDLG::setAddBeatsValue(int64_t v) {
  XAudioFilePlayerProcessorLoopByBPMDLG::setAddBeatsValue(v);
  showValues();
}

void XAudioFilePlayerProcessorLoopByBPMSheetDLG::setMeasuresValue(int64_t v) {
  XAudioFilePlayerProcessorLoopByBPMDLG::setMeasuresValue(v);
  showValues();
}

// The base class receives whatever value is passed, while the buttons follow just 0, 1 and 2;
// another value, or a call before the window is built, leaves them alone.
void XAudioFilePlayerProcessorLoopByBPMSheetDLG::setLoopAtID(int64_t v) {
  XAudioFilePlayerProcessorLoopByBPMDLG::setLoopAtID(v);
  if (!loopAtPlayback_ || v < 0 || v > 2) return;
  loopAtPlayback_->setChecked(v == 0);
  loopAtStart_->setChecked(v == 1);
  loopBeforeEnd_->setChecked(v == 2);
}

int64_t XAudioFilePlayerProcessorLoopByBPMSheetDLG::textControlType(XTextControl* field) {
  return field == bpmValueCntrl_ ? XTextControl::kFloatType : XTextControl::kIntegerType;
}

std::optional<bool> XAudioFilePlayerProcessorLoopByBPMSheetDLG::textControlUseTitle(XTextControl*) { return false; }

// A field that is none of the four still gets an answer, an empty string, because the optional
// holds a value.
std::optional<QString> XAudioFilePlayerProcessorLoopByBPMSheetDLG::textControlStringValue(XTextControl* field) {
  if (field == bpmValueCntrl_) return QString::asprintf("%02.2f", double(bpmValue()));
  if (field == beatsMeasureValueCntrl_) return countText(beatsValue());
  if (field == addBeatsValueCntrl_) return countText(addBeatsValue());
  if (field == measuresValueCntrl_) return countText(measuresValue());
  return QString();
}

// Text without a number is passed on too: for the tempo it counts as 0, and the base class is left
// to limit or refuse it. A typed "-3" reaches the measures setter as -1.
void XAudioFilePlayerProcessorLoopByBPMSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  if (field == bpmValueCntrl_)
    setBpmValue(float(XAudioFilePlayerProcessorNormalizeToSheetDLG::decimalValue(stringValue)));
  else if (field == beatsMeasureValueCntrl_)
    setBeatsValue(signedCountValue(stringValue));
  else if (field == addBeatsValueCntrl_)
    setAddBeatsValue(signedCountValue(stringValue));
  else if (field == measuresValueCntrl_)
    setMeasuresValue(signedCountValue(stringValue));
  // A refused or limited value: the field shows what is held.
  showValues();
}

// The values may have changed since the sheet was last shown.
void XAudioFilePlayerProcessorLoopByBPMSheetDLG::willShow() { showValues(); }
