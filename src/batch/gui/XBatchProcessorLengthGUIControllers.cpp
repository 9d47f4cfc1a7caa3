/*
 * Edits step parameters measured in milliseconds through rows that pair a slider, a label and a
 * value field. Each editor's viewDidLoad() builds the base panel, calls addLength() with a read
 * and a write callback per row, and ends with a refresh. From then on lengthOf() maps a control
 * back to its row: dragging changes the label, while a release or a confirmed field goes through
 * wholeMs() to the row's write callback. The callbacks look the parameters up on every call, so
 * without a matching object reads show 0 and writes do nothing. The fade editor adds curve
 * buttons, which write their code directly.
 */
#include "batch/gui/XBatchProcessorLengthGUIControllers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {

QString lengthText(uint64_t ms) { return QString::asprintf("%ld", static_cast<long>(ms)); }
// A slider or typed length in whole ms within the range.
uint64_t wholeMs(double v) {
  // Clamping comes before the cast because converting a negative double to an unsigned type is
  // undefined. -5 gives 0, 1234.9 is cut to 1234 and 20000 gives 10000.
  return static_cast<uint64_t>(std::clamp(v, 0.0, XBatchProcessorLengthsGUIController::kMaxLength));
}

}  // namespace

// ---- Lengths ----

XBatchProcessorLengthsGUIController::Length& XBatchProcessorLengthsGUIController::addLength(
    QWidget* panel, const QString& title, const char* slider, const char* label, const char* field,
    std::function<bool(uint64_t*)> read, std::function<void(uint64_t)> write) {
  Length l;
  l.slider = makeSlider(slider, {0, kMaxLength}, 0);
  l.label = makeLabel(label, lengthText(0));
  l.field = makeField(field);
  l.read = std::move(read);
  l.write = std::move(write);
  addRow(panel, title, {l.slider, l.label, l.field});
  lengths_.push_back(std::move(l));
  // The reference points into lengths_, and the next addLength() may move the elements. Callers
  // therefore take .slider from it at once and don't keep it.
  return lengths_.back();
}

// Finds the row by its slider or field; the label isn't matched. Null gives null, so the empty
// QPointer of a destroyed control can't match.
XBatchProcessorLengthsGUIController::Length* XBatchProcessorLengthsGUIController::lengthOf(const QObject* control) {
  for (Length& l : lengths_)
    if (control && (control == l.slider || control == l.field)) return &l;
  return nullptr;
}

void XBatchProcessorLengthsGUIController::showLength(Length& l, uint64_t ms) {
  l.slider->setTableValue(static_cast<double>(ms));
  l.label->setText(lengthText(ms));
}

void XBatchProcessorLengthsGUIController::syncGUIToBatchProcessor() {
  // lengths_ is empty until viewDidLoad() runs, so an earlier refresh does nothing.
  for (Length& l : lengths_) {
    uint64_t ms = 0;
    // A failed read counts as 0, whatever it left in ms.
    if (!l.read(&ms)) ms = 0;
    showLength(l, ms);
  }
}

void XBatchProcessorLengthsGUIController::sliderMoved(XSlider* slider) {
  // Uses the same conversion as sliderReleased(), so the label already shows the number a release
  // here would write.
  if (Length* l = lengthOf(slider)) l->label->setText(lengthText(wholeMs(slider->tableValue())));
}

void XBatchProcessorLengthsGUIController::sliderReleased(XSlider* slider) {
  Length* l = lengthOf(slider);
  if (!l) return;
  const uint64_t ms = wholeMs(slider->tableValue());
  guarded("XBatchProcessorLengthsGUIController sliderMouseUpNotification", [&] { l->write(ms); });
  l->label->setText(lengthText(ms));
}

QString XBatchProcessorLengthsGUIController::fieldText(XTextControl* field) {
  Length* l = lengthOf(field);
  uint64_t ms = 0;
  if (!l || !l->read(&ms)) ms = 0;
  // Padded to three digits, unlike the label: 5 becomes "005" and 1500 stays "1500".
  return QString::asprintf("%03ld", static_cast<long>(ms));
}

