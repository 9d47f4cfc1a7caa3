/*
 * Builds, tests and edits program change messages in the inherited packet, with the program number
 * in data byte 1.
 */
#pragma once
// Program change.

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDIProgramChange : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDIProgramChange(uint8_t channel = 0) : XMIDIProgramChange(channel, 0) {}
  XMIDIProgramChange(uint8_t channel, uint8_t prgNumber) : XMIDIChannelVoicesMsg(channel) {
    // This message has a single data byte, hence length 2 and a 0 in the unused second place.
    build(0xC0, 2, prgNumber, 0);
  }

  static bool compareType(const MIDIPacket* p) { return statusIs(p, 2, 0xC0, 0xCF); }
  int16_t midiMessageID() const override { return 192; }
  uint8_t midiPrgNumber() const { return midiMessage_.data[1]; }
  void setMidiPrgNumber(uint8_t v) { midiMessage_.data[1] = v; }

protected:
  ~XMIDIProgramChange() override = default;
};
