/*
 * Copies packets into a message's own buffer, classifies them by status byte and converts integers
 * to and from 7-bit data bytes.
 */
#include "midi/XMIDIMessage.h"

#include <algorithm>
#include <cstring>

XMIDIMessage::XMIDIMessage() { std::memset(&midiMessage_, 0, sizeof midiMessage_); }

void XMIDIMessage::setMIDIMessage(const MIDIPacket* packet) {
  if (!packet) return;
  // A length beyond the buffer is cut to fit, so the copy stays in bounds.
  const uint16_t n = std::min<uint16_t>(packet->length, kMIDIPacketDataSize);
  midiMessage_.timeStamp = packet->timeStamp;
  midiMessage_.length = n;
  std::memcpy(midiMessage_.data, packet->data, n);
}

bool XMIDIMessage::isMIDISysExMsg(const MIDIPacket* p) { return p && p->length && (p->data[0] & 0xF8) == 0xF0; }
bool XMIDIMessage::isMIDIChannelVoicesMsg(const MIDIPacket* p) { return p && p->data[0] >= 0x80 && p->data[0] <= 0xEF; }
bool XMIDIMessage::isMIDISystemRealTimeMsg(const MIDIPacket* p) { return p && p->length && p->data[0] >= 0xF8; }

// Spreads 28 bits over four bytes, lowest group first: 300 becomes 0x022C. Higher bits are lost.
uint32_t XMIDIMessage::setLData(uint32_t v) {
  return (v & 0x7F) | ((v >> 7) & 0x7F) << 8 | ((v >> 14) & 0x7F) << 16 | ((v >> 21) & 0x7F) << 24;
}
uint16_t XMIDIMessage::setSData(uint16_t v) { return static_cast<uint16_t>((v & 0x7F) | ((v >> 7) & 0x7F) << 8); }
uint32_t XMIDIMessage::data2Long(const uint8_t* b) { return b[0] + 128u * b[1] + 16384u * b[2]; }
uint16_t XMIDIMessage::data2Short(const uint8_t* b) { return static_cast<uint16_t>(b[0] + 128u * b[1]); }

// Writes the high group first, the reverse of what data2Short reads: 300 gives 02 2C. Bits 14 and
// 15 are dropped.
OSStatus XMIDIMessage::short2Data(uint16_t value, uint8_t* out) {
  if (!out) return kStatusParamErr;
  out[0] = static_cast<uint8_t>((value >> 7) & 0x7F);
  out[1] = static_cast<uint8_t>(value & 0x7F);
  return 0;
}
