/*
 * Recognises Yamaha messages and computes their checksum.
 */
#include "midi/CXMIDIYamahaMsg.h"

uint8_t CXMIDIYamahaMsg::GetChecksum(const uint8_t* bytes, int32_t count, int32_t offset) const {
  if (count <= 0 || !bytes) return 0;
  uint8_t sum = 0;
  // Subtracting leaves the negated sum: bytes 1 and 2 give 0xFD, masked to 0x7D, and 3 + 0x7D =
  // 0x80 has its low seven bits clear.
  for (int32_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum - bytes[offset + i]);
  return sum & 0x7F;
}

bool CXMIDIYamahaMsg::IsYamahaMsg(const MIDIPacket* p) const {
  const MIDIPacket* q = p ? p : &packet_;
  return q->length != 0 && q->data[0] == 0xF0 && q->data[1] == 0x43;
}

uint8_t CXMIDIYamahaMsg::GetYamahaMsgType(const MIDIPacket* p) const {
  const MIDIPacket* q = p ? p : &packet_;
  return IsYamahaMsg(q) ? q->data[3] : 0;
}
