#pragma once
// The sample-dump CANCEL message: F0 7E id 7D packet F7.

#include "midi/XMIDISDSMessage.h"

class XMIDISDSCancel : public XMIDISDSHandshake {
public:
  explicit XMIDISDSCancel(uint8_t deviceID = 0, uint16_t packetNumber = 0)
      : XMIDISDSHandshake(kXMIDISDSCancelID, deviceID, packetNumber) {}
  // The length is not tested.
  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSCancelID); }

protected:
  ~XMIDISDSCancel() override = default;
};
