/*
 * Builds and reads three-byte control-change messages; number and value live in data bytes 1 and 2
 * of the inherited packet.
 */
#pragma once
// Control change.

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDIControlChange : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDIControlChange(uint8_t channel = 0) : XMIDIControlChange(channel, 0, 127) {}
  XMIDIControlChange(uint8_t channel, uint8_t cntrlNumber, uint8_t cntrlValue) : XMIDIChannelVoicesMsg(channel) {
    build(0xB0, 3, cntrlNumber, cntrlValue);
  }

  static bool compareType(const MIDIPacket* p) { return statusIs(p, 3, 0xB0, 0xBF); }
  int16_t midiMessageID() const override { return 176; }
  uint8_t cntrlNumber() const { return midiMessage_.data[1]; }
  // Stored unmasked, as is the value below: callers keep it within 0..127, since a set top bit
  // marks a status byte.
  void setCntrlNumber(uint8_t v) { midiMessage_.data[1] = v; }
  uint8_t cntrlValue() const { return midiMessage_.data[2]; }
  void setCntrlValue(uint8_t v) { midiMessage_.data[2] = v; }

protected:
  ~XMIDIControlChange() override = default;
};
