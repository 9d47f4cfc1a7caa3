/*
 * Runs the sheet that asks for one pause length and two options. The length is kept as a frame
 * count in pauseLength_; the generator's axis unit and sample rate are used only to turn it into
 * text and typed text back into frames. OK stores the values for the next dialog, then the
 * completion receives them with the response. runForLayout applies them to the layout, while
 * install routes the layout's shared dialog slot through beginForLayout.
 */
#include "cd/ui/XAudioCDLayoutSetAllCDTracksPauseDLG.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include <cmath>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutTimeText.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "core/XUtilities.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XCancelOnCloseDialog.h"
#include "ui/controls/XControlNames.h"

namespace {

struct Remembered {
  // In frames, not seconds: 88200 is 2 s at 44100 Hz but about 1.84 s at 48000 Hz. A float holds
  // whole frames exactly up to 16777216.
  float pauseLength = 88200.0f;
  bool shift = true;
  bool overrideLock = false;
};

Remembered& remembered() {
  // Created on the first call and shared by every dialog until the program ends.
  static Remembered r;
  return r;
}

uint64_t truncatedFrames(double v) {
  // Converting a negative, NaN or too large double to an unsigned integer is undefined in C++, so
  // those cases are settled before the cast. Infinity also gives 0, because this test comes first;
  // 88200.9 gives 88200.
  if (!std::isfinite(v) || v <= 0.0) return 0;
  // The constant is the largest double below 2^64. It and anything above become UINT64_MAX.
  if (v >= 18446744073709549568.0) return UINT64_MAX;
  return uint64_t(v);
}

}  // namespace

XAudioCDLayoutSetAllCDTracksPauseDLG::XAudioCDLayoutSetAllCDTracksPauseDLG(QWidget* ownerWindow,
                                                                           const Ref<XAudioGenerator>& generator)
    : sheet_(std::make_unique<XAudioCDLayoutSheet>(ownerWindow, "XAudioCDLayoutSetAllCDTracksPauseDLG",
                                                   brevCDLocalized("Set All CD-Track Pauses"))),
      generator_(generator) {
  QBoxLayout* c = sheet_->content();
  auto* container1 = new QWidget;
  container1->setObjectName(QStringLiteral("container1"));
  auto* row = new QHBoxLayout(container1);
  row->addWidget(new QLabel(brevCDLocalized("Pause length:")));
  valueCntrl_ = new XTextControl;
  valueCntrl_->setObjectName(QStringLiteral("pauseLengthValueCntrl"));
  XControlNames::nameAfter(brevCDLocalized("Pause length:"), {valueCntrl_});
  valueText_ = new QLabel;
  valueText_->setObjectName(QStringLiteral("pauseLengthValueText"));
  row->addWidget(valueCntrl_);
  row->addWidget(valueText_);
  auto* container2 = new QWidget;
  container2->setObjectName(QStringLiteral("container2"));
  auto* boxes = new QVBoxLayout(container2);
  shift_ = new QCheckBox(brevCDLocalized("Shift the regions to make room"));
  shift_->setObjectName(QStringLiteral("shiftAudioRegionsButton"));
  override_ = new QCheckBox(brevCDLocalized("Change locked pauses too"));
  override_->setObjectName(QStringLiteral("overridePauseLockButton"));
  boxes->addWidget(shift_);
  boxes->addWidget(override_);
  // The containers must be in the sheet before windowDidLoad runs, since that looks them up by
  // name under the sheet's window.
  c->addWidget(container1);
  c->addWidget(container2);
  // A plain this is enough because the dialog owns the sheet that stores the handler. A strong
  // reference here would tie the two together for good.
  sheet_->setOnOK([this] { okButton(); });
  windowDidLoad();
}

