/*
 * Builds a request for one sample by number and reads that number back from a packet.
 */
#pragma once
// The sample-dump request: F0 7E id 03 sample(14 bits) F7.

#include "midi/MIDISDSCodec.h"
#include "midi/XMIDISDSMessage.h"

class XMIDISDSRqst : public XMIDISDSMessage {
public:
  explicit XMIDISDSRqst(uint8_t deviceID = 0, uint16_t sampleNumber = 0) : XMIDISDSMessage(deviceID & 0x7F) {
    MIDISDSCodec::writeRequest(midiMessage_, deviceID_, sampleNumber);
  }
  // Bytes 44 and 2 at offsets 4 and 5 read as 44 + 2 * 128 = 300.
  uint16_t sampleNumber() const { return static_cast<uint16_t>(get14(midiMessage_.data + 4)); }
  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSRqstID); }

protected:
  ~XMIDISDSRqst() override = default;
};
