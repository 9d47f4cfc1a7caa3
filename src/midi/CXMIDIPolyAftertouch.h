/*
 * Builds a three-byte message that carries the pressure of a single key.
 */
#pragma once
// Polyphonic key pressure: note and pressure.

#include "midi/CXMIDIChannelVoicesMsg.h"

class CXMIDIPolyAftertouch : public CXMIDIChannelVoicesMsg {
public:
  CXMIDIPolyAftertouch(uint8_t channel, uint8_t note, uint8_t pressure) : CXMIDIChannelVoicesMsg(channel) {
    // Channel 1, note 60 and pressure 32 give the bytes A1 3C 20.
    Build(0xA0, 3, note, pressure);
  }

  bool IsMessageType(const MIDIPacket* p) const override { return HasStatusKind(p, 0xA0); }
  virtual uint8_t GetNote() const { return packet_.data[1]; }
  virtual uint8_t GetPressure() const { return packet_.data[2]; }
  // Stored unmasked, as is the pressure, so callers keep both within 0..127.
  virtual void SetNote(uint8_t v) { packet_.data[1] = v; }
  virtual void SetPressure(uint8_t v) { packet_.data[2] = v; }
};
