#pragma once
// Pitch bend, -8192..8191 around the centre 8192: bits 0..6 of the
// offset value in data byte 1, bits 7..13 in data byte 2.

#include "midi/CXMIDIChannelVoicesMsg.h"

class CXMIDIPitchBender : public CXMIDIChannelVoicesMsg {
public:
  CXMIDIPitchBender(uint8_t channel, int16_t bend);

  bool IsMessageType(const MIDIPacket* p) const override { return HasStatusKind(p, 0xE0); }
  virtual int16_t GetPitchBend() const;
  // Limits the bend to -8192..8191.
  virtual void SetPitchBend(int16_t bend);
};