void XBatchProcessorLengthsGUIController::fieldDone(XTextControl* field, const QString& text) {
  Length* l = lengthOf(field);
  if (!l) return;
  // The text is read as a whole number before the clamp: "250.9" gives 250, "-20" gives 0 and
  // "99999" gives 10000.
  const uint64_t ms = wholeMs(static_cast<double>(integerValue(text)));
  guarded("XBatchProcessorLengthsGUIController textControlDone", [&] { l->write(ms); });
}

// ---- Fades ----

XBatchProcessorFadeInOutGUIController::XBatchProcessorFadeInOutGUIController(const QString& nibName)
    : XBatchProcessorLengthsGUIController(nibName) {}

XBatchProcessorFadeInOutFuncPrms* XBatchProcessorFadeInOutGUIController::customFuncPrms() const {
  // This method's name hides the base template, hence the qualified call. The result is null once
  // the parameters are gone or if they are of another class.
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorFadeInOutFuncPrms>();
}

// The interface name picks the form: kFadeInNibName drops the out side, kFadeOutNibName drops the
// in side, and any other name keeps both.
bool XBatchProcessorFadeInOutGUIController::hasIn() const { return nibName() != kFadeOutNibName; }
bool XBatchProcessorFadeInOutGUIController::hasOut() const { return nibName() != kFadeInNibName; }

void XBatchProcessorFadeInOutGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  // Each side gets its own panel inside efxContainer, whose vertical layout comes from
  // makePanel(). In a one-sided form the other side's pointers stay null.
  auto* sides = static_cast<QVBoxLayout*>(efxContainer()->layout());
  if (hasIn()) {
    efxContainer2_ = makePanel("efxContainer2");
    sides->addWidget(efxContainer2_);
    slider1_ = addLength(
                   efxContainer2_, QObject::tr("Fade in (ms)"), "slider1", "slider1ValueText", "slider1ValueCntrl",
                   [this](uint64_t* v) {
                     auto* p = customFuncPrms();
                     if (p) *v = p->fadeInLength();
                     return p != nullptr;
                   },
                   [this](uint64_t v) {
                     if (auto* p = customFuncPrms()) p->setFadeInLength(v);
                   })
                   .slider;
    addCurveButtons(efxContainer2_, 0);
  }
  if (hasOut()) {
    efxContainer3_ = makePanel("efxContainer3");
    sides->addWidget(efxContainer3_);
    slider2_ = addLength(
                   efxContainer3_, QObject::tr("Fade out (ms)"), "slider2", "slider2ValueText", "slider2ValueCntrl",
                   [this](uint64_t* v) {
                     auto* p = customFuncPrms();
                     if (p) *v = p->fadeOutLength();
                     return p != nullptr;
                   },
                   [this](uint64_t v) {
                     if (auto* p = customFuncPrms()) p->setFadeOutLength(v);
                   })
                   .slider;
    addCurveButtons(efxContainer3_, 1);
  }
  syncGUIToBatchProcessor();
}

