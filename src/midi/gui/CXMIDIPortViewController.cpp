/*
 * Lays out a device pop-up, a channel stepper and a label in a row and ties the pop-up to a port.
 * Assigning a port fills the list and then selects the port's current device, passing an error
 * back to the caller. A user's choice goes the other way, from the pop-up's position to a device
 * command on the port. Without a port these steps report kCXErrNilP and change nothing.
 */
#include "midi/gui/CXMIDIPortViewController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/ReportError.h"
#include "midi/gui/CXMIDIPortMenuFill.h"

CXMIDIPortViewController::CXMIDIPortViewController(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  midiPortMenu_ = new QComboBox(this);
  midiChannelStepper_ = new QSpinBox(this);
  midiChannelStepper_->setRange(0, 16);
  midiChannelTxt_ = new QLabel(this);
  layout->addWidget(midiPortMenu_);
  layout->addWidget(midiChannelStepper_);
  layout->addWidget(midiChannelTxt_);
  // Connected once here, since the view makes its own pop-up; only user choices fire activated.
  connect(midiPortMenu_, &QComboBox::activated, this, [this] { setMidiPort(); });
}

OSStatus CXMIDIPortViewController::assignMidiPort(CXMIDIPortInterface* port) {
  if (!port) {
    ReportError("assignMidiPort", kCXErrNilP);
    return kCXErrNilP;
  }
  midiPort_ = port;
  return populateMidiPortMenu();
}

OSStatus CXMIDIPortViewController::populateMidiPortMenu() {
  if (!midiPort_ || !midiPortMenu_) {
    ReportError("populateMidiPortMenu", kCXErrNilP);
    return kCXErrNilP;
  }
  CXMIDIPortMenuFill::fill(*midiPortMenu_, midiPort_);
  return updateMidiPortMenuSelection();
}

OSStatus CXMIDIPortViewController::updateMidiPortMenuSelection() {
  if (!midiPort_ || !midiPortMenu_) {
    ReportError("populateMidiPortMenu", kCXErrNilP);
    return kCXErrNilP;
  }
  CXMIDIPortMenuFill::select(*midiPortMenu_, *midiPort_);
  return 0;
}

void CXMIDIPortViewController::setMidiPort() {
  if (!midiPort_ || !midiPortMenu_) {
    ReportError("CXMIDIPortViewController::setMidiPort", kCXErrNilP);
    return;
  }
  // The position is passed by address: the first device gives 0, "MIDI OFF" gives -1.
  int32_t position = CXMIDIPortMenuFill::chosenDevice(*midiPortMenu_);
  const OSStatus st = midiPort_->DoCommand(kCXMIDIPortSetDeviceCmd, &position);
  if (st != 0) ReportError("CXMIDIPortViewController::setMidiPort", st);
}

QComboBox* CXMIDIPortViewController::midiPortMenu() const { return midiPortMenu_; }

QSpinBox* CXMIDIPortViewController::midiChannelStepper() const { return midiChannelStepper_; }

QLabel* CXMIDIPortViewController::midiChannelTxt() const { return midiChannelTxt_; }
