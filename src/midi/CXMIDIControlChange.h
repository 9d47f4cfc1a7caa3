/*
 * Builds a three-byte message whose two data bytes can be changed in place afterwards.
 */
#pragma once
// Control change: controller number and value.

#include "midi/CXMIDIChannelVoicesMsg.h"

class CXMIDIControlChange : public CXMIDIChannelVoicesMsg {
public:
  CXMIDIControlChange(uint8_t channel, uint8_t controller, uint8_t value) : CXMIDIChannelVoicesMsg(channel) {
    // Channel 2, controller 7 and value 100 give the bytes B2 07 64.
    Build(0xB0, 3, controller, value);
  }

  bool IsMessageType(const MIDIPacket* p) const override { return HasStatusKind(p, 0xB0); }
  virtual uint8_t GetController() const { return packet_.data[1]; }
  virtual uint8_t GetValue() const { return packet_.data[2]; }
  // The byte is stored unmasked, so callers keep it within 0..127.
  virtual void SetController(uint8_t v) { packet_.data[1] = v; }
  virtual void SetValue(uint8_t v) { packet_.data[2] = v; }
};
