/*
 * Builds a two-byte message: channel 0 with program 5 gives the bytes C0 05, and the unused third
 * byte is set to 0.
 */
#pragma once
// Program change: one data byte.

#include "midi/CXMIDIChannelVoicesMsg.h"

class CXMIDIProgramChange : public CXMIDIChannelVoicesMsg {
public:
  CXMIDIProgramChange(uint8_t channel, uint8_t program) : CXMIDIChannelVoicesMsg(channel) {
    Build(0xC0, 2, program, 0);
  }

  bool IsMessageType(const MIDIPacket* p) const override { return HasStatusKind(p, 0xC0); }
  virtual uint8_t GetProgram() const { return packet_.data[1]; }
  // Stored unmasked, so callers keep it within 0..127.
  virtual void SetProgram(uint8_t v) { packet_.data[1] = v; }
};
