#pragma once
// The file-player GUI of the "MIDI" tab: the file's root key, key range and
// velocity range in click-to-edit fields and the root key as a note name in
// a pop-up. Every change goes to the player as a new record; the ranges
// never invert (a highest value below the lowest is raised to it, a lowest
// value above the highest lowered to it).
//
// Main thread only.

#include <QComboBox>
#include <QPointer>

#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

class XAudioFilePlayerMIDIGUI : public XAudioFilePlayerGUI {
public:
  struct MIDIFields {
    QPointer<XTextControl> midiKeyNumber, midiHighVelocity, midiLowVelocity, midiHighKey, midiLowKey;
    QPointer<QComboBox> midiKeyButton;
  };

  XAudioFilePlayerMIDIGUI();
  MIDIFields& midiFields() { return midi_; }

  void awakeFromNib() override;
  void updateTextFields() override;
  int64_t textControlType(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;
  // The pop-up's action: its selected index is the new root key.
  void setMidiKey(QObject* sender);

protected:
  ~XAudioFilePlayerMIDIGUI() override;

private:
  bool isMIDIField(const XTextControl* control) const;

  MIDIFields midi_;
};
