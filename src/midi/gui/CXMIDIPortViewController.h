#pragma once
// A view with a device pop-up, a channel stepper and a channel label, bound
// to a port of the numeric port interface. The channel controls are shown
// only; setMidiChannel does nothing.
//
// Threads: main thread only. The port is not owned.

#include <QPointer>
#include <QWidget>

#include "midi/CXMIDIPortInterface.h"

class QComboBox;
class QLabel;
class QSpinBox;

class CXMIDIPortViewController : public QWidget {
public:
  // Builds its own view (the pop-up, the stepper and the label).
  explicit CXMIDIPortViewController(QWidget* parent = nullptr);

  // 'nilP' for a null port.
  OSStatus assignMidiPort(CXMIDIPortInterface* port);
  CXMIDIPortInterface* midiPort() const { return midiPort_; }
  // The pop-up's action.
  void setMidiPort();
  void setMidiChannel() {}
  OSStatus populateMidiPortMenu();
  OSStatus updateMidiPortMenuSelection();

  QComboBox* midiPortMenu() const;
  QSpinBox* midiChannelStepper() const;
  QLabel* midiChannelTxt() const;
  int32_t midiChannelValue() const { return midiChannelValue_; }
  void setMidiChannelValue(int32_t v) { midiChannelValue_ = v; }

private:
  CXMIDIPortInterface* midiPort_ = nullptr;
  QPointer<QComboBox> midiPortMenu_;
  QPointer<QSpinBox> midiChannelStepper_;
  QPointer<QLabel> midiChannelTxt_;
  int32_t midiChannelValue_ = 0;
};
