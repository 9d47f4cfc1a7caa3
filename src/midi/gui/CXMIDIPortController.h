#pragma once
// A device pop-up bound to a port of the numeric port interface: "MIDI OFF",
// a separator and one item per device; choosing sends the port the
// device-choice command with the 0-based position (-1 for none).
//
// Threads: main thread only. The port is not owned.

#include <QObject>
#include <QPointer>

#include "midi/CXMIDIPortInterface.h"

class QComboBox;

class CXMIDIPortController : public QObject {
public:
  CXMIDIPortController() = default;

  // -50 for a null pop-up or port.
  OSStatus assignMidiPortMenu(QComboBox* menu);
  OSStatus assignMidiPort(CXMIDIPortInterface* port);
  // The pop-up's action.
  void setMidiPort();
  void populateMidiPortMenu();
  void updateMidiPortMenuSelection();

  QComboBox* midiPortMenu() const;

private:
  CXMIDIPortInterface* midiPort_ = nullptr;
  QPointer<QComboBox> midiPortMenu_;
};
