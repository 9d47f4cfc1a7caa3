/*
 * Turns a MIDI key and an A4 reference into a tone frequency and keeps the strip's knob and texts
 * in step with the generator. A new key or reference goes through tuneToChosenKey, which sets the
 * generator if there is one; the texts then follow when the generator's change message arrives and
 * triggers a sync. With no generator, the shown frequency is worked out here from the key and the
 * reference. Each outlet may be missing and is tested before use.
 */
#include "ui/editor/XSineWaveGeneratorGUI.h"

#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "audiofile/XAudioMIDIPrms.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/XSineWaveGenerator.h"
#include "dsp/XWaveformGenerator.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {

// Returned by reference so that setA4FrequencyValue can store through it; 440 holds until the
// first change.
double& lastA4() {
  static double v = 440.0;
  return v;
}

// The lengths 3 and 6 are passed by hand to setTable in awakeFromNib, so change them together with
// these arrays.
constexpr double kFineTuneTable[3] = {-1.0, 0.0, 1.0};
constexpr double kGainTable[6] = {-96, -48, -24, -12, -6, 0};

// Two decimals: 440 shows as "440.00" and 261.6256 as "261.63".
QString hzText(double hz) { return QString::asprintf("%02.2f", hz); }

}  // namespace

// The strip takes a copy, so a later change made in another strip does not alter this one's own
// value.
XSineWaveGeneratorGUI::XSineWaveGeneratorGUI() : a4FrequencyValue_(lastA4()) {}

double XSineWaveGeneratorGUI::lastA4FrequencyValue() { return lastA4(); }

// A null object gives false, because dynamic_cast of null is null.
bool XSineWaveGeneratorGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XSineWaveGenerator*>(object) != nullptr;
}

Ref<XSineWaveGenerator> XSineWaveGeneratorGUI::sineWaveGenerator() const {
  return refCast<XSineWaveGenerator>(audioGenerator());
}

// Fills the controls in order: reference, key menu, tables, then the generator's values. A failed
// table set-up throws, which skips the remaining steps and is reported here instead of reaching
// the caller.
void XSineWaveGeneratorGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  try {
    // This already tunes the generator, before the key menu is filled; with an empty menu
    // chosenKey answers 69.
    setA4FrequencyValue(lastA4());
    if (oscFineTuneControl_) {
      oscFineTuneControl_->setImagesArray(XStripArtwork::knobImageNames());
      oscFineTuneControl_->setTextControlType(2);
    }
    if (oscFineTuneControlValue_) {
      oscFineTuneControlValue_->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
      if (oscFineTuneControl_) {
        oscFineTuneControlValue_->setTextControlDelegate(oscFineTuneControl_);
        oscFineTuneControlValue_->setSlider(oscFineTuneControl_);
      }
    }
    if (midiKeyButton_) {
      // Clearing first keeps a repeated set-up from doubling the entries. Notes 0 to 126 go in by
      // number, so an entry's index is its note number, which chosenKey relies on.
      midiKeyButton_->clear();
      for (int k = 0; k < kNumOfKeys; ++k)
        midiKeyButton_->addItem(QString::fromStdString(XAudioMIDIPrms::noteNumToName(uint32_t(k))));
      midiKeyButton_->setCurrentIndex(kA4Key);
      // setCurrentIndex does not emit `activated`, so setMidiKey does not run and the label has to
      // be set by hand.
      if (midiKeyNumber_) midiKeyNumber_->setText(midiKeyButton_->currentText());
    }
    updateOscFrequencyText();
    if (oscFineTuneControl_) {
      ThrowIf(oscFineTuneControl_->setTable(kFineTuneTable, 3) != 0, kCXErrAsrt);
      oscFineTuneControl_->setDefaultValue(0.0);
      oscFineTuneControl_->setTableValue(0.0);
    }
    if (XToggleButton* b = onOffButton()) {
      b->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
      XStripArtwork::setToggleImages(b, "tastoBluDark01 32x20", "tastoBluDark02 32x20");
    }
    if (XSlider* g = gainSlider()) {
      ThrowIf(g->setTable(kGainTable, 6) != 0, kCXErrAsrt);
      g->setDefaultValue(0.0);
    }
    if (a4FrequencyControl_) a4FrequencyControl_->setTextControlDelegate(this);
    if (a4FrequencyText_) a4FrequencyText_->setText(hzText(a4FrequencyValue_));
    // Comes after the tables and defaults, so the generator's fine tune replaces the 0 put on the
    // knob above.
    syncGUIsToAudioGenerator();
  } catch (const CXException& e) {
    ReportError("[XSineWaveGeneratorGUI awakeFromNib]", e.GetCode());
  }
}

