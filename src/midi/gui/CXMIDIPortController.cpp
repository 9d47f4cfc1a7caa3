/*
 * Binds a caller's pop-up to a port: either can be assigned first, and each assignment refills the
 * list, which holds just "MIDI OFF" until a port is known.
 */
#include "midi/gui/CXMIDIPortController.h"

#include <QComboBox>

#include "core/ReportError.h"
#include "midi/gui/CXMIDIPortMenuFill.h"

OSStatus CXMIDIPortController::assignMidiPortMenu(QComboBox* menu) {
  if (!menu) {
    ReportError("assignMidiPort", kCXErrParam);
    return kCXErrParam;
  }
  // Drops the old connection first, so assigning the same pop-up again does not send the command
  // twice per choice.
  if (midiPortMenu_) midiPortMenu_->disconnect(this);
  midiPortMenu_ = menu;
  // activated fires only for a user's choice, so selecting an item from code sends the port
  // nothing.
  connect(menu, &QComboBox::activated, this, [this] { setMidiPort(); });
  populateMidiPortMenu();
  return 0;
}

OSStatus CXMIDIPortController::assignMidiPort(CXMIDIPortInterface* port) {
  if (!port) {
    ReportError("assignMidiPort", kCXErrParam);
    return kCXErrParam;
  }
  midiPort_ = port;
  populateMidiPortMenu();
  return 0;
}

void CXMIDIPortController::populateMidiPortMenu() {
  if (!midiPortMenu_) return;
  CXMIDIPortMenuFill::fill(*midiPortMenu_, midiPort_);
  updateMidiPortMenuSelection();
}

void CXMIDIPortController::updateMidiPortMenuSelection() {
  if (!midiPortMenu_ || !midiPort_) return;
  CXMIDIPortMenuFill::select(*midiPortMenu_, *midiPort_);
}

void CXMIDIPortController::setMidiPort() {
  if (!midiPort_ || !midiPortMenu_) return;
  int32_t position = CXMIDIPortMenuFill::chosenDevice(*midiPortMenu_);
  const OSStatus st = midiPort_->DoCommand(kCXMIDIPortSetDeviceCmd, &position);
  if (st != 0) ReportError("CXMIDIPortViewController::setMidiPort", st);
}

QComboBox* CXMIDIPortController::midiPortMenu() const { return midiPortMenu_; }
