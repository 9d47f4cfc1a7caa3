/*
 * Keeps the channel both in midiChannel_ and in the status byte, and lets derived messages fill
 * and recognise their packets.
 */
#pragma once
// A channel-voice message; the channel is also the status byte's low bits.

#include "midi/XMIDIMessage.h"

class XMIDIChannelVoicesMsg : public XMIDIMessage {
public:
  explicit XMIDIChannelVoicesMsg(uint8_t channel = 0) { setMidiChannel(channel); }

  void setMidiChannel(uint8_t channel) {
    // Only four bits count, so channel 16 becomes 0.
    midiChannel_ = channel & 0x0F;
    midiMessage_.data[0] = static_cast<uint8_t>((midiMessage_.data[0] & 0xF0) | midiChannel_);
  }
  uint8_t midiChannel() const { return midiChannel_; }
  uint8_t midiMsgData1() const { return midiMessage_.data[1]; }
  uint8_t midiMsgData2() const { return midiMessage_.data[2]; }
  static bool compareType(const MIDIPacket* p) { return isMIDIChannelVoicesMsg(p); }

protected:
  ~XMIDIChannelVoicesMsg() override = default;
  void build(uint8_t status, uint16_t length, uint8_t d1, uint8_t d2) {
    midiMessage_.length = length;
    // `status` needs a zero low nibble, or its bits would mix with the channel's.
    midiMessage_.data[0] = static_cast<uint8_t>(status | midiChannel_);
    midiMessage_.data[1] = d1;
    midiMessage_.data[2] = d2;
  }
  // Both bounds are inclusive: 0xD0 to 0xDF takes one message kind on all 16 channels. Null gives
  // false.
  static bool statusIs(const MIDIPacket* p, uint16_t length, uint8_t lo, uint8_t hi) {
    return p && p->length == length && p->data[0] >= lo && p->data[0] <= hi;
  }

  uint8_t midiChannel_ = 0;
};
