/*
 * Lets the user enter three counts, by typing or by stepping, and shows the tempo that comes of
 * them. Both ways of entry end in the same setters, and updateBpmValue writes the stored counts
 * back into labels and steppers. The syncing_ flag marks that write-back, so that the steppers'
 * signals are not taken for user input. The full 64-bit counts live outside the steppers, which
 * can show no more than an int.
 */
#include "ui/editor/XAudioFilePlayerProcessorDetectBPMSheetDLG.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/XAppGlobals.h"
#include "ui/editor/XProcessingSheetWindow.h"

namespace {

// The cast makes the argument fit %llu on platforms where uint64_t is unsigned long.
QString countText(uint64_t v) { return QString::asprintf("%llu", static_cast<unsigned long long>(v)); }

// Clamps before narrowing: 3000000000 becomes 2147483647, where a bare cast to int would turn
// negative.
int stepperValue(uint64_t v) { return int(std::min<uint64_t>(v, INT_MAX)); }

}  // namespace

XAudioFilePlayerProcessorDetectBPMSheetDLG::XAudioFilePlayerProcessorDetectBPMSheetDLG() = default;

XAudioFilePlayerProcessorDetectBPMSheetDLG::~XAudioFilePlayerProcessorDetectBPMSheetDLG() = default;

void XAudioFilePlayerProcessorDetectBPMSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  // The tempo's panel is filled with the windows' grey.
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  const std::vector<QWidget*> containers = window()->addContainers(4, QColor::fromRgbF(white, white, white, 1.0f));

  // Holds the addresses of the member pointers, so that one loop can create the widgets and store
  // them in the fields.
  struct Row {
    const char* title;
    const char* name;
    XTextControl** cntrl;
    QSpinBox** stepper;
    QLabel** text;
    int minimum;
  };
  // The last number is the stepper's minimum: added beats may be 0, the other two start at 1.
  const Row rows[3] = {
      {"Beats per measure:", "beatsMeasures", &beatsMeasuresCntrl_, &beatsMeasuresStepper_, &beatsMeasuresText_, 1},
      {"Measures:", "numOfMeasures", &numOfMeasuresCntrl_, &numOfMeasuresStepper_, &numOfMeasuresText_, 1},
      {"Added beats:", "addBeats", &addBeatsCntrl_, &addBeatsStepper_, &addBeatsText_, 0},
  };
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    // Container 0 is kept for the tempo, so row i goes into container i + 1.
    auto* grid = new QGridLayout(containers[i + 1]);
    grid->addWidget(new QLabel(QString::fromLatin1(r.title), containers[i + 1]), 0, 0);
    *r.text = new QLabel(containers[i + 1]);
    (*r.text)->setObjectName(QString::fromLatin1(r.name) + "Text");
    *r.cntrl = new XTextControl(containers[i + 1]);
    (*r.cntrl)->setObjectName(QString::fromLatin1(r.name) + "Cntrl");
    (*r.cntrl)->setTextControlDelegate(this);
    *r.stepper = new QSpinBox(containers[i + 1]);
    (*r.stepper)->setObjectName(QString::fromLatin1(r.name) + "Stepper");
    (*r.stepper)->setRange(r.minimum, INT_MAX);
    grid->addWidget(*r.text, 0, 1);
    grid->addWidget(*r.cntrl, 0, 2);
    grid->addWidget(*r.stepper, 0, 3);
  }
  auto* tempo = new QGridLayout(containers[0]);
  tempo->addWidget(new QLabel(QStringLiteral("BPM:"), containers[0]), 0, 0);
  bpmValueText_ = new QLabel(containers[0]);
  bpmValueText_->setObjectName(QStringLiteral("bpmValueText"));
  tempo->addWidget(bpmValueText_, 0, 1);
  setMasterBPM_ = new QCheckBox(QStringLiteral("Set as the master clock tempo"), containers[0]);
  setMasterBPM_->setObjectName(QStringLiteral("setMasterBPM"));
  tempo->addWidget(setMasterBPM_, 1, 0, 1, 2);

  // Changes made by updateBpmValue are skipped here; only the user's steps reach the setters.
  QObject::connect(beatsMeasuresStepper_, &QSpinBox::valueChanged, beatsMeasuresStepper_, [this](int v) {
    if (!syncing_) setBeatsMeasuresValue(uint64_t(v));
  });
  QObject::connect(numOfMeasuresStepper_, &QSpinBox::valueChanged, numOfMeasuresStepper_, [this](int v) {
    if (!syncing_) setNumOfMeasuresValue(uint64_t(v));
  });
  QObject::connect(addBeatsStepper_, &QSpinBox::valueChanged, addBeatsStepper_, [this](int v) {
    if (!syncing_) setAddBeatsValue(uint64_t(v));
  });
  QObject::connect(setMasterBPM_, &QCheckBox::toggled, setMasterBPM_,
                   [this](bool on) { setSetAsMasterClockBPMValue(on); });

  const Remembered r = remembered();
  setBeatsMeasuresValue(r.beatsMeasuresValue);
  setAddBeatsValue(r.addBeatsValue);
  setNumOfMeasuresValue(r.numOfMeasuresValue);
  setMasterBPM_->setChecked(r.setMasterBPM);
  // toggled fires only on a change. A new box is unchecked, so restoring an unchecked state sends
  // no signal, and the value is passed on here directly.
  setSetAsMasterClockBPMValue(r.setMasterBPM);
  updateBpmValue();
}

