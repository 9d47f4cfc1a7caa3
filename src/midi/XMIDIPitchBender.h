#pragma once
// Pitch bend, -8192..8191 around the centre 8192: bits 0..6 of the offset
// value in data byte 1, bits 7..13 in data byte 2.

#include <algorithm>

#include "midi/XMIDIChannelVoicesMsg.h"

class XMIDIPitchBender : public XMIDIChannelVoicesMsg {
public:
  explicit XMIDIPitchBender(uint8_t channel = 0) : XMIDIPitchBender(channel, 0) {}
  XMIDIPitchBender(uint8_t channel, int16_t pitchBenderValue) : XMIDIChannelVoicesMsg(channel) {
    build(0xE0, 3, 0, 0);
    setPitchBenderValue(pitchBenderValue);
  }

  static bool compareType(const MIDIPacket* p) { return statusIs(p, 3, 0xE0, 0xEF); }
  int16_t midiMessageID() const override { return 224; }
  // Limits the bend to -8192..8191.
  void setPitchBenderValue(int16_t bend) {
    const auto v = static_cast<uint32_t>(std::clamp<int32_t>(bend, -8192, 8191) + 8192);
    midiMessage_.data[1] = static_cast<uint8_t>(v & 0x7F);
    midiMessage_.data[2] = static_cast<uint8_t>((v >> 7) & 0x7F);
  }
  int16_t pitchBenderValue() const {
    return static_cast<int16_t>(midiMessage_.data[1] + 128 * midiMessage_.data[2] - 8192);
  }

protected:
  ~XMIDIPitchBender() override = default;
};