XAudioCDLayoutSetAllCDTracksPauseDLG::~XAudioCDLayoutSetAllCDTracksPauseDLG() {
  // The destructor body runs before sheet_ is destroyed, so the control can still be told to drop
  // its delegate before this object goes.
  if (valueCntrl_) valueCntrl_->setTextControlDelegate(nullptr);
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::resetRememberedValues() { remembered() = Remembered{}; }

void XAudioCDLayoutSetAllCDTracksPauseDLG::windowDidLoad() {
  XBackSquareView::installBackSquareView(sheet_->window()->findChild<QWidget*>(QStringLiteral("container1")));
  XBackSquareView::installBackSquareView(sheet_->window()->findChild<QWidget*>(QStringLiteral("container2")));
  valueCntrl_->setTextControlDelegate(this);
  setPauseLength(truncatedFrames(double(remembered().pauseLength)));
  shift_->setChecked(remembered().shift);
  override_->setChecked(remembered().overrideLock);
}

QString XAudioCDLayoutSetAllCDTracksPauseDLG::timeText(uint64_t frames) const {
  Ref<XAudioGenerator> g = generator_.lock();
  // Once the generator is gone the bare frame count is shown, such as 88200.
  return g ? QString::fromStdString(g->framesToTime(int64_t(frames))) : QString::number(qulonglong(frames));
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::setPauseLength(uint64_t frames) {
  // Stored before the control is written, because textControlStringValue answers from this field.
  pauseLength_ = frames;
  valueText_->setText(timeText(frames));
  valueCntrl_->setStringValue(timeText(frames));
}

bool XAudioCDLayoutSetAllCDTracksPauseDLG::shiftAudioRegions() const { return shift_->isChecked(); }
bool XAudioCDLayoutSetAllCDTracksPauseDLG::overridePauseLock() const { return override_->isChecked(); }

void XAudioCDLayoutSetAllCDTracksPauseDLG::okButton() {
  // This only remembers the values and doesn't end the sheet, unlike cancelButton. The length
  // comes from pauseLength_, as textControlDone last set it, not from the text in the field.
  remembered().shift = shift_->isChecked();
  remembered().overrideLock = override_->isChecked();
  remembered().pauseLength = float(pauseLength_);
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::cancelButton() { sheet_->end(XAudioCDLayoutSheet::kCancel); }

void XAudioCDLayoutSetAllCDTracksPauseDLG::beginSheet(std::function<void(int response)> completion) {
  // The dialog owns the sheet and the closure owns the dialog, so the dialog lives until the sheet
  // lets the closure go. Callers needn't keep a reference.
  Ref<XAudioCDLayoutSetAllCDTracksPauseDLG> self = Ref<XAudioCDLayoutSetAllCDTracksPauseDLG>::retain(this);
  sheet_->begin([self, completion = std::move(completion)](int response) {
    if (completion) completion(response);
  });
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::beginForLayout(XAudioCDLayout& layout, QWidget* ownerWindow,
                                                          Completion completion) {
  auto dialog = makeRef<XAudioCDLayoutSetAllCDTracksPauseDLG>(ownerWindow, Ref<XAudioCDLayout>::retain(&layout));
  XAudioCDLayoutSetAllCDTracksPauseDLG* d = dialog.get();
  // The raw pointer is enough, since the closure made by beginSheet holds the dialog during this
  // call. The values are read when the sheet answers, on Cancel too.
  d->beginSheet([d, completion = std::move(completion)](int response) {
    if (completion) completion(response, d->pauseLength(), d->shiftAudioRegions(), d->overridePauseLock());
  });
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::runForLayout(XAudioCDLayout& layout, QWidget* ownerWindow) {
  // The dialog holds the layout only weakly, so the completion keeps its own reference until the
  // sheet has answered.
  Ref<XAudioCDLayout> target = Ref<XAudioCDLayout>::retain(&layout);
  beginForLayout(layout, ownerWindow, [target](int response, uint64_t pause, bool shift, bool overrideLock) {
    if (response == XAudioCDLayoutSheet::kOK) target->setAllCdTracksPause(pause, shift, overrideLock);
  });
}

int64_t XAudioCDLayoutSetAllCDTracksPauseDLG::textControlType(XTextControl*) {
  Ref<XAudioGenerator> g = generator_.lock();
  // A missing generator counts as unit 0 and gets the time type, the same fallback unit that
  // framesFromText uses.
  switch (g ? g->xAxisUnit() : 0) {
    case 1:
    case 2: return XTextControl::kIntegerType;
    case 3: return XTextControl::kFloatType;
    case 4: return XTextControl::kCDTimeType;
    default: return XTextControl::kTimeType;
  }
}

std::optional<QString> XAudioCDLayoutSetAllCDTracksPauseDLG::textControlStringValue(XTextControl* control) {
  return control == valueCntrl_ ? timeText(pauseLength_) : QString();
}

uint64_t XAudioCDLayoutSetAllCDTracksPauseDLG::framesFromText(const QString& text) const {
  Ref<XAudioGenerator> g = generator_.lock();
  return XAudioCDLayoutTimeText::framesFromText(text, g ? g->sampleRate() : 44100.0, g ? g->xAxisUnit() : 0);
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::textControlDone(XTextControl* control, const QString& stringValue) {
  // The typed text becomes frames, and setPauseLength then rewrites the field and the label from
  // them, so the user sees the length as it was understood.
  setPauseLength(control == valueCntrl_ ? framesFromText(stringValue) : 0);
}

void XAudioCDLayoutSetAllCDTracksPauseDLG::install() {
  XAudioCDLayoutDialogs::shared().setAllPausesSheet = [](XAudioCDLayout& layout,
                                                         XAudioCDLayoutDialogs::PauseCompletion completion) {
    // The active window is looked up at each opening, not at installation. The completion is also
    // called on Cancel, so its receiver must check the response before using the choice.
    beginForLayout(layout, QApplication::activeWindow(),
                   [completion](int response, uint64_t pauseLength, bool shift, bool overrideLock) {
                     if (completion) completion(response, XAudioCDPauseChoice{pauseLength, shift, overrideLock});
                   });
  };
}