// The knob is set before its text field, because the field takes its value from the knob.
void XSineWaveGeneratorGUI::syncGUIsToAudioGenerator() {
  XAudioGeneratorGUI::syncGUIsToAudioGenerator();
  Ref<XSineWaveGenerator> g = sineWaveGenerator();
  if (oscFineTuneControl_ && g) oscFineTuneControl_->setTableValue(g->fineTune());
  if (oscFineTuneControlValue_) oscFineTuneControlValue_->syncValueToSlider();
  updateOscFrequencyText();
}

OSStatus XSineWaveGeneratorGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                              const CfRef& prms) {
  // The sync happens only while the strip is receiving, but the base class gets the message either
  // way and its status is the one returned.
  if (isReceiving() && message == kXWaveformGeneratorPrmChanged) syncGUIsToAudioGenerator();
  return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
}

int XSineWaveGeneratorGUI::chosenKey() const {
  const int i = midiKeyButton_ ? midiKeyButton_->currentIndex() : kA4Key;
  // An empty or unselected combo box reports index -1, which is not a note number.
  return i < 0 ? kA4Key : i;
}

void XSineWaveGeneratorGUI::updateOscFrequencyText() {
  if (!oscFrequencyText_) return;
  Ref<XSineWaveGenerator> g = sineWaveGenerator();
  // The generator's own frequency wins. The fallback uses just the key and the reference, so the
  // fine-tune knob has no part in it.
  const double hz = g ? g->oscFrequency() : XAudioMIDIPrms::noteNumToFreq(chosenKey(), a4FrequencyValue_);
  oscFrequencyText_->setText(hzText(hz));
}

// Key 69 gives the reference itself; with A4 at 440, key 81 is an octave higher at 880. With a
// generator the text is not touched here but waits for the change message.
void XSineWaveGeneratorGUI::tuneToChosenKey() {
  const double hz = XAudioMIDIPrms::noteNumToFreq(chosenKey(), a4FrequencyValue_);
  SystemLogf("Note Freq: %lf\n", hz);
  if (Ref<XSineWaveGenerator> g = sineWaveGenerator())
    g->setFrequency(hz);
  else
    updateOscFrequencyText();
}

void XSineWaveGeneratorGUI::setA4FrequencyValue(double hz) {
  // A reference that is not a number would reach the oscillator as NaN.
  if (!std::isfinite(hz)) return;
  // Stored before tuning, because tuneToChosenKey reads this field. Writing the text again also
  // brings typed input into the two-decimal form.
  a4FrequencyValue_ = hz;
  lastA4() = hz;
  if (a4FrequencyText_) a4FrequencyText_->setText(hzText(hz));
  tuneToChosenKey();
}

// The sender only supplies the label's text; the pitch comes from the strip's own key menu through
// chosenKey.
void XSineWaveGeneratorGUI::setMidiKey(QComboBox* sender) {
  if (midiKeyNumber_ && sender) midiKeyNumber_->setText(sender->currentText());
  tuneToChosenKey();
}

void XSineWaveGeneratorGUI::oscFineTuneControl(XImageCircularSlider* sender) {
  if (Ref<XSineWaveGenerator> g = sineWaveGenerator(); g && sender) g->setFineTune(sender->tableValue());
}

int64_t XSineWaveGeneratorGUI::textControlType(XTextControl*) { return XTextControl::kFloatType; }
std::optional<bool> XSineWaveGeneratorGUI::textControlUseTitle(XTextControl*) { return false; }

std::optional<QString> XSineWaveGeneratorGUI::textControlStringValue(XTextControl* control) {
  return control && control == a4FrequencyControl_ ? hzText(a4FrequencyValue_) : QString();
}

void XSineWaveGeneratorGUI::textControlDone(XTextControl* control, const QString& stringValue) {
  if (!control || control != a4FrequencyControl_) return;
  bool ok = false;
  const double v = stringValue.trimmed().toDouble(&ok);
  setA4FrequencyValue(ok ? v : XSliderTextField::leadingDoubleValue(stringValue));
}

void XSineWaveGeneratorGUI::setOscFineTuneControl(XImageCircularSlider* k) {
  oscFineTuneControl_ = k;
  if (!k) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // The knob may outlive the strip, so the action holds a weak reference and does nothing once the
  // strip is gone. A strong one would let the knob keep the strip alive.
  k->setAction([self](XCircularSlider* sender) {
    if (auto me = refCast<XSineWaveGeneratorGUI>(self.lock()))
      me->oscFineTuneControl(dynamic_cast<XImageCircularSlider*>(sender));
  });
}

void XSineWaveGeneratorGUI::setMidiKeyButton(QComboBox* menu) {
  midiKeyButton_ = menu;
  if (!menu) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // `activated` fires on a user's choice only, so filling the menu in code does not retune. The
  // menu is also the connection's context, so the captured pointer is not used after the menu is
  // deleted. Each call adds another connection.
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu](int) {
    if (auto me = refCast<XSineWaveGeneratorGUI>(self.lock())) me->setMidiKey(menu);
  });
}
