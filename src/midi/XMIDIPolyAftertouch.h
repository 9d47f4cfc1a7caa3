/*
 * Builds, tests and edits three-byte key pressure messages in the inherited packet, with the note
 * in data byte 1 and the pressure in data byte 2.
 */
#pragma once
// Polyphonic key pressure.

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDIPolyAftertouch : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDIPolyAftertouch(uint8_t channel = 0) : XMIDIPolyAftertouch(channel, 64, 64) {}
  XMIDIPolyAftertouch(uint8_t channel, uint8_t noteNumber, uint8_t aftertouchValue) : XMIDIChannelVoicesMsg(channel) {
    build(0xA0, 3, noteNumber, aftertouchValue);
  }

  // The status range covers the same message on all sixteen channels, 0xA0 for the first and 0xAF
  // for the last.
  static bool compareType(const MIDIPacket* p) { return statusIs(p, 3, 0xA0, 0xAF); }
  int16_t midiMessageID() const override { return 160; }
  uint8_t noteNumber() const { return midiMessage_.data[1]; }
  void setNoteNumber(uint8_t v) { midiMessage_.data[1] = v; }
  uint8_t aftertouchValue() const { return midiMessage_.data[2]; }
  void setAftertouchValue(uint8_t v) { midiMessage_.data[2] = v; }

protected:
  ~XMIDIPolyAftertouch() override = default;
};