// Returns early while the window or its labels are missing; willShow calls it again, so counts set
// before then still get shown.
void XAudioFilePlayerProcessorDetectBPMSheetDLG::updateBpmValue() {
  if (!isWindowLoaded() || !bpmValueText_) return;
  // setValue emits valueChanged at once. Without the flag, a typed count of 3000000000 would come
  // back from its stepper as 2147483647 and replace the stored one.
  syncing_ = true;
  beatsMeasuresText_->setText(countText(beatsMeasuresValue()));
  addBeatsText_->setText(countText(addBeatsValue()));
  numOfMeasuresText_->setText(countText(numOfMeasuresValue()));
  beatsMeasuresStepper_->setValue(stepperValue(beatsMeasuresValue()));
  addBeatsStepper_->setValue(stepperValue(addBeatsValue()));
  numOfMeasuresStepper_->setValue(stepperValue(numOfMeasuresValue()));
  syncing_ = false;
  // Two decimals are shown, so a tempo of 120 reads "120.00".
  bpmValueText_->setText(QString::asprintf("%02.2f", double(bpmValue())));
  window()->okButton()->setEnabled(isBpmValueValid());
}

uint64_t XAudioFilePlayerProcessorDetectBPMSheetDLG::countValue(const QString& text) {
  // Kept in a local because s points into its bytes.
  const QByteArray utf8 = text.trimmed().toUtf8();
  const char* s = utf8.constData();
  while (*s == '+') ++s;
  // strtoull accepts a minus sign and wraps the result round, so "-5" would become a huge count; a
  // leading minus gives 0 instead.
  if (*s == '-') return 0;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE has to be
  // wiped first.
  errno = 0;
  // Reading stops at the first character that is no digit: "12.7" gives 12, and text without
  // leading digits gives 0.
  const unsigned long long v = std::strtoull(s, nullptr, 10);
  return errno == ERANGE ? UINT64_MAX : uint64_t(v);
}

int64_t XAudioFilePlayerProcessorDetectBPMSheetDLG::textControlType(XTextControl*) {
  return XTextControl::kIntegerType;
}

std::optional<bool> XAudioFilePlayerProcessorDetectBPMSheetDLG::textControlUseTitle(XTextControl*) { return false; }

// Answers from the stored count, not from the stepper, so a value beyond the int range is offered
// for editing in full.
std::optional<QString> XAudioFilePlayerProcessorDetectBPMSheetDLG::textControlStringValue(XTextControl* field) {
  if (field == beatsMeasuresCntrl_) return countText(beatsMeasuresValue());
  if (field == addBeatsCntrl_) return countText(addBeatsValue());
  if (field == numOfMeasuresCntrl_) return countText(numOfMeasuresValue());
  return QString();
}

// The typed text is turned into a count before the field is looked up; a field that is none of the
// three changes nothing.
void XAudioFilePlayerProcessorDetectBPMSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  const uint64_t v = countValue(stringValue);
  if (field == beatsMeasuresCntrl_)
    setBeatsMeasuresValue(v);
  else if (field == addBeatsCntrl_)
    setAddBeatsValue(v);
  else if (field == numOfMeasuresCntrl_)
    setNumOfMeasuresValue(v);
}

void XAudioFilePlayerProcessorDetectBPMSheetDLG::willShow() { updateBpmValue(); }
