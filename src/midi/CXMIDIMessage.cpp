/*
 * Classifies packets by status byte, packs and unpacks 7-bit groups, and copies packets into a
 * message whose storage the constructor has zeroed.
 */
#include "midi/CXMIDIMessage.h"

#include <cstring>

#include "core/ReportError.h"

bool IsSystemCommonMsg(const MIDIPacket* p) { return p && p->length != 0 && (p->data[0] & 0xF8) == 0xF0; }
bool IsChannelVoicesMsg(const MIDIPacket* p) { return p && p->data[0] >= 0x80 && p->data[0] <= 0xEF; }
bool IsSystemRealTimeMsg(const MIDIPacket* p) { return p && p->length != 0 && p->data[0] >= 0xF8; }

// Bytes 44, 2, 0 join to 44 + 2 * 128 = 300. The bytes are not masked, so each must be below 128.
uint32_t MIDIJoin21Bits(const uint8_t* b) { return b[0] + 128u * b[1] + 16384u * b[2]; }
uint32_t MIDIJoin14Bits(const uint8_t* b) { return b[0] + 128u * b[1]; }

OSStatus MIDIWrite14BitsMSBFirst(uint32_t value, uint8_t* bytes) {
  if (!bytes) {
    ReportError("CXMIDIMessage::MIDIWrite14BitsMSBFirst", kCXErrParam);
    return kCXErrParam;
  }
  // 300 is written as 2, 44; bits above the 14th are dropped.
  bytes[0] = static_cast<uint8_t>((value >> 7) & 0x7F);
  bytes[1] = static_cast<uint8_t>(value & 0x7F);
  return 0;
}

uint32_t MIDISplit28Bits(uint32_t v) {
  // Each 7-bit group moves into a byte of its own: 300 becomes 0x022C.
  return (v & 0x7F) | ((v >> 7) & 0x7F) << 8 | ((v >> 14) & 0x7F) << 16 | ((v >> 21) & 0x7F) << 24;
}

uint16_t MIDISplit14Bits(uint32_t v) { return static_cast<uint16_t>((v & 0x7F) | ((v >> 7) & 0x7F) << 8); }

CXMIDIMessage::CXMIDIMessage() { std::memset(&packet_, 0, sizeof packet_); }
CXMIDIMessage::~CXMIDIMessage() = default;

OSStatus CXMIDIMessage::SetMIDIPacket(const MIDIPacket* p) {
  // The length is checked before the copy because memcpy would otherwise run past the packet's
  // data array.
  if (!p || p->length > kMIDIPacketDataSize) {
    ReportError("CXMIDIMessage::SetMIDIPacket", kCXErrParam);
    return kCXErrParam;
  }
  packet_.timeStamp = p->timeStamp;
  packet_.length = p->length;
  std::memcpy(packet_.data, p->data, p->length);
  return 0;
}
