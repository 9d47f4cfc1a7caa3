#pragma once
// Note on and off. A 0x9n status with velocity 0 is a note-off.

#include "midi/CXMIDIChannelVoicesMsg.h"

// The note class's type test: status 0x80..0x9F.
bool IsNoteMessage(const MIDIPacket* p);

class CXMIDINote : public CXMIDIChannelVoicesMsg {
public:
  CXMIDINote(uint8_t channel, uint8_t note, uint8_t velocity) : CXMIDIChannelVoicesMsg(channel) {
    Build(0x90, 3, note, velocity);
  }

  bool IsMessageType(const MIDIPacket* p) const override { return IsNoteMessage(p); }
  virtual uint8_t GetNote() const { return packet_.data[1]; }
  virtual uint8_t GetVelocity() const { return packet_.data[2]; }
  virtual void SetNote(uint8_t v) { packet_.data[1] = v; }
  virtual void SetVelocity(uint8_t v) {
    packet_.data[2] = v;
    kind_ = 0x90;
  }
  virtual bool IsNoteOn() const { return (packet_.data[0] & 0xF0) == 0x90 && packet_.data[2] != 0; }
  virtual bool IsNoteOff() const {
    const uint8_t hi = packet_.data[0] & 0xF0;
    return hi == 0x80 || (hi == 0x90 && packet_.data[2] == 0);
  }
  virtual void SetNoteOff() { SetVelocity(0); }
};
