#pragma once
// The sample-dump ACK message: F0 7E id 7F packet F7.

#include "midi/XMIDISDSMessage.h"

class XMIDISDSACK : public XMIDISDSHandshake {
public:
  explicit XMIDISDSACK(uint8_t deviceID = 0, uint16_t packetNumber = 0)
      : XMIDISDSHandshake(kXMIDISDSACKID, deviceID, packetNumber) {}
  // Only a six-byte message is an ACK.
  static bool compareType(const MIDIPacket* p) { return p && p->length == 6 && hasSubID(p, kXMIDISDSACKID); }

protected:
  ~XMIDISDSACK() override = default;
};
