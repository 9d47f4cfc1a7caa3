#pragma once
// The MIDI options sheet of an effect slot's control: the source-device
// menu, the channel menu and stepper of one MIDI input port (every change
// applies to the port at once) and a close button. Shown window-modal on a
// host window; reused for every press of the control's MIDI button.
//
// Main thread only.

#include <QDialog>
#include <QPointer>
#include <memory>

#include "midi/XMIDIPort.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class XMIDIPortController;

class XAudioEffectControlMIDIOptions {
public:
  XAudioEffectControlMIDIOptions();
  ~XAudioEffectControlMIDIOptions();

  // Opens the sheet on the host window; the completion logs "OK, done.".
  void beginSheet(QWidget* host);
  void setMidiPort(const Ref<XMIDIPort>& port);
  // Ends the sheet with return code 1.
  void closeButton();

  QDialog* window() const { return window_; }
  QWidget* backSquareContainer1() const { return backSquareContainer1_; }
  XMIDIPortController* midiPortController() const { return midiPortController_.get(); }

private:
  void windowDidLoad();

  QPointer<QDialog> window_;
  QPointer<QWidget> backSquareContainer1_;
  QPointer<QPushButton> closeButton_;
  std::unique_ptr<XMIDIPortController> midiPortController_;
};
