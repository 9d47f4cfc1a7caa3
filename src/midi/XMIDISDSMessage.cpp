#include "midi/XMIDISDSMessage.h"

#include <cstring>

bool XMIDISDSMessage::isMidiSampleDumpStandard(const MIDIPacket* p) {
  return p && p->length != 0 && p->data[0] == 0xF0 && p->data[1] == 0x7E;
}

uint8_t XMIDISDSMessage::midiSDSMsgType(const MIDIPacket* p) const {
  const MIDIPacket* q = p ? p : &midiMessage_;
  return isMidiSampleDumpStandard(q) ? q->data[3] : 0;
}

void XMIDISDSMessage::put14(uint8_t* at, uint32_t v) {
  at[0] = v & 0x7F;
  at[1] = (v >> 7) & 0x7F;
}
void XMIDISDSMessage::put21(uint8_t* at, uint32_t v) {
  at[0] = v & 0x7F;
  at[1] = (v >> 7) & 0x7F;
  at[2] = (v >> 14) & 0x7F;
}
uint32_t XMIDISDSMessage::get14(const uint8_t* at) { return (at[0] & 0x7Fu) | (at[1] & 0x7Fu) << 7; }
uint32_t XMIDISDSMessage::get21(const uint8_t* at) {
  return (at[0] & 0x7Fu) | (at[1] & 0x7Fu) << 7 | (at[2] & 0x7Fu) << 14;
}

void XMIDISDSMessage::build(uint8_t subID, uint16_t length) {
  std::memset(&midiMessage_, 0, sizeof midiMessage_);
  midiMessage_.data[0] = 0xF0;
  midiMessage_.data[1] = 0x7E;
  midiMessage_.data[2] = deviceID_;
  midiMessage_.data[3] = subID;
  midiMessage_.data[length - 1] = 0xF7;
  midiMessage_.length = length;
}

XMIDISDSHandshake::XMIDISDSHandshake(uint8_t subID, uint8_t deviceID, uint16_t packetNumber)
    : XMIDISDSMessage(deviceID & 0x7F) {
  build(subID, 6);
  midiMessage_.data[4] = packetNumber & 0x7F;
}
