/*
 * Adds the MIDI controls to the base GUI, with the player's XAudioMIDIPrms record as the source of
 * their values. Typed text arrives in textControlDone() and a pop-up choice in setMidiKey(); both
 * copy the current record, change one value and give the copy to the player. updateTextFields()
 * takes the record back into the controls.
 */
#include "ui/editor/XAudioFilePlayerMIDIGUI.h"

#include <QSignalBlocker>
#include <cmath>

#include "audiofile/XAudioMIDIPrms.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "players/XAudioFilePlayer.h"

namespace {

const QColor kFieldColor = QColor::fromRgbF(75 / 255.0f, 166 / 255.0f, 251 / 255.0f, 1.0f);

// The typed text as a whole number; what does not parse reads as 0.
double typedInteger(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? std::trunc(v) : 0.0;
}

uint16_t clipped(double v, double low, double high) {
  return uint16_t(XNumericalUtilities::clipValue(v, float(low), float(high)));
}

}  // namespace

XAudioFilePlayerMIDIGUI::XAudioFilePlayerMIDIGUI() = default;
XAudioFilePlayerMIDIGUI::~XAudioFilePlayerMIDIGUI() = default;

bool XAudioFilePlayerMIDIGUI::isMIDIField(const XTextControl* c) const {
  // The null test comes first because an unset QPointer equals null, so a null control would
  // otherwise pass for a MIDI field.
  return c && (c == midi_.midiKeyNumber || c == midi_.midiHighVelocity || c == midi_.midiLowVelocity ||
               c == midi_.midiHighKey || c == midi_.midiLowKey);
}

void XAudioFilePlayerMIDIGUI::awakeFromNib() {
  XAudioFilePlayerGUI::awakeFromNib();
  try {
    for (XTextControl* f : {midi_.midiKeyNumber.data(), midi_.midiHighVelocity.data(), midi_.midiLowVelocity.data(),
                            midi_.midiHighKey.data(), midi_.midiLowKey.data()}) {
      // A panel may lack some of the fields; those are skipped.
      if (!f) continue;
      f->setTitleTextColor(kFieldColor);
      f->setTextControlDelegate(this);
      f->setAcceptSingleMouseClick(false);
    }
    if (QComboBox* b = midi_.midiKeyButton) {
      // Clearing and filling the pop-up moves its current index, which would otherwise send
      // signals.
      const QSignalBlocker quiet(b);
      b->clear();
      // Item n has to stay note n: setMidiKey() stores the index as the key, and
      // updateTextFields() selects by key. Clearing first keeps a second call from making 256
      // items.
      for (uint32_t note = 0; note < 128; ++note)
        b->addItem(QString::fromStdString(XAudioMIDIPrms::noteNumToName(note)));
      // The connection lives as long as the pop-up. A weak reference keeps it from holding the GUI
      // alive, and lock() gives nothing once the GUI is gone.
      WeakRef<XAudioGeneratorGUI> weak = weakSelf();
      // Qt sends activated only for a user's choice, so setCurrentIndex() in updateTextFields()
      // does not come back here.
      QObject::connect(b, &QComboBox::activated, b, [weak, b](int) {
        if (Ref<XAudioFilePlayerMIDIGUI> me = refCast<XAudioFilePlayerMIDIGUI>(weak.lock())) me->setMidiKey(b);
      });
    }
  } catch (const CXException& e) {
    ReportError("[XAudioFilePlayerMIDIGUI awakeFromNib]", e.GetCode());
  }
}

void XAudioFilePlayerMIDIGUI::updateTextFields() {
  XAudioFilePlayerGUI::updateTextFields();
  XAudioFilePlayer* p = audioFilePlayer();
  Ref<XAudioMIDIPrms> prms = p ? p->audioMIDIPrms() : Ref<XAudioMIDIPrms>();
  // Without a player or record the MIDI controls keep what they show.
  if (!prms) return;
  const std::pair<XTextControl*, uint16_t> values[] = {{midi_.midiKeyNumber, prms->orgKeyNum()},
                                                       {midi_.midiHighVelocity, prms->highVel()},
                                                       {midi_.midiLowVelocity, prms->lowVel()},
                                                       {midi_.midiHighKey, prms->highKey()},
                                                       {midi_.midiLowKey, prms->lowKey()}};
  for (const auto& [field, value] : values)
    if (field) field->setValue(double(value));
  if (QComboBox* b = midi_.midiKeyButton; b && b->currentIndex() != int(prms->orgKeyNum())) {
    const QSignalBlocker quiet(b);
    b->setCurrentIndex(int(prms->orgKeyNum()));
  }
}

int64_t XAudioFilePlayerMIDIGUI::textControlType(XTextControl* control) {
  if (isMIDIField(control)) return XTextControl::kIntegerType;
  return XAudioFilePlayerGUI::textControlType(control);
}

void XAudioFilePlayerMIDIGUI::textControlDone(XTextControl* control, const QString& stringValue) {
  XAudioFilePlayer* p = audioFilePlayer();
  Ref<XAudioMIDIPrms> current = p ? p->audioMIDIPrms() : Ref<XAudioMIDIPrms>();
  if (current && isMIDIField(control)) {
    // The edit is made on a copy, so the player's own record stays untouched until
    // setAudioMIDIPrms().
    Ref<XAudioMIDIPrms> prms = current->copy();
    // Brings the value into the MIDI range first: 200 becomes 127 and -5 becomes 0.
    const double v = XNumericalUtilities::clipValue(typedInteger(stringValue), 0.0f, 127.0f);
    undoNamed("Set MIDI Prm");
    // Each range end is clipped against its partner in the copy: with a lowest velocity of 40, a
    // typed highest of 20 is stored as 40. Equal ends are allowed.
    if (control == midi_.midiKeyNumber)
      prms->setOrgKeyNum(uint16_t(v));
    else if (control == midi_.midiHighVelocity)
      prms->setHighVel(clipped(v, prms->lowVel(), 127));
    else if (control == midi_.midiLowVelocity)
      prms->setLowVel(clipped(v, 0, prms->highVel()));
    else if (control == midi_.midiHighKey)
      prms->setHighKey(clipped(v, prms->lowKey(), 127));
    else
      prms->setLowKey(clipped(v, 0, prms->highKey()));
    p->setAudioMIDIPrms(prms);
  }
  // Runs even when nothing was stored, so the field shows the record's value in place of the typed
  // text.
  updateTextFields();
}

void XAudioFilePlayerMIDIGUI::setMidiKey(QObject* sender) {
  auto* b = dynamic_cast<QComboBox*>(sender);
  XAudioFilePlayer* p = audioFilePlayer();
  Ref<XAudioMIDIPrms> current = p ? p->audioMIDIPrms() : Ref<XAudioMIDIPrms>();
  // A pop-up without a choice has index -1, which the cast to uint16_t would turn into 65535.
  if (!b || !current || b->currentIndex() < 0) return;
  Ref<XAudioMIDIPrms> prms = current->copy();
  prms->setOrgKeyNum(uint16_t(b->currentIndex()));
  if (midi_.midiKeyNumber) midi_.midiKeyNumber->setValue(double(prms->orgKeyNum()));
  p->setAudioMIDIPrms(prms);
}
