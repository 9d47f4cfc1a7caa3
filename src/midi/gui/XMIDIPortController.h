#pragma once
// Ties one MIDI port to its controls: a pop-up of the present devices (item
// data: the device index, 0 for "MIDI OFF"), a pop-up of the channels (item
// data: channel + 1, 17 for all), a spin box stepping the channel, and two
// labels echoing the choice. Refills the device pop-up when the client
// announces endpoints coming or going. With mustSaveAsDefault it also
// writes each choice into the MIDI defaults (not to disk).
//
// Threads: main thread only. Port and controls are held weakly.

#include <QObject>
#include <QPointer>
#include <QString>

#include "midi/XMIDIPort.h"

class QComboBox;
class QLabel;
class QSpinBox;

class XMIDIPortController : public QObject {
public:
  explicit XMIDIPortController(QObject* parent = nullptr);
  ~XMIDIPortController() override;

  void setMidiPort(const Ref<XMIDIPort>& port);
  Ref<XMIDIPort> midiPort() const { return midiPort_.lock(); }
  bool mustSaveAsDefault() const { return mustSaveAsDefault_; }
  void setMustSaveAsDefault(bool v) { mustSaveAsDefault_ = v; }

  void setMidiPortMenu(QComboBox* menu);
  void setMidiChannelMenu(QComboBox* menu);
  void setMiniPortName(QLabel* field);
  void setMidiChannel(QLabel* field);
  void setMidiChannelStepper(QSpinBox* stepper);
  QComboBox* midiPortMenu() const;
  QComboBox* midiChannelMenu() const;
  QLabel* miniPortName() const;
  QLabel* midiChannel() const;
  QSpinBox* midiChannelStepper() const;

  // Actions.
  void midiPortMenuAction();
  void midiChannelMenuAction();
  void midiChannelStepperAction();

  void populateMidiPortMenu();
  void populateMidiChannelMenu();
  void updateMidiPortMenuSelection();
  void updateMidiChannelMenuSelection();
  void updateMidiChannelText();
  void addMidiPortMenuItem(const QString& title, int tag);
  void addMidiChannelMenuItem(int channel);
  void midiClientMIDIObjectAddRemove(const CfObject* sender);

private:
  static void selectTag(QComboBox* menu, int tag);

  bool mustSaveAsDefault_ = false;
  WeakRef<XMIDIPort> midiPort_;
  QPointer<QComboBox> midiPortMenu_;
  QPointer<QComboBox> midiChannelMenu_;
  QPointer<QLabel> miniPortName_;
  QPointer<QLabel> midiChannel_;
  QPointer<QSpinBox> midiChannelStepper_;
  uint64_t observer_ = 0;
  bool updating_ = false;
};