void XBatchProcessorFadeInOutGUIController::addCurveButtons(QWidget* panel, int side) {
  static const char* const kNames[2][3] = {{"fadeInExp", "fadeInLin", "fadeInInvExp"},
                                           {"fadeOutExp", "fadeOutLin", "fadeOutInvExp"}};
  static const char* const kTitles[3] = {"Exp", "Lin", "InvExp"};
  for (uint64_t curve = kExp; curve <= kInvExp; ++curve) {
    auto* b = new XToggleButton;
    // The curve code doubles as the index into the name and title tables and curves_, so the enum
    // must keep the values 0, 1 and 2 in this order.
    b->setObjectName(kNames[side][curve]);
    b->setTitle(QObject::tr(kTitles[curve]));
    b->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    XStripArtwork::setToggleImages(b, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
    b->setAction([this, side, curve](XButton*) {
      if (side == 0)
        setFadeInCurve(curve);
      else
        setFadeOutCurve(curve);
    });
    curves_[side][curve] = b;
  }
  addRow(panel, QObject::tr("Curve"), {curves_[side][0], curves_[side][1], curves_[side][2]});
}

XToggleButton* XBatchProcessorFadeInOutGUIController::curveButton(int side, uint64_t curve) const {
  return side >= 0 && side < 2 && curve <= kInvExp ? curves_[side][curve].data() : nullptr;
}

void XBatchProcessorFadeInOutGUIController::setFadeInCurve(uint64_t curve) {
  if (auto* p = customFuncPrms())
    guarded("XBatchProcessorFadeInOutGUIController setFadeInCurve", [&] { p->setFadeInCurve(curve); });
}

void XBatchProcessorFadeInOutGUIController::setFadeOutCurve(uint64_t curve) {
  if (auto* p = customFuncPrms())
    guarded("XBatchProcessorFadeInOutGUIController setFadeOutCurve", [&] { p->setFadeOutCurve(curve); });
}

void XBatchProcessorFadeInOutGUIController::showCurve(int side, uint64_t curve) {
  // An unknown code leaves the buttons as they were. Otherwise the matching one is switched on and
  // the other two off, e.g. code 1 lights only Lin. Buttons of an absent side are null and
  // skipped.
  if (curve > kInvExp) return;
  for (uint64_t c = kExp; c <= kInvExp; ++c)
    if (XToggleButton* b = curves_[side][c])
      b->setState(c == curve ? XToggleButton::kOnState : XToggleButton::kOffState);
}

void XBatchProcessorFadeInOutGUIController::syncGUIToBatchProcessor() {
  // setBatchProcessor() refreshes even before the view exists, when there is nothing to update.
  if (!isViewLoaded()) return;
  XBatchProcessorLengthsGUIController::syncGUIToBatchProcessor();
  // Without parameters the lengths have just gone to 0, but the curve buttons keep their last
  // state.
  if (XBatchProcessorFadeInOutFuncPrms* p = customFuncPrms()) {
    showCurve(0, p->fadeInCurve());
    showCurve(1, p->fadeOutCurve());
  }
}

// ---- Tail and pre-gap ----

void XBatchProcessorAddSilenceGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  // The row works on whatever silencePrms() returns, so tail and pre-gap share this code and
  // differ only in that override.
  slider1_ = addLength(
                 efxContainer(), QObject::tr("Length (ms)"), "slider1", "slider1ValueText", "slider1ValueCntrl",
                 [this](uint64_t* v) {
                   auto* p = silencePrms();
                   if (p) *v = p->length();
                   return p != nullptr;
                 },
                 [this](uint64_t v) {
                   if (auto* p = silencePrms()) p->setLength(v);
                 })
                 .slider;
  syncGUIToBatchProcessor();
}

XBatchProcessorAddSilenceFuncPrms* XBatchProcessorAddTailGUIController::silencePrms() const {
  // The cast names the tail's own class, not the shared base, so parameters of an unrelated
  // silence kind give null and the editor shows 0.
  return customFuncPrms<XBatchProcessorAddTailFuncPrms>();
}

XBatchProcessorAddSilenceFuncPrms* XBatchProcessorAddPreGapGUIController::silencePrms() const {
  return customFuncPrms<XBatchProcessorAddPreGapFuncPrms>();
}

// ---- Trim ----

XBatchProcessorTrimStartEndFuncPrms* XBatchProcessorTrimGUIController::customFuncPrms() const {
  return XBatchProcessorGUIController::customFuncPrms<XBatchProcessorTrimStartEndFuncPrms>();
}

void XBatchProcessorTrimGUIController::viewDidLoad() {
  XBatchProcessorGUIController::viewDidLoad();
  slider1_ = addLength(
                 efxContainer(), QObject::tr("Trim start (ms)"), "slider1", "slider1ValueText", "slider1ValueCntrl",
                 [this](uint64_t* v) {
                   auto* p = customFuncPrms();
                   if (p) *v = p->trimStart();
                   return p != nullptr;
                 },
                 [this](uint64_t v) {
                   if (auto* p = customFuncPrms()) p->setTrimStart(v);
                 })
                 .slider;
  // The first row's slider has already been copied to slider1_, so it doesn't matter if this call
  // moves that row inside lengths_.
  slider2_ = addLength(
                 efxContainer(), QObject::tr("Trim end (ms)"), "slider2", "slider2ValueText", "slider2ValueCntrl",
                 [this](uint64_t* v) {
                   auto* p = customFuncPrms();
                   if (p) *v = p->trimEnd();
                   return p != nullptr;
                 },
                 [this](uint64_t v) {
                   if (auto* p = customFuncPrms()) p->setTrimEnd(v);
                 })
                 .slider;
  // Comes last because a refresh covers only the rows already in lengths_.
  syncGUIToBatchProcessor();
}
