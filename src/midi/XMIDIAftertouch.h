/*
 * Builds and recognises the two-byte channel-pressure message, whose pressure sits in data byte 1.
 */
#pragma once
// Channel pressure.

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDIAftertouch : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDIAftertouch(uint8_t channel = 0) : XMIDIAftertouch(channel, 0) {}
  // The base stores the channel before build merges it into the status: channel 3 gives 0xD3.
  XMIDIAftertouch(uint8_t channel, uint8_t value) : XMIDIChannelVoicesMsg(channel) { build(0xD0, 2, value, 0); }

  static bool compareType(const MIDIPacket* p) { return statusIs(p, 2, 0xD0, 0xDF); }
  // Equals 0xD0, the status without its channel.
  int16_t midiMessageID() const override { return 208; }
  uint8_t midiAftertouchValue() const { return midiMessage_.data[1]; }
  void setMidiAftertouchValue(uint8_t v) { midiMessage_.data[1] = v; }

protected:
  ~XMIDIAftertouch() override = default;
};
