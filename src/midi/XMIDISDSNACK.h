#pragma once
// The sample-dump NAK message: F0 7E id 7E packet F7.

#include "midi/XMIDISDSMessage.h"

class XMIDISDSNACK : public XMIDISDSHandshake {
public:
  explicit XMIDISDSNACK(uint8_t deviceID = 0, uint16_t packetNumber = 0)
      : XMIDISDSHandshake(kXMIDISDSNACKID, deviceID, packetNumber) {}
  // The length is not tested.
  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSNACKID); }

protected:
  ~XMIDISDSNACK() override = default;
};
