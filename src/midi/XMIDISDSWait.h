#pragma once
// The sample-dump WAIT message: F0 7E id 7C packet F7.

#include "midi/XMIDISDSMessage.h"

class XMIDISDSWait : public XMIDISDSHandshake {
public:
  explicit XMIDISDSWait(uint8_t deviceID = 0, uint16_t packetNumber = 0)
      : XMIDISDSHandshake(kXMIDISDSWaitID, deviceID, packetNumber) {}
  // The length is not tested.
  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSWaitID); }

protected:
  ~XMIDISDSWait() override = default;
};
