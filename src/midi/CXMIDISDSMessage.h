#pragma once
// Base of the numeric sample-dump messages (F0 7E device sub-ID ... F7): the
// kind test by sub-ID. The bytes are written by the codec the XMIDISDS...
// messages use, so both families build the same messages.

#include "midi/CXMIDISystemCommonMsg.h"

class CXMIDISDSMessage : public CXMIDISystemCommonMsg {
public:
  CXMIDISDSMessage() = default;

  // The packet's sub-ID is this object's kind.
  bool IsMessageType(const MIDIPacket* p) const override { return MidiSDSMsgType(p) == kind_; }
  // Not empty, F0 7E; null asks about the held packet.
  virtual bool IsMidiSampleDumpStandard(const MIDIPacket* p) const;
  // Byte 3 of an SDS packet, else 0; null asks about the held packet.
  virtual uint8_t MidiSDSMsgType(const MIDIPacket* p) const;

protected:
  void StoreDeviceID(uint8_t deviceID) { deviceNumber_ = deviceID & 0x7F; }
};

// ACK, NAK, WAIT and CANCEL: F0 7E id sub packet F7.
class CXMIDISDSHandshake : public CXMIDISDSMessage {
public:
  virtual void InitMessage(uint16_t packetNumber, uint8_t deviceID);

protected:
  explicit CXMIDISDSHandshake(int16_t kind) { kind_ = kind; }
};
