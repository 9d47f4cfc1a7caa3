#pragma once
// A channel-voice message: the channel (0..15) is also the low four bits
// of the status byte.

#include "midi/CXMIDIMessage.h"

class CXMIDIChannelVoicesMsg : public CXMIDIMessage {
public:
  explicit CXMIDIChannelVoicesMsg(uint8_t channel);

  bool IsMessageType(const MIDIPacket* p) const override { return ::IsChannelVoicesMsg(p); }
  virtual uint8_t GetChannel() const { return channel_; }
  virtual void SetChannel(uint8_t channel);
  virtual uint8_t GetData1() const { return packet_.data[1]; }
  virtual uint8_t GetData2() const { return packet_.data[2]; }

protected:
  // Length, status (kind + channel) and the two data bytes.
  void Build(int16_t kind, uint16_t length, uint8_t data1, uint8_t data2);
  static bool HasStatusKind(const MIDIPacket* p, uint8_t kind) { return p && (p->data[0] & 0xF0) == kind; }

  uint8_t channel_ = 0;
};
