/*
 * Builds a two-byte message: channel 3 with pressure 64 gives the bytes D3 40, and the unused
 * third byte is set to 0.
 */
#pragma once
// Channel pressure: one data byte.

#include "midi/CXMIDIChannelVoicesMsg.h"

class CXMIDIAftertouch : public CXMIDIChannelVoicesMsg {
public:
  CXMIDIAftertouch(uint8_t channel, uint8_t pressure) : CXMIDIChannelVoicesMsg(channel) { Build(0xD0, 2, pressure, 0); }

  bool IsMessageType(const MIDIPacket* p) const override { return HasStatusKind(p, 0xD0); }
  virtual uint8_t GetPressure() const { return packet_.data[1]; }
  virtual void SetPressure(uint8_t v) { packet_.data[1] = v; }
};
