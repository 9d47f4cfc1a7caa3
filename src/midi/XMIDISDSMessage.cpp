/*
 * Passes the sample-dump messages' byte work to MIDISDSCodec, which keeps the format in one place.
 */
#include "midi/XMIDISDSMessage.h"

#include "midi/MIDISDSCodec.h"

bool XMIDISDSMessage::isMidiSampleDumpStandard(const MIDIPacket* p) { return MIDISDSCodec::isSDS(p); }

uint8_t XMIDISDSMessage::midiSDSMsgType(const MIDIPacket* p) const {
  return MIDISDSCodec::subID(p ? p : &midiMessage_);
}

// 300 is 2 * 128 + 44, so it is stored as 44 followed by 2.
void XMIDISDSMessage::put14(uint8_t* at, uint32_t v) { MIDISDSCodec::put14(at, v); }
void XMIDISDSMessage::put21(uint8_t* at, uint32_t v) { MIDISDSCodec::put21(at, v); }
uint32_t XMIDISDSMessage::get14(const uint8_t* at) { return MIDISDSCodec::get14(at); }
uint32_t XMIDISDSMessage::get21(const uint8_t* at) { return MIDISDSCodec::get21(at); }

XMIDISDSHandshake::XMIDISDSHandshake(uint8_t subID, uint8_t deviceID, uint16_t packetNumber)
    : XMIDISDSMessage(deviceID & 0x7F) {
  // Uses the member, already masked to 7 bits by the base initialiser.
  MIDISDSCodec::writeHandshake(midiMessage_, deviceID_, subID, packetNumber);
}
