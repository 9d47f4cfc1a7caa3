/*
 * Builds, tests and edits three-byte note messages in the packet inherited from the base class.
 * The tests mask off the channel and treat a zero velocity as a release, so the on or off state
 * follows from status and velocity together.
 */
#pragma once
// Note on and off; a 0x9n status with velocity 0 is a note-off.

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDINote : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDINote(uint8_t channel = 0) : XMIDINote(channel, 64, 64) {}
  XMIDINote(uint8_t channel, uint8_t noteNumber, uint8_t noteVelocity) : XMIDIChannelVoicesMsg(channel) {
    build(0x90, 3, noteNumber, noteVelocity);
  }

  static bool compareType(const MIDIPacket* p) { return isMIDINoteMsg(p); }
  int16_t midiMessageID() const override { return midiMessage_.data[2] != 0 ? 144 : 128; }
  // The range spans both kinds of note status on all sixteen channels.
  static bool isMIDINoteMsg(const MIDIPacket* p) { return statusIs(p, 3, 0x80, 0x9F); }
  uint8_t noteNumber() const { return midiMessage_.data[1]; }
  void setNoteNumber(uint8_t v) { midiMessage_.data[1] = v; }
  uint8_t noteVelocity() const { return midiMessage_.data[2]; }
  void setNoteVelocity(uint8_t v) { midiMessage_.data[2] = v; }
  bool isNoteOn() const { return (midiMessage_.data[0] & 0xF0) == 0x90 && midiMessage_.data[2] != 0; }
  bool isNoteOff() const {
    // Dropping the channel nibble lets one test serve every channel: 0x93 becomes 0x90, which is a
    // note-off only with velocity 0, while 0x83 becomes 0x80 and is one at any velocity.
    const uint8_t hi = midiMessage_.data[0] & 0xF0;
    return hi == 0x80 || (hi == 0x90 && midiMessage_.data[2] == 0);
  }
  // Velocity 0: a note-off while the status stays 0x9n.
  void setNoteToOff() { midiMessage_.data[2] = 0; }

protected:
  ~XMIDINote() override = default;
};
